/*
 * Opens windows by id, building each from its registered factory when none is recorded and
 * otherwise bringing the existing one forward. A factory must therefore be added before its id is
 * opened.
 */
#include "app/views/WindowRegistry.h"

namespace lumetra {

WindowRegistry::WindowRegistry(QObject *parent)
    : QObject(parent)
{
}

void WindowRegistry::add(const QString &id, Factory factory)
{
    // Adding an id again replaces its factory; a window already open is left alone.
    m_factories.insert(id, std::move(factory));
}

QWidget *WindowRegistry::window(const QString &id) const { return m_windows.value(id); }

QWidget *WindowRegistry::open(const QString &id)
{
    QWidget *window = m_windows.value(id);
    if (!window) {
        const Factory factory = m_factories.value(id);
        // An unknown id and a factory that builds nothing both end in null, with nothing recorded.
        if (!factory)
            return nullptr;
        window = factory();
        if (!window)
            return nullptr;
        // Closing ends the window: the next opening builds it afresh.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setProperty("lumetraWindow", true);
        m_windows.insert(id, window);
        // Emitted for new windows only, and before show(), so listeners can still prepare the
        // window.
        emit opened(id, window);
    }
    window->show();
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
