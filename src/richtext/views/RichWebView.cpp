/*
 * Connects a web engine page to the RichWebCoordinator that decides what it shows. Content enters
 * through the constructor or apply() and goes to the coordinator, which acts on the view through
 * the privately inherited host methods: load a page, run a script, open a link, publish a height.
 * The other way, a script injected into the page posts heights over a web channel to the bridge,
 * and the page subclass passes on navigation requests. Page, script and channel must be in place
 * before the coordinator starts.
 */
#include "richtext/views/RichWebView.h"

#include "richtext/views/RichWebSizeBridge.h"

#include <QDesktopServices>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Gives the page the "size" channel its script expects. Messages posted before the channel is
// connected are kept (the last one) and sent once it is.
QString sizeShim()
{
    // Built once and shared by every view, since the text depends on nothing in the view.
    static const QString shim = [] {
        // Qt's own script defines the QWebChannel constructor, so it has to come before the code
        // appended below.
        QFile file(u":/qtwebchannel/qwebchannel.js"_s);
        const QByteArray channel = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QString source = QString::fromUtf8(channel);
        // The channel connects asynchronously, hence the pending flag: if the page posts 120 and
        // then 180 before the callback runs, only 180 is reported, and later posts go straight to
        // the bridge.
        source.append(
            u"\n(function(){ var bridge=null, pending=false, last=0;"
            " window.webkit={messageHandlers:{size:{postMessage:function(v){"
            " if(bridge) bridge.report(v); else { pending=true; last=v; } }}}};"
            " new QWebChannel(qt.webChannelTransport, function(ch){ bridge=ch.objects.size;"
            " if(pending) bridge.report(last); pending=false; }); })();"_s);
        return source;
    }();
    return shim;
}

// Leaves the decision on each navigation to the coordinator, telling it only whether a link was
// clicked; returning false makes the engine drop the request.
class RichWebPage : public QWebEnginePage
{
public:
    RichWebPage(RichWebCoordinator &coordinator, QObject *parent)
        : QWebEnginePage(parent)
        , m_coordinator(coordinator)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(isMainFrame);
        const auto kind = type == NavigationTypeLinkClicked
                              ? RichWebCoordinator::Navigation::LinkActivation
                              : RichWebCoordinator::Navigation::Other;
        return m_coordinator.acceptNavigation(kind, url);
    }

private:
    RichWebCoordinator &m_coordinator;
};

} // namespace

RichWebView::RichWebView(RichWebContent content, QWidget *parent)
    : QWebEngineView(parent)
    , m_passive(content.contentHeight.has_value())
{
    auto *page = new RichWebPage(m_coordinator, this);
    page->setBackgroundColor(Qt::transparent);
    // A passive preview shows no scroll bars and does not take the keyboard focus when a load
    // ends.
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, !m_passive);
    page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, !m_passive);

    QWebEngineScript shim;
    shim.setName(u"lumetra-size"_s);
    shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The script must share a JavaScript world with the page's own code, or window.webkit would be
    // invisible to it; the channel below is set on the same world so that qt.webChannelTransport
    // exists there.
    shim.setWorldId(QWebEngineScript::MainWorld);
    shim.setRunsOnSubFrames(false);
    shim.setSourceCode(sizeShim());
    page->scripts().insert(shim);

    m_channel = new QWebChannel(this);
    m_bridge = new RichWebSizeBridge(
        [this](const QVariant &height) { m_coordinator.sizeMessage(height); }, this);
    // The name must match ch.objects.size in the shim.
    m_channel->registerObject(u"size"_s, m_bridge);
    page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    setPage(page);

    if (m_passive) {
        // Clicks, scrolls and hovers go to the widgets behind the preview.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // A load replaced by a newer one ends unsuccessfully; only the page that loaded counts.
        if (ok)
            m_coordinator.loadFinished();
    });
    // Comes last because content is moved away here, and because a load requested through
    // loadPage() needs the finished page set up above.
    m_coordinator.start(std::move(content));
}

RichWebView::~RichWebView()
{
    // The page may still post while it is torn down; it must no longer reach this view.
    if (m_bridge)
        m_channel->deregisterObject(m_bridge);
}

void RichWebView::apply(RichWebContent content) { m_coordinator.update(std::move(content)); }

void RichWebView::loadPage(const QString &html) { setHtml(html); }

void RichWebView::runScript(const QString &script) { page()->runJavaScript(script); }

void RichWebView::openExternally(const QUrl &url) { QDesktopServices::openUrl(url); }

void RichWebView::setContentHeight(double height) { emit contentHeightChanged(height); }

} // namespace lumetra
