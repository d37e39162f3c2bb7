#include "style/RefreshWhenShown.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;

namespace {

// A window whose stack holds a plain page and, second, a page with the view inside a frame.
struct Stack
{
    QWidget window;
    QStackedWidget *stack = new QStackedWidget(&window);
    QWidget *other = new QWidget();
    QWidget *page = new QWidget();
    QWidget *view = new QWidget(page);
    int refreshes = 0;
    RefreshWhenShown *shown = new RefreshWhenShown(view, [this] { ++refreshes; });

    Stack()
    {
        (new QVBoxLayout(&window))->addWidget(stack);
        (new QVBoxLayout(page))->addWidget(view);
        stack->addWidget(other);
        stack->addWidget(page);
    }
};

} // namespace

// Requests while the page is hidden cost nothing and collapse into one refresh when it shows,
// whether the window is on screen or not yet (a window switches panes before its first show).
TEST(RefreshWhenShown, AHiddenViewRefreshesOnceWhenShown)
{
    for (const bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown ? "window shown" : "window not shown yet");
        Stack s;
        if (windowShown)
            s.window.show();
        for (int i = 0; i < 3; ++i)
            s.shown->request();
        EXPECT_EQ(s.refreshes, 0);
        EXPECT_TRUE(s.shown->stale());

        s.stack->setCurrentWidget(s.page);
        EXPECT_EQ(s.refreshes, 1);
        EXPECT_FALSE(s.shown->stale());
        if (!windowShown) {
            s.window.show();
            EXPECT_EQ(s.refreshes, 1);
        }
        // Shown, it follows each change at once; hidden again, it waits again.
        s.shown->request();
        EXPECT_EQ(s.refreshes, 2);
        s.stack->setCurrentWidget(s.other);
        s.stack->setCurrentWidget(s.page);
        EXPECT_EQ(s.refreshes, 2);
        s.stack->setCurrentWidget(s.other);
        s.shown->request();
        s.stack->setCurrentWidget(s.page);
        EXPECT_EQ(s.refreshes, 3);
    }
}

// A view read without any window shown (as tests and sheets do) stays exact; one hidden itself
// waits like one behind a hidden ancestor.
TEST(RefreshWhenShown, OnlyAnExplicitlyHiddenViewWaits)
{
    QWidget loose;
    int refreshes = 0;
    auto *shown = new RefreshWhenShown(&loose, [&] { ++refreshes; });
    shown->request();
    EXPECT_EQ(refreshes, 1);

    QWidget window;
    auto *child = new QWidget(&window);
    auto *own = new RefreshWhenShown(child, [&] { ++refreshes; });
    window.show();
    child->hide();
    own->request();
    EXPECT_EQ(refreshes, 1);
    child->show();
    EXPECT_EQ(refreshes, 2);
}

// A stale view moved under another ancestor is refreshed when that one is shown.
TEST(RefreshWhenShown, AMovedViewListensToItsNewAncestors)
{
    Stack s;
    s.window.show();
    s.shown->request();
    auto *hidden = new QWidget(&s.window);
    hidden->hide();
    s.view->setParent(hidden);
    s.stack->setCurrentWidget(s.page);
    EXPECT_EQ(s.refreshes, 0);
    hidden->show();
    EXPECT_EQ(s.refreshes, 1);
}
