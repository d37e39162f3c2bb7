#pragma once

#include "richtext/RichWebContent.h"
#include "richtext/RichWebCoordinator.h"

#include <QPointer>
#include <QWebEngineView>

#include <memory>

class QWebChannel;

namespace lumetra {

class RichWebSizeBridge;

// A web view showing an HTML fragment in the reading style with math typeset by KaTeX. The page
// stays alive across apply() calls: a new body is swapped in place, a style change reloads.
// With content.contentHeight present the view is a passive preview: it lets every mouse event
// through to the widgets behind and reports its content height; otherwise it is an ordinary
// scrolling page. Clicked links open in the user's browser or mail client (http, https and
// mailto only) unless content.onNavigate handles them.
class RichWebView : public QWebEngineView, private RichWebHost
{
    Q_OBJECT

public:
    explicit RichWebView(RichWebContent content, QWidget *parent = nullptr);
    ~RichWebView() override;

    void apply(RichWebContent content);
    const RichWebCoordinator &coordinator() const { return m_coordinator; }
    bool isPassive() const { return m_passive; }

signals:
    // The passive page's content height in CSS pixels, filtered by a half-pixel threshold.
    void contentHeightChanged(double height);

private:
    void loadPage(const QString &html) override;
    void runScript(const QString &script) override;
    void openExternally(const QUrl &url) override;
    void setContentHeight(double height) override;

    RichWebCoordinator m_coordinator{*this};
    QWebChannel *m_channel = nullptr;
    QPointer<RichWebSizeBridge> m_bridge;
    bool m_passive = false;
};

} // namespace lumetra
