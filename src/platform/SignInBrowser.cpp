/*
 * Opens a page through the desktop, noting the focused window first so that bringBack() can raise
 * it again.
 */
#include "platform/SignInBrowser.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace lumetra {

bool DesktopBrowser::open(const QUrl &url)
{
    m_window = QGuiApplication::focusWindow();
    return QDesktopServices::openUrl(url);
}

void DesktopBrowser::bringBack()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

} // namespace lumetra
