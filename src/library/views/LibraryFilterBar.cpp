/*
 * Keeps the current period, tag and sort order and shows them as three menu buttons with a reset
 * button beside them. A menu choice goes through the same public setter a host would call: it
 * ignores an unchanged value, stores a new one, refreshes the buttons and menus, then emits its
 * signal. The menus are refilled from the stored state at each refresh, so their check marks are
 * never updated one by one.
 */
#include "library/views/LibraryFilterBar.h"

#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The menu is created once and belongs to the button; later refreshes clear and refill it rather
// than replace it.
QToolButton *menuButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(FA::icon(icon));
    button->setMenu(new QMenu(button));
    button->setFont(StudioStyle::font(TextStyle::Callout));
    return button;
}

QAction *choice(QMenu *menu, QActionGroup *group, const QString &text, bool checked)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    // Setting the check mark emits toggled, not triggered, so filling a menu does not call the
    // filter setters.
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

} // namespace

LibraryFilterBar::LibraryFilterBar(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_date = menuButton(u"clock"_s, this);
    m_date->setObjectName(u"dateFilter"_s);
    m_date->setToolTip(L10n::tr(u"Période"_s));
    m_tag = menuButton(u"tag"_s, this);
    m_tag->setObjectName(u"tagFilter"_s);
    m_tag->setToolTip(L10n::tr(u"Étiquette"_s));
    m_sort = menuButton(u"list"_s, this);
    m_sort->setObjectName(u"sortOrder"_s);
    m_sort->setToolTip(L10n::tr(u"Trier"_s));
    m_reset = new QToolButton(this);
    m_reset->setObjectName(u"resetFilters"_s);
    m_reset->setAutoRaise(true);
    m_reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_reset->setIcon(FA::icon(u"reset"_s));
    m_reset->setText(L10n::tr(u"Réinitialiser"_s));
    m_reset->setFont(StudioStyle::font(TextStyle::Callout));
    connect(m_reset, &QToolButton::clicked, this, &LibraryFilterBar::reset);
    row->addWidget(m_date);
    row->addWidget(m_tag);
    row->addWidget(m_sort);
    row->addWidget(m_reset);
    row->addStretch(1);
    refresh();
}

void LibraryFilterBar::setDateFilter(LibraryDateFilter filter)
{
    // Returning early on an equal value keeps a host that feeds the signal back into the setter
    // from looping.
    if (m_dateFilter == filter)
        return;
    m_dateFilter = filter;
    refresh();
    // Emitted last, so a listener that reads the bar finds the new value and labels in place.
    emit dateFilterChanged(filter);
}

void LibraryFilterBar::setTagFilter(const std::optional<QString> &tag)
{
    if (m_tagFilter == tag)
        return;
    m_tagFilter = tag;
    refresh();
    emit tagFilterChanged(tag);
}

void LibraryFilterBar::setSortOrder(LibrarySortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    refresh();
    emit sortOrderChanged(order);
}

void LibraryFilterBar::setAvailableTags(const QList<OrganizationStore::TagCount> &tags)
{
    if (m_tags == tags)
        return;
    // An active tag filter is kept even when the new list lacks it; no signal is sent, as the
    // filter itself has not changed.
    m_tags = tags;
    refresh();
}

void LibraryFilterBar::setHasExternalFilters(bool has)
{
    if (m_hasExternalFilters == has)
        return;
    m_hasExternalFilters = has;
    refresh();
}

void LibraryFilterBar::reset()
{
    // Going through the setters means a signal goes out just for what changes: with a period set
    // and no tag, dateFilterChanged is emitted and tagFilterChanged is not. The host's callback
    // runs in either case, after both.
    setDateFilter(LibraryDateFilter::All);
    setTagFilter(std::nullopt);
    if (onReset)
        onReset();
}

void LibraryFilterBar::refresh()
{
    m_date->setText(LibraryDates::label(m_dateFilter));
    QMenu *dates = m_date->menu();
    // The entries are rebuilt rather than edited, which also moves the check mark to the current
    // value.
    dates->clear();
    auto *dateGroup = new QActionGroup(dates);
    for (LibraryDateFilter filter : LibraryDates::allFilters()) {
        connect(choice(dates, dateGroup, LibraryDates::label(filter), filter == m_dateFilter),
                &QAction::triggered, this, [this, filter] { setDateFilter(filter); });
    }

    m_sort->setText(LibrarySort::label(m_sortOrder));
    QMenu *sorts = m_sort->menu();
    sorts->clear();
    auto *sortGroup = new QActionGroup(sorts);
    for (LibrarySortOrder order : LibrarySort::allOrders()) {
        connect(choice(sorts, sortGroup, LibrarySort::label(order), order == m_sortOrder),
                &QAction::triggered, this, [this, order] { setSortOrder(order); });
    }

    rebuildTagMenu();
    // A sort order other than the default does not bring the button up, since resetting would not
    // change it.
    m_reset->setVisible(m_dateFilter != LibraryDateFilter::All || m_tagFilter ||
                        m_hasExternalFilters);
}

void LibraryFilterBar::rebuildTagMenu()
{
    m_tag->setText(m_tagFilter ? u"#"_s + *m_tagFilter : L10n::tr(u"Toutes les étiquettes"_s));
    QMenu *menu = m_tag->menu();
    menu->clear();
    auto *group = new QActionGroup(menu);
    connect(choice(menu, group, L10n::tr(u"Toutes les étiquettes"_s), !m_tagFilter),
            &QAction::triggered, this, [this] { setTagFilter(std::nullopt); });
    // With no tags the menu holds just the entry that clears the filter, and a separator would
    // hang below it.
    if (!m_tags.isEmpty())
        menu->addSeparator();
    // Compared by tag key, so a filter "élève" still checks an entry spelled "Eleve".
    const QString activeKey = m_tagFilter ? OrganizationText::tagKey(*m_tagFilter) : QString();
    for (const OrganizationStore::TagCount &tag : std::as_const(m_tags)) {
        // A menu reads "&" as a mnemonic.
        QString name = tag.tag;
        name.replace(u'&', u"&&"_s);
        const QString text = name + u" (" + L10n::locale().toString(tag.count) + u')';
        const bool checked = m_tagFilter && OrganizationText::tagKey(tag.tag) == activeKey;
        // The lambda takes the tag as stored, not the menu text: "R&D" is written "R&&D (3)" in
        // the menu but must filter as "R&D".
        connect(choice(menu, group, text, checked), &QAction::triggered, this,
                [this, name = tag.tag] { setTagFilter(name); });
    }
    // Stays enabled while a filter is active even if no tags are left, because this menu holds the
    // entry that clears it.
    m_tag->setEnabled(!m_tags.isEmpty() || m_tagFilter);
}

} // namespace lumetra
