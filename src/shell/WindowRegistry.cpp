#include "shell/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QScreen>

namespace lumetra {

namespace {

// On the screen of the active window, frame included, once the window has its frame.
void centre(QWidget *window)
{
    const QWidget *active = QApplication::activeWindow();
    QScreen *screen = active && active != window && active->screen()
                          ? active->screen()
                          : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Ctrl+W closes every window of the registry, as it closes an editor window, unless the window
// already binds that key to an action of its own.
void addCloseKey(QWidget *window)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QAction *action : window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts()) {
            if (keys.contains(key))
                return;
        }
    }
    auto *close = new QAction(window);
    close->setShortcuts(QKeySequence::Close);
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace

WindowRegistry::WindowRegistry(QObject *parent)
    : QObject(parent)
{
}

void WindowRegistry::add(const QString &id, Factory factory, Placement placement)
{
    m_factories.insert(id, std::move(factory));
    m_placements.insert(id, placement);
}

QWidget *WindowRegistry::window(const QString &id) const { return m_windows.value(id); }

QWidget *WindowRegistry::open(const QString &id)
{
    QWidget *window = m_windows.value(id);
    const bool built = !window;
    if (!window) {
        const Factory factory = m_factories.value(id);
        if (!factory)
            return nullptr;
        window = factory();
        if (!window)
            return nullptr;
        // Closing ends the window: the next opening builds it afresh.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setProperty("lumetraWindow", true);
        addCloseKey(window);
        m_windows.insert(id, window);
        emit opened(id, window);
    }
    window->show();
    if (built && m_placements.value(id) == Placement::Centred)
        centre(window);
    window->raise();
    window->activateWindow();
    return window;
}

void WindowRegistry::close(const QString &id)
{
    if (QWidget *window = m_windows.value(id))
        window->close();
}

} // namespace lumetra
