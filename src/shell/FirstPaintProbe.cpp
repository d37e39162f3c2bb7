/*
 * An application-wide event filter waits for the first paint inside a start or document window,
 * latches on it, and reports the wall-clock time from a queued callback that then ends the event
 * loop. It returns false throughout, so painting goes on as usual.
 */
#include "shell/FirstPaintProbe.h"

#include "shell/EditorWindow.h"
#include "shell/StartWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace lumetra {

void FirstPaintProbe::installIfAsked()
{
    if (qEnvironmentVariableIsEmpty(variable))
        return;
    QCoreApplication::instance()->installEventFilter(
        new FirstPaintProbe(QCoreApplication::instance()));
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events of non-widget objects too; the isWidgetType() test is what makes the
    // static_cast below valid.
    if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();
    const char *kind = qobject_cast<StartWindow *>(window)    ? "start"
                       : qobject_cast<EditorWindow *>(window) ? "editor"
                                                              : nullptr;
    if (!kind)
        return false;
    m_seen = true;
    // Queued so that the whole window has painted and been flushed to the screen first.
    QTimer::singleShot(0, this, [kind] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first-paint %s %lld\n", kind,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        // A piped stdout is buffered, so the line is pushed out before the quit is requested.
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}

} // namespace lumetra
