/*
 * Takes the first keyboard focus away from a window. It filters the window's events, and on show
 * or activation queues reset for the next turn of the event loop. reset then clears the focus
 * unless isBeingEdited finds text the user has changed.
 */
#include "welcome/views/InitialFocusReset.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace lumetra {

namespace {

// A field the user has typed into since it took the focus.
bool isBeingEdited(QWidget *widget)
{
    // The modified flag is set by user edits and cleared by setText, so text filled in by code
    // does not count as typing.
    if (auto *line = qobject_cast<QLineEdit *>(widget))
        return line->isModified();
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return text->document()->isModified();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->document()->isModified();
    return false;
}

} // namespace

InitialFocusReset::InitialFocusReset(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The window is also the parent, so the filter is destroyed with it.
    window->installEventFilter(this);
}

InitialFocusReset *InitialFocusReset::install(QWidget *window)
{
    return new InitialFocusReset(window);
}

bool InitialFocusReset::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window &&
        (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        // After the platform has given the window its first focus.
        QTimer::singleShot(0, this, &InitialFocusReset::reset);
    }
    return QObject::eventFilter(watched, event);
}

void InitialFocusReset::reset()
{
    if (!m_window || !m_window->isVisible())
        return;
    QWidget *focused = m_window->focusWidget();
    if (!focused || isBeingEdited(focused))
        return;
    focused->clearFocus();
}

} // namespace lumetra
