/*
 * Builds the editor's side column: a search field, a list with the panes followed by the
 * scenario's moments, and a button that adds a moment. Choosing a pane row sets the pane in the
 * navigation, whose paneChanged signal leads back here to highlight the matching row. Scenario and
 * read-only changes go through rebuild(), which refills the list only if its rows would differ.
 * m_syncing is raised while the code itself changes the list, so that the resulting signals are
 * not taken for choices by the user.
 */
#include "app/views/EditorSidebar.h"

#include "app/BoardFigures.h"
#include "app/EditorState.h"
#include "app/style/FA.h"
#include "app/style/StudioStyle.h"
#include "model/L10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The role that holds a value decides what a row is: paneRole for a pane, momentRole for a moment,
// neither for headers and the "Aucun moment" line. No row may carry both, since rowKind() tests
// paneRole first.
constexpr int paneRole = Qt::UserRole + 1;
constexpr int momentRole = Qt::UserRole + 2;

struct PaneRow
{
    const char16_t *text;
    const char16_t *icon;
    StudioPane pane;
};

// The order here is the order on screen. The texts are the untranslated keys; rebuild() translates
// them when it creates the rows.
constexpr PaneRow paneRows[] = {
    {u"Conception", u"board", StudioPane::Board},
    {u"Paramètres", u"settings", StudioPane::Settings},
    {u"Analyse", u"analysis", StudioPane::Analysis},
    {u"Chronologie", u"chronology", StudioPane::Chronology},
    {u"Assistant IA", u"wand", StudioPane::Assistant},
};

QWidget *momentRowWidget(const SidebarMomentRow &row, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    // Lets clicks fall through to the list beneath. Otherwise this widget would take them, and the
    // list would report neither the click nor the context menu for the row.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(9);
    // The index counts from 0 and the badge from 1, so the first moment shows 1.
    auto *badge = new QLabel(L10n::fmt(u"%lld"_s, row.index + 1), widget);
    badge->setFixedSize(22, 22);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(u"background: %1; color: %2; border-radius: 6px; "
                         u"font-weight: bold; font-size: 11px;"_s.arg(
                             StudioStyle::color(row.dominantType).name(),
                             StudioStyle::textOn(StudioStyle::color(row.dominantType)).name()));
    auto *title = new QLabel(widget);
    // A title is free text; the plain format, set before the text, keeps it from being read as
    // HTML.
    title->setTextFormat(Qt::PlainText);
    title->setText(row.title.isEmpty() ? L10n::tr(u"Sans titre"_s) : row.title);
    auto *duration = new QLabel(L10n::fmt(u"%@ min"_s, formatMinutes(row.duration)), widget);
    QPalette secondary = duration->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary());
    duration->setPalette(secondary);
    QFont small = duration->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    duration->setFont(small);
    layout->addWidget(badge);
    // The title takes the spare width, which pushes the duration to the right edge.
    layout->addWidget(title, 1);
    layout->addSpacing(4);
    layout->addWidget(duration);
    return widget;
}

} // namespace

EditorSidebar::EditorSidebar(EditorState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    SidebarAccessibility::install();
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The site search field; its search and results come with the account's site search.
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"siteSearch"_s);
    m_search->setPlaceholderText(L10n::tr(u"Rechercher sur le site"_s));
    m_search->setAccessibleName(L10n::tr(u"Rechercher sur le site"_s));
    m_search->setClearButtonEnabled(true);
    auto *searchBox = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 10, 10, 6);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchBox);

    // Page 0 is the list and page 1 the search results. syncSearch() switches by these numbers, so
    // the order of the two addWidget() calls matters.
    m_content = new QStackedWidget(this);
    m_list = new QListWidget(m_content);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setObjectName(u"studioSections"_s);
    m_content->addWidget(m_list);
    m_content->addWidget(new QWidget(m_content)); // search results
    layout->addWidget(m_content, 1);

    m_add = new QPushButton(FA::icon(u"plus"_s), L10n::tr(u"Ajouter un moment"_s), this);
    m_add->setObjectName(u"addMoment"_s);
    m_add->setMinimumHeight(34);
    auto *addBox = new QWidget(this);
    auto *addLayout = new QVBoxLayout(addBox);
    addLayout->setContentsMargins(12, 12, 12, 12);
    addLayout->addWidget(m_add);
    layout->addWidget(addBox);

    connect(m_add, &QPushButton::clicked, &m_state, &EditorState::addMoment);
    connect(m_search, &QLineEdit::textChanged, this, &EditorSidebar::syncSearch);
    // Only moments act on a click. Panes are handled through the current item below, which also
    // covers the arrow keys, and acting here too would set the pane twice.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (rowKind(item) == SidebarAccessibility::RowKind::Moment)
            activate(item);
    });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // Clearing the list and restoring the highlight also change the current item; without this
        // test they would set the pane.
        if (m_syncing || !item)
            return;
        const QVariant pane = item->data(paneRole);
        if (pane.isValid())
            m_state.navigation().setPane(StudioPane(pane.toInt()));
        else
            syncSelection(); // a selection of nothing keeps the current pane
    });
    // A press on a moment row (a right-click among them) clears the selection: the current
    // pane stays highlighted.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_syncing && m_list->selectedItems().isEmpty())
            syncSelection();
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, &EditorSidebar::showMomentMenu);
    connect(&m_state.binding(), &ScenarioBinding::changed, this, &EditorSidebar::rebuild);
    connect(&m_state.binding(), &ScenarioBinding::readOnlyChanged, this, &EditorSidebar::rebuild);
    // Covers pane changes made elsewhere as well as those from this list.
    connect(&m_state.navigation(), &EditorNavigation::paneChanged, this,
            &EditorSidebar::syncSelection);
    connect(&m_state.navigation(), &EditorNavigation::siteSearchFocusRequested, this,
            [this] { m_search->setFocus(Qt::ShortcutFocusReason); });
    rebuild();
}

// A null item counts as a header, so callers may pass the result of a failed lookup.
SidebarAccessibility::RowKind EditorSidebar::rowKind(const QListWidgetItem *item) const
{
    if (item && item->data(paneRole).isValid())
        return SidebarAccessibility::RowKind::Pane;
    if (item && item->data(momentRole).isValid())
        return SidebarAccessibility::RowKind::Moment;
    return SidebarAccessibility::RowKind::Header;
}

void EditorSidebar::activate(QListWidgetItem *item)
{
    // Stops the Assistant row, which has no flags at all in read-only mode, from opening its pane.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    switch (rowKind(item)) {
    case SidebarAccessibility::RowKind::Pane:
        m_state.navigation().setPane(StudioPane(item->data(paneRole).toInt()));
        break;
    case SidebarAccessibility::RowKind::Moment:
        m_state.navigation().reveal(item->data(momentRole).toString());
        break;
    case SidebarAccessibility::RowKind::Header:
        break;
    }
}

QListWidgetItem *EditorSidebar::addHeader(const QString &text)
{
    // Giving the list as parent appends the item at once, so the order of calls is the order of
    // rows.
    auto *item = new QListWidgetItem(text, m_list);
    // Enabled but not selectable: a header looks normal, yet never takes the highlight.
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = m_list->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    item->setFont(font);
    item->setForeground(StudioStyle::secondary());
    return item;
}

void EditorSidebar::rebuild()
{
    const QList<Moment> moments = m_state.scenario().moments();
    QList<SidebarMomentRow> rows;
    QStringList ids;
    // The ids are compared beside the visible rows: a moment replaced by one with the same title,
    // duration and type looks identical, but its row must reveal and delete the new id.
    for (qsizetype i = 0; i < moments.size(); ++i) {
        rows.append(SidebarMomentRow::from(moments[i], i));
        ids.append(moments[i].id());
    }
    // Rows are rebuilt only when what they show changed.
    if (m_built && rows == m_rows && ids == m_ids && m_state.readOnly() == m_builtReadOnly)
        return;
    // Marks the first fill as done. Without the flag, an empty scenario would equal the initial
    // empty lists and might never get its headers and pane rows.
    m_built = true;
    m_rows = rows;
    m_ids = ids;
    m_builtReadOnly = m_state.readOnly();
    // Raised before clear(), which drops the current item and makes the list emit its change
    // signals.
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
    if (rows.isEmpty()) {
        auto *empty = new QListWidgetItem(L10n::tr(u"Aucun moment"_s), m_list);
        // Carries neither role, so a click on it does nothing.
        empty->setFlags(Qt::ItemIsEnabled);
        empty->setForeground(StudioStyle::secondary());
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *item = new QListWidgetItem(m_list);
        // Not selectable, so clicking a moment reveals it while the highlight stays on the current
        // pane.
        item->setFlags(Qt::ItemIsEnabled);
        item->setData(momentRole, ids[i]);
        // The item itself has no text, because a widget draws the row; this gives screen readers
        // the title.
        item->setData(Qt::AccessibleTextRole,
                      rows[i].title.isEmpty() ? L10n::tr(u"Sans titre"_s) : rows[i].title);
        QWidget *row = momentRowWidget(rows[i], m_list);
        // The list sizes rows from the item and not from the widget placed on it, so the widget's
        // size has to be copied over.
        item->setSizeHint(row->sizeHint());
        // The list takes ownership of the widget, and clear() deletes it with its row on the next
        // rebuild.
        m_list->setItemWidget(item, row);
    }
    m_add->setEnabled(!m_state.readOnly());
    m_syncing = false;
    // clear() lost the highlight. This comes last because syncSelection() lowers m_syncing when it
    // ends, which inside the fill would end the protection too early.
    syncSelection();
}

// Highlights the row of the navigation's current pane. The flag keeps setCurrentItem() from
// reporting the change as a user's choice and setting the pane again.
void EditorSidebar::syncSelection()
{
    m_syncing = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const QVariant pane = item->data(paneRole);
        if (pane.isValid() && StudioPane(pane.toInt()) == m_state.navigation().pane()) {
            // Also selects the row, which is how a cleared selection comes back.
            m_list->setCurrentItem(item);
            break;
        }
    }
    m_syncing = false;
}

void EditorSidebar::syncSearch()
{
    // Any text counts, even a single space.
    const bool searching = !m_search->text().isEmpty();
    m_content->setCurrentIndex(searching ? 1 : 0);
    // Hides the box around the button and not just the button, so its 12px margins do not leave a
    // gap.
    m_add->parentWidget()->setVisible(!searching);
}

void EditorSidebar::showMomentMenu(const QPoint &position)
{
    QListWidgetItem *item = m_list->itemAt(position);
    if (!item || !item->data(momentRole).isValid())
        return;
    // The id is copied because the menu runs its own event loop: a scenario change meanwhile can
    // rebuild the list and delete the item.
    const QString id = item->data(momentRole).toString();
    QMenu menu(this);
    menu.addAction(L10n::tr(u"Afficher"_s), this, [this, id] { m_state.navigation().reveal(id); });
    menu.addSeparator();
    QAction *remove = menu.addAction(L10n::tr(u"Supprimer le moment…"_s), this,
                                     [this, id] { m_state.askDeleteMoment(id); });
    remove->setEnabled(!m_state.readOnly());
    // The position is relative to the list's viewport, not to the list, both for itemAt() above
    // and for this conversion.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace lumetra
