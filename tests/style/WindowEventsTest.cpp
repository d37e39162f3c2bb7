#include "style/WindowEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// A window with a field, and a part of it that watches the window's key presses.
struct Window
{
    QWidget window;
    QLineEdit *field = new QLineEdit(&window);
    QWidget *part = new QWidget(&window);
    int presses = 0;
    bool swallow = false;

    Window()
    {
        WindowEvents::watch(part, {QEvent::KeyPress}, [this](QObject *, QEvent *) {
            ++presses;
            return swallow;
        });
    }
};

void key(QWidget *widget, QEvent::Type type, const QString &text)
{
    QKeyEvent event(type, Qt::Key_A + (text.at(0).unicode() - u'a'), Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

void press(QWidget *widget, const QString &text) { key(widget, QEvent::KeyPress, text); }

} // namespace

// Each watcher hears only its own window, through one filter however many windows watch, and
// no longer once its owner is gone.
TEST(WindowEventsTest, AWatcherHearsOnlyItsWindowUntilItsOwnerGoes)
{
    Window first;
    Window second;
    EXPECT_EQ(qApp->findChildren<WindowEvents *>().size(), 1);

    press(first.field, u"a"_s);
    EXPECT_EQ(first.presses, 1);
    EXPECT_EQ(second.presses, 0);
    EXPECT_EQ(first.field->text(), u"a"_s);

    // A watcher that takes the event stops it before the field.
    second.swallow = true;
    press(second.field, u"b"_s);
    EXPECT_EQ(second.presses, 1);
    EXPECT_EQ(first.presses, 1);
    EXPECT_TRUE(second.field->text().isEmpty());

    // Only the types asked for reach it.
    key(first.field, QEvent::KeyRelease, u"a"_s);
    EXPECT_EQ(first.presses, 1);

    delete first.part;
    press(first.field, u"c"_s);
    EXPECT_EQ(first.presses, 1);
    EXPECT_EQ(first.field->text(), u"ac"_s);
    WindowEvents::unwatch(second.part);
    press(second.field, u"d"_s);
    EXPECT_EQ(second.presses, 1);
    EXPECT_EQ(second.field->text(), u"d"_s);
}
