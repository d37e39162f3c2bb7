#pragma once

#include <QString>
#include <QUrl>

namespace lumetra {

// What the rich web coordinator needs of a web engine; the view implements it, tests fake it.
class RichWebHost
{
public:
    virtual ~RichWebHost() = default;
    // Loads a whole page from a string, with no base address.
    virtual void loadPage(const QString &html) = 0;
    // Runs a script in the page; its result is never awaited.
    virtual void runScript(const QString &script) = 0;
    // Opens a link in the user's browser or mail client.
    virtual void openExternally(const QUrl &url) = 0;
    // The passive page's content height changed (CSS pixels).
    virtual void contentHeightChanged(double height) = 0;
};

} // namespace lumetra
