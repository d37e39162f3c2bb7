#pragma once

#include "library/LibraryDateFilter.h"
#include "library/LibrarySortOrder.h"
#include "library/OrganizationStore.h"

#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace lumetra {

// The library's filter row: period, tag and sort menus, and "Réinitialiser" while a period, a
// tag or a filter of the host is active. Resetting clears the period and the tag, never the sort.
class LibraryFilterBar : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryFilterBar(QWidget *parent = nullptr);

    LibraryDateFilter dateFilter() const { return m_dateFilter; }
    void setDateFilter(LibraryDateFilter filter);
    std::optional<QString> tagFilter() const { return m_tagFilter; }
    void setTagFilter(const std::optional<QString> &tag);
    LibrarySortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(LibrarySortOrder order);
    void setAvailableTags(const QList<OrganizationStore::TagCount> &tags);
    void setHasExternalFilters(bool has);
    // Called after the bar's own reset, for the host to clear its filters.
    std::function<void()> onReset;

    QToolButton *dateButton() const { return m_date; }
    QToolButton *tagButton() const { return m_tag; }
    QToolButton *sortButton() const { return m_sort; }
    QToolButton *resetButton() const { return m_reset; }

    void reset();

signals:
    void dateFilterChanged(LibraryDateFilter filter);
    void tagFilterChanged(const std::optional<QString> &tag);
    void sortOrderChanged(LibrarySortOrder order);

private:
    void refresh();
    void rebuildTagMenu();

    LibraryDateFilter m_dateFilter = LibraryDateFilter::All;
    std::optional<QString> m_tagFilter;
    LibrarySortOrder m_sortOrder = LibrarySortOrder::Recent;
    QList<OrganizationStore::TagCount> m_tags;
    bool m_hasExternalFilters = false;
    QToolButton *m_date = nullptr;
    QToolButton *m_tag = nullptr;
    QToolButton *m_sort = nullptr;
    QToolButton *m_reset = nullptr;
};

} // namespace lumetra
