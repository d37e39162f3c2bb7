/*
 * Checks that DesktopBrowser hands a sign-in page to the desktop and later returns the focus to
 * the window that had it when open was called. A UrlCatcher registered as the https handler
 * receives the page, while real windows take the focus in turn. Each window has to hold the focus
 * before the next step, or the wrong one would count as the starting window.
 */
#include "platform/SignInBrowser.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the desktop's https handler, so that no real browser starts.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Runs the event loop for up to five seconds, since the window system grants the focus
// asynchronously.
bool focusReaches(QWindow *window)
{
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::focusWindow() != window && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QGuiApplication::focusWindow() == window;
}

void activate(QWindow &window)
{
    window.show();
    window.requestActivate();
}

} // namespace

TEST(DesktopBrowser, OpensThroughTheDesktopThenRaisesTheWindowTheSignInStartedFrom)
{
    UrlCatcher catcher;
    // The slot is looked up by its name, so UrlCatcher needs Q_OBJECT and the moc include at the
    // end.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    const QUrl page(u"https://auth.openai.com/oauth/authorize?state=s%2B1&nonce=n"_s);

    QWindow settings;
    QWindow other;
    activate(settings);
    ASSERT_TRUE(focusReaches(&settings));
    DesktopBrowser browser;
    EXPECT_TRUE(browser.open(page));
    EXPECT_EQ(catcher.urls, QList<QUrl>{page});
    EXPECT_EQ(catcher.urls.at(0).toEncoded(), page.toEncoded());

    activate(other);
    ASSERT_TRUE(focusReaches(&other));
    browser.bringBack();
    EXPECT_TRUE(focusReaches(&settings));

    // A window closed during the sign-in is not brought back, and nothing else is.
    {
        auto closing = std::make_unique<QWindow>();
        activate(*closing);
        ASSERT_TRUE(focusReaches(closing.get()));
        DesktopBrowser second;
        EXPECT_TRUE(second.open(page));
        // Destroyed between open and bringBack, so the window to return to no longer exists.
        closing.reset();
        activate(other);
        ASSERT_TRUE(focusReaches(&other));
        second.bringBack();
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), &other);
    }
    QDesktopServices::unsetUrlHandler(u"https"_s);
}

#include "SignInBrowserTest.moc"
