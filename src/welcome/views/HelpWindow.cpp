/*
 * Shows help in two panes, a search field and list on the left and a web view on the right, both
 * driven by the topic and anchor held in a HelpCenter. Choosing a row calls m_center.show, and the
 * centre's changed signal brings showCenter to load or scroll the page. A link followed inside the
 * page goes the other way, from urlChanged through pageChanged back into the centre. m_filling
 * silences the list while code alters it, and m_loaded tells showCenter whether there is a page to
 * scroll.
 */
#include "welcome/views/HelpWindow.h"

#include "model/L10n.h"
#include "richtext/RichWebCoordinator.h"
#include "style/StudioStyle.h"
#include "welcome/views/InitialFocusReset.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int kTopicRole = Qt::UserRole;
// Set on search hits only; a plain topic row leaves it unset, so it reads back as an empty anchor.
constexpr int kAnchorRole = Qt::UserRole + 1;

class HelpPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Returning true lets the view load the URL itself; false leaves the current page in place.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (HelpTopics::isHelpPage(url))
            return true;
        // Only a click in the main frame may reach the browser, so a redirect, a script or a
        // subframe cannot open one. The view still gets false afterwards, because the link is
        // shown elsewhere.
        if (type == NavigationTypeLinkClicked && isMainFrame &&
            RichWebCoordinator::opensExternally(url))
            QDesktopServices::openUrl(url);
        return false;
    }
};

} // namespace

// The centre is kept by reference and must outlive the window. The two calls at the end need the
// widgets and connections made before them, and fillList runs first so that showCenter finds rows
// to select.
HelpWindow::HelpWindow(HelpCenter &center, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
{
    setWindowTitle(L10n::tr(u"Aide de Lumetra"_s));
    setObjectName(u"helpWindow"_s);
    resize(1040, 720);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter);

    auto *sidebar = new QWidget(splitter);
    auto *side = new QVBoxLayout(sidebar);
    side->setContentsMargins(12, 12, 8, 12);
    side->setSpacing(8);
    m_search = new QLineEdit(sidebar);
    m_search->setObjectName(u"helpSearch"_s);
    m_search->setPlaceholderText(L10n::tr(u"Rechercher dans l’aide"_s));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(L10n::tr(u"Rechercher dans l’aide"_s));
    side->addWidget(m_search);
    m_list = new QListWidget(sidebar);
    m_list->setObjectName(u"helpTopics"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWordWrap(true);
    m_list->setSpacing(2);
    m_list->setStyleSheet(u"QListWidget { background: transparent; } "
                          u"QListWidget::item { padding: 5px 8px; border-radius: 6px; } "
                          u"QListWidget::item:selected { background: palette(highlight); "
                          u"color: palette(highlighted-text); }"_s);
    side->addWidget(m_list, 1);
    splitter->addWidget(sidebar);

    m_view = new QWebEngineView(splitter);
    auto *page = new HelpPage(m_view);
    const bool dark = StudioStyle::appearanceOf(this) == Appearance::Dark;
    page->setBackgroundColor(StudioStyle::canvas(this));
    // Read by help.js before the page is drawn, so a dark window never flashes white.
    QWebEngineScript appearance;
    appearance.setName(u"lumetra-appearance"_s);
    appearance.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The main world is the one the page's own scripts run in; a variable set in an isolated world
    // would be invisible to them.
    appearance.setWorldId(QWebEngineScript::MainWorld);
    appearance.setSourceCode(
        u"window.lumetraAppearance = \"%1\";"_s.arg(dark ? u"dark"_s : u"light"_s));
    // The script has to be registered before the first setUrl, which showCenter makes at the end
    // of the constructor, or the first page would start without it.
    page->scripts().insert(appearance);
    m_view->setPage(page);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // 250 + 790 makes up the initial width of 1040; with stretch factors 0 and 1, later resizing
    // goes to the page.
    splitter->setSizes({250, 790});
    // Handle 0 of a QSplitter is always hidden, so the visible one between the two panes is number
    // 1.
    splitter->handle(1)->setAccessibleName(L10n::tr(u"Séparation de la liste des rubriques"_s));

    connect(m_search, &QLineEdit::textChanged, this, &HelpWindow::fillList);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling || !item)
            return;
        m_center.show(HelpTopic(item->data(kTopicRole).toInt()),
                      item->data(kAnchorRole).toString());
    });
    connect(&m_center, &HelpCenter::changed, this, &HelpWindow::showCenter);
    connect(m_view, &QWebEngineView::urlChanged, this, &HelpWindow::pageChanged);
    // A failed load leaves m_loaded false, so the next showCenter asks for the page again, even
    // for the same topic.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) { m_loaded = ok; });

    InitialFocusReset::install(this);
    fillList();
    showCenter();
}

void HelpWindow::fillList()
{
    // Clearing and filling move the current item; without this flag each move would call
    // m_center.show and change the topic while the user types.
    m_filling = true;
    m_list->clear();
    const QString query = m_search->text().trimmed();
    if (query.isEmpty()) {
        for (HelpTopic topic : HelpTopics::all()) {
            auto *item = new QListWidgetItem(HelpTopics::title(topic), m_list);
            item->setData(kTopicRole, int(topic));
            if (topic == m_center.topic())
                m_list->setCurrentItem(item);
        }
    } else {
        const QList<HelpTopics::SearchHit> hits = HelpTopics::search(query, L10n::language());
        for (const HelpTopics::SearchHit &hit : hits) {
            // A hit under a heading takes two lines, the heading and then its topic's title; a hit
            // without one shows the title alone.
            const QString text = hit.heading.isEmpty()
                                     ? HelpTopics::title(hit.topic)
                                     : hit.heading + u"\n"_s + HelpTopics::title(hit.topic);
            auto *item = new QListWidgetItem(text, m_list);
            item->setData(kTopicRole, int(hit.topic));
            item->setData(kAnchorRole, hit.anchor);
        }
        if (hits.isEmpty()) {
            auto *item = new QListWidgetItem(L10n::tr(u"Aucun résultat"_s), m_list);
            // Without flags the row cannot be selected. It carries no topic, and a missing
            // kTopicRole would read as topic 0.
            item->setFlags(Qt::NoItemFlags);
        }
    }
    m_filling = false;
}

void HelpWindow::showCenter()
{
    const QUrl url = HelpTopics::url(m_center.topic(), m_center.anchor(), L10n::language());
    // The fragment is left out of the comparison, so two anchors of one page count as the same
    // page and need only a scroll.
    const bool samePage =
        m_view->url().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment);
    m_requested = url;
    if (!samePage || !m_loaded) {
        m_loaded = false;
        m_view->setUrl(url);
    } else if (!m_center.anchor().isEmpty()) {
        // The page is there: only scroll, also when the anchor is the one already shown.
        m_view->page()->runJavaScript(
            u"(function(){var e=document.getElementById(%1); if(e) e.scrollIntoView();})()"_s.arg(
                RichWebCoordinator::jsString(m_center.anchor())));
    }
    // Only the full topic list follows the centre. During a search the hits stay as they are,
    // since several may belong to one topic.
    if (m_search->text().trimmed().isEmpty()) {
        m_filling = true;
        for (int row = 0; row < m_list->count(); ++row) {
            if (m_list->item(row)->data(kTopicRole).toInt() == int(m_center.topic()))
                m_list->setCurrentRow(row);
        }
        m_filling = false;
    }
}

void HelpWindow::pageChanged(const QUrl &url)
{
    // A link between help pages moves the centre along, without loading the page again.
    const QString file = url.fileName();
    if (!file.endsWith(u".html"_s))
        return;
    // Both endings give the same stem: "topic.en.html" loses 8 characters and "topic.html" loses
    // 5, each leaving "topic".
    const QString stem = file.chopped(file.endsWith(u".en.html"_s) ? 8 : 5);
    const std::optional<HelpTopic> topic = HelpTopics::fromPageName(stem);
    if (!topic || *topic == m_center.topic())
        return;
    // With the centre's signals blocked, show does not come back through changed to showCenter,
    // which would request the page the view is already on.
    const QSignalBlocker blocker(&m_center);
    m_center.show(*topic, url.fragment());
}

} // namespace lumetra
