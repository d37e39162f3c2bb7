/*
 * Builds the window's left column and keeps it in step with the editor state. Clicks on pane and
 * moment rows only send requests to the navigation; its paneChanged signal then comes back through
 * syncSelection, which moves the highlight. While the code itself fills or selects rows, m_syncing
 * is raised so that the list's signals are not taken for a user's choice. A change of the
 * read-only state rebuilds the pane rows, and a search query that is not empty swaps the whole
 * section page for the results.
 */
#include "shell/EditorSidebar.h"

#include "editor/EditorState.h"
#include "editor/SidebarMoments.h"
#include "model/L10n.h"
#include "shell/SidebarMomentDelegate.h"
#include "site/search/SiteSearchModel.h"
#include "site/search/views/SiteSearchBar.h"
#include "site/search/views/SiteSearchResults.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Holds the row's StudioPane as an int. Headers leave it unset, so an invalid value at this role
// tells a header from a pane row.
constexpr int paneRole = Qt::UserRole + 1;

// The moments, in rows of one height: a row's new title or minutes move no row, so only that row
// is painted again. QListView lays every row out again and repaints the whole list a turn
// later, for each key typed in a moment's title.
class MomentList : public QListView
{
public:
    using QListView::QListView;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override
    {
        // A change over several rows, or rows of differing heights, still needs QListView's full
        // layout, since a row could then grow and push the others down.
        if (uniformItemSizes() && topLeft == bottomRight)
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        else
            QListView::dataChanged(topLeft, bottomRight, roles);
    }
};

// One line of the pane list: the French source text, translated only when the row is built, the
// icon name and the pane it opens.
struct PaneRow
{
    const char16_t *text;
    const char16_t *icon;
    StudioPane pane;
};

// Rows appear in this order. syncSelection finds a row by its pane and not by its position, so the
// order can change freely.
constexpr PaneRow paneRows[] = {
    {u"Conception", u"board", StudioPane::Board},
    {u"Paramètres", u"settings", StudioPane::Settings},
    {u"Analyse", u"analysis", StudioPane::Analysis},
    {u"Chronologie", u"chronology", StudioPane::Chronology},
    {u"Assistant IA", u"wand", StudioPane::Assistant},
};

} // namespace

// Keeps both references for its whole life, so the state and the search model must outlive the
// sidebar.
EditorSidebar::EditorSidebar(EditorState &state, SiteSearchModel &siteSearch, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_siteSearch(siteSearch)
{
    SidebarAccessibility::install();
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new SiteSearchBar(m_siteSearch, this);
    layout->addWidget(m_search);

    // syncSearch picks a page by number: the sections must be added first, as page 0, and the
    // search results second, as page 1.
    m_content = new QStackedWidget(this);
    auto *sections = new QWidget(m_content);
    auto *sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(0);
    m_list = new QListWidget(sections);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setObjectName(u"studioSections"_s);
    // No scroll bars are needed because rebuildPanes fixes the list's height to the sum of its
    // rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sectionsLayout->addWidget(m_list);

    m_moments = new SidebarMoments(m_state.binding(), this);
    m_momentList = new MomentList(sections);
    m_momentList->setObjectName(u"sidebarMoments"_s);
    m_momentList->setFrameShape(QFrame::NoFrame);
    m_momentList->setModel(m_moments);
    m_momentList->setItemDelegate(new SidebarMomentDelegate(m_momentList));
    // MomentList takes its one-row repaint only while this is set.
    m_momentList->setUniformItemSizes(true);
    // Moments take clicks and keys but keep no selection; the only lasting highlight in the column
    // is the current pane's.
    m_momentList->setSelectionMode(QAbstractItemView::NoSelection);
    m_momentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_momentList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_momentList->setMouseTracking(true);
    sectionsLayout->addWidget(m_momentList, 1);
    m_empty = new QLabel(L10n::tr(u"Aucun moment"_s), sections);
    m_empty->setContentsMargins(12, 4, 12, 4);
    WindowAppearance::tint(m_empty, QPalette::WindowText, &StudioStyle::secondary);
    sectionsLayout->addWidget(m_empty);
    // Idle while the moment list is visible and takes the spare height; once the list is hidden,
    // this keeps the empty label at the top.
    sectionsLayout->addStretch(0);
    m_content->addWidget(sections);
    m_results = new SiteSearchResults(m_siteSearch, m_content);
    m_content->addWidget(m_results);
    layout->addWidget(m_content, 1);

    m_add = new QPushButton(FA::icon(u"plus"_s), L10n::tr(u"Ajouter un moment"_s), this);
    m_add->setObjectName(u"addMoment"_s);
    m_add->setMinimumHeight(34);
    // The button sits in a box of its own so that syncSearch can hide the padding together with
    // it.
    auto *addBox = new QWidget(this);
    auto *addLayout = new QVBoxLayout(addBox);
    addLayout->setContentsMargins(12, 12, 12, 12);
    addLayout->addWidget(m_add);
    layout->addWidget(addBox);

    connect(m_add, &QPushButton::clicked, &m_state, &EditorState::addMoment);
    connect(&m_siteSearch, &SiteSearchModel::queryChanged, this, &EditorSidebar::syncSearch);
    connect(m_momentList, &QListView::clicked, this, &EditorSidebar::activate);
    // Return on the moment under the keyboard shows it, as a click does.
    connect(m_momentList, &QListView::activated, this, &EditorSidebar::activate);
    // The item is null when the list is cleared, and m_syncing is set while rows are rebuilt or
    // selected by code; neither is a choice of pane.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (m_syncing || !item)
            return;
        const QVariant pane = item->data(paneRole);
        if (pane.isValid())
            m_state.navigation().setPane(StudioPane(pane.toInt()));
        else
            syncSelection(); // a selection of nothing keeps the current pane
    });
    // A press that selects nothing (a right-click on a header) keeps the current pane
    // highlighted.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_syncing && m_list->selectedItems().isEmpty())
            syncSelection();
    });
    connect(m_momentList, &QListView::customContextMenuRequested, this,
            &EditorSidebar::showMomentMenu);
    connect(m_moments, &QAbstractItemModel::modelReset, this, &EditorSidebar::syncEmpty);
    // The assistant row and the add button depend on the read-only state, so both are set again in
    // rebuildPanes.
    connect(&m_state.binding(), &ScenarioBinding::readOnlyChanged, this,
            &EditorSidebar::rebuildPanes);
    connect(&m_state.navigation(), &EditorNavigation::paneChanged, this,
            &EditorSidebar::syncSelection);
    connect(&m_state.navigation(), &EditorNavigation::siteSearchFocusRequested, this,
            [this] { m_search->focusField(); });
    rebuildPanes();
    // Header rows are the ones that cannot be selected.
    WindowAppearance::follow(m_list, [this] {
        // Pane rows carry more flags than this and a disabled assistant row carries none, so the
        // exact comparison picks out the headers alone. Their colour is set by hand and would
        // otherwise stay that of the old appearance.
        for (int i = 0; i < m_list->count(); ++i) {
            if (QListWidgetItem *item = m_list->item(i); item->flags() == Qt::ItemIsEnabled)
                item->setForeground(StudioStyle::secondary(m_list));
        }
    });
    syncEmpty();
}

QLineEdit *EditorSidebar::searchField() const { return m_search->field(); }

// The model is compared before the role is read, because the same role number may mean something
// else in the moment model. An invalid index counts as a header, on which activate does nothing.
SidebarAccessibility::RowKind EditorSidebar::rowKind(const QModelIndex &index) const
{
    if (!index.isValid())
        return SidebarAccessibility::RowKind::Header;
    if (index.model() == m_moments)
        return SidebarAccessibility::RowKind::Moment;
    if (index.model() == m_list->model() && index.data(paneRole).isValid())
        return SidebarAccessibility::RowKind::Pane;
    return SidebarAccessibility::RowKind::Header;
}

void EditorSidebar::activate(const QModelIndex &index)
{
    // In a read-only window the assistant row has no flags, so it stops here.
    if (!(index.flags() & Qt::ItemIsEnabled))
        return;
    switch (rowKind(index)) {
    case SidebarAccessibility::RowKind::Pane:
        m_state.navigation().setPane(StudioPane(index.data(paneRole).toInt()));
        break;
    case SidebarAccessibility::RowKind::Moment:
        m_state.navigation().reveal(index.data(SidebarMoments::IdRole).toString());
        break;
    case SidebarAccessibility::RowKind::Header:
        break;
    }
}

// Giving the list as parent appends the item at once and hands it to the list to delete. Enabled
// but not selectable, it keeps its normal look and cannot become a chosen pane.
QListWidgetItem *EditorSidebar::addHeader(const QString &text)
{
    auto *item = new QListWidgetItem(text, m_list);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = m_list->font();
    font.setBold(true);
    // A 10-point list font gives an 8.5-point header.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(font);
    item->setForeground(StudioStyle::secondary(m_list));
    return item;
}

// Clearing loses the current row, so the method ends with syncSelection to highlight the
// navigation's pane again.
void EditorSidebar::rebuildPanes()
{
    m_syncing = true;
    m_list->clear();
    addHeader(L10n::tr(u"Scénario"_s));
    for (const PaneRow &row : paneRows) {
        auto *item = new QListWidgetItem(FA::icon(QString::fromUtf16(row.icon)),
                                         L10n::tr(QString::fromUtf16(row.text)), m_list);
        item->setData(paneRole, int(row.pane));
        if (row.pane == StudioPane::Assistant && m_state.readOnly())
            item->setFlags(Qt::NoItemFlags);
    }
    addHeader(L10n::tr(u"Moments"_s));
    // The rows never scroll: the moment list below takes the rest of the column.
    int height = 2 * m_list->frameWidth();
    // Summed row by row because headers use a smaller font: two headers of 18 pixels and five
    // panes of 24, without a frame, give 156.
    for (int i = 0; i < m_list->count(); ++i)
        height += m_list->sizeHintForRow(i);
    m_list->setFixedHeight(height);
    m_add->setEnabled(!m_state.readOnly());
    m_syncing = false;
    syncSelection();
}

void EditorSidebar::syncEmpty()
{
    const bool empty = m_moments->rowCount() == 0;
    m_empty->setVisible(empty);
    m_momentList->setVisible(!empty);
}

// The first match is enough, as each pane has one row. If none matches, the selection stays as it
// is.
void EditorSidebar::syncSelection()
{
    m_syncing = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const QVariant pane = item->data(paneRole);
        if (pane.isValid() && StudioPane(pane.toInt()) == m_state.navigation().pane()) {
            m_list->setCurrentItem(item);
            break;
        }
    }
    m_syncing = false;
}

void EditorSidebar::syncSearch()
{
    const bool searching = !m_siteSearch.query().isEmpty();
    m_content->setCurrentIndex(searching ? 1 : 0);
    // The parent is the padded box, so no empty band is left under the results.
    m_add->parentWidget()->setVisible(!searching);
}

void EditorSidebar::showMomentMenu(const QPoint &position)
{
    const QModelIndex index = m_momentList->indexAt(position);
    if (!index.isValid())
        return;
    // The id is copied before the menu opens, since the menu runs an event loop during which rows
    // may move; the actions then still name the same moment.
    const QString id = index.data(SidebarMoments::IdRole).toString();
    QMenu menu(this);
    menu.addAction(L10n::tr(u"Afficher"_s), this, [this, id] { m_state.navigation().reveal(id); });
    menu.addSeparator();
    // This only raises the question in the state; the window asks for confirmation.
    QAction *remove = menu.addAction(L10n::tr(u"Supprimer le moment…"_s), this,
                                     [this, id] { m_state.askDeleteMoment(id); });
    remove->setEnabled(!m_state.readOnly());
    // The position is relative to the viewport, as indexAt expects, so the viewport must also do
    // the conversion to screen coordinates.
    menu.exec(m_momentList->viewport()->mapToGlobal(position));
}

} // namespace lumetra
