/*
 * Orders library items by date or title and names the orders for display. Dates decide first
 * unless Title is chosen, and titles settle what is left, through one shared collator.
 */
#include "library/LibrarySortOrder.h"

#include "library/OrganizationText.h"
#include "model/L10n.h"

#include <QCollator>

#include <climits>

using namespace Qt::StringLiterals;

namespace lumetra::LibrarySort {

const QList<LibrarySortOrder> &allOrders()
{
    static const QList<LibrarySortOrder> orders{LibrarySortOrder::Recent, LibrarySortOrder::Oldest,
                                                LibrarySortOrder::Title};
    return orders;
}

QString label(LibrarySortOrder order)
{
    switch (order) {
    case LibrarySortOrder::Recent:
        return L10n::tr(u"Plus récents"_s);
    case LibrarySortOrder::Oldest:
        return L10n::tr(u"Plus anciens"_s);
    case LibrarySortOrder::Title:
        return L10n::tr(u"Titre"_s);
    }
    return {};
}

int compareTitles(const QString &a, const QString &b)
{
    // Built on the first call and reused, so a sort does not set up a collator for each
    // comparison. Numeric mode puts "Plan 2" before "Plan 10".
    static const QCollator collator = [] {
        QCollator c(OrganizationText::frLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator.compare(a, b);
}

bool before(LibrarySortOrder order, const QString &titleA, const QDateTime &modifiedA,
            const QString &titleB, const QDateTime &modifiedB)
{
    if (order != LibrarySortOrder::Title && modifiedA != modifiedB) {
        // An unknown date is the distant past.
        const qint64 a = modifiedA.isValid() ? modifiedA.toMSecsSinceEpoch() : LLONG_MIN;
        const qint64 b = modifiedB.isValid() ? modifiedB.toMSecsSinceEpoch() : LLONG_MIN;
        // LLONG_MIN places unknown dates last under Recent and first under Oldest. Equal titles
        // give false both ways, which lets a stable sort keep their order.
        if (a != b)
            return order == LibrarySortOrder::Recent ? a > b : a < b;
    }
    return compareTitles(titleA, titleB) < 0;
}

} // namespace lumetra::LibrarySort
