#pragma once

#include <QPointer>
#include <QUrl>
#include <QWindow>

namespace lumetra {

// Where a browser sign-in page opens, and the way back to Lumetra once the browser has sent the
// teacher to the loopback listener. Tests put a scripted browser in its place.
class SignInBrowser
{
public:
    virtual ~SignInBrowser() = default;
    // False when no browser could be started.
    virtual bool open(const QUrl &url) = 0;
    // The browser had the focus while the teacher signed in.
    virtual void bringBack() = 0;
};

// The teacher's default browser, through the desktop's URL handler.
class DesktopBrowser final : public SignInBrowser
{
public:
    bool open(const QUrl &url) override;
    // Raises the window the sign-in was started from, if it is still there.
    void bringBack() override;

private:
    QPointer<QWindow> m_window;
};

} // namespace lumetra
