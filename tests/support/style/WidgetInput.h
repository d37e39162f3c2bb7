/*
 * Drives widgets with hand-made mouse and key events sent straight to them, so each one has been
 * handled by the time the helper returns. Window supplies an active top-level window for tests
 * that depend on focus, and its show() has to run before focus is expected.
 */
#pragma once

#include "support/EventLoop.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace lumetra::test {

using namespace Qt::StringLiterals;

// Widget helpers of the text field tests.

inline void click(QWidget *w, QPoint at = {5, 5})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    // The set of held buttons is empty here, because at release the left button is no longer down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(w, &release);
}

inline void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        // The key code is 0 and only the text is set, so this enters characters but cannot stand
        // for keys such as Return or the arrows.
        QKeyEvent press(QEvent::KeyPress, 0, {}, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, {}, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A window shown and active, so that keyboard focus works offscreen.
struct Window
{
    QWidget widget;
    QVBoxLayout *layout = new QVBoxLayout(&widget);
    QLineEdit *elsewhere = new QLineEdit;
    Window() { widget.resize(400, 300); }
    void show()
    {
        // Adding the field last puts it below what the test has already laid out, and gives it the
        // window as parent.
        layout->addWidget(elsewhere);
        widget.show();
        widget.activateWindow();
        // Activation may arrive through the event loop, so the window is not taken as active at
        // once.
        waitUntil([&] { return QApplication::activeWindow() == &widget; });
    }
};

// Has no newline at the end: lines(2) is "ligne 0", a newline, then "ligne 1".
inline QString lines(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << u"ligne %1"_s.arg(i);
    return out.join(u'\n');
}

} // namespace lumetra::test
