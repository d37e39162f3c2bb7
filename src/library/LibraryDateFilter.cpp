/*
 * Decides whether a date falls in a chosen period and names the periods for display. Some periods
 * are spans counted back from the given moment, others follow the calendar of the given zone, so
 * the two kinds can disagree: on 10 January, 20 December is within the last 30 days but not in
 * this year.
 */
#include "library/LibraryDateFilter.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra::LibraryDates {

const QList<LibraryDateFilter> &allFilters()
{
    static const QList<LibraryDateFilter> filters{
        LibraryDateFilter::All,   LibraryDateFilter::Today, LibraryDateFilter::Week,
        LibraryDateFilter::Month, LibraryDateFilter::Year,  LibraryDateFilter::Older};
    return filters;
}

QString label(LibraryDateFilter filter)
{
    switch (filter) {
    case LibraryDateFilter::All:
        return L10n::tr(u"Toutes les dates"_s);
    case LibraryDateFilter::Today:
        return L10n::tr(u"Aujourd’hui"_s);
    case LibraryDateFilter::Week:
        return L10n::tr(u"7 derniers jours"_s);
    case LibraryDateFilter::Month:
        return L10n::tr(u"30 derniers jours"_s);
    case LibraryDateFilter::Year:
        return L10n::tr(u"Cette année"_s);
    case LibraryDateFilter::Older:
        return L10n::tr(u"Plus de 30 jours"_s);
    }
    return {};
}

bool matches(LibraryDateFilter filter, const QDateTime &date, const QDateTime &now,
             const QTimeZone &zone)
{
    if (filter == LibraryDateFilter::All)
        return true;
    if (!date.isValid())
        return false;
    switch (filter) {
    case LibraryDateFilter::All:
        return true;
    case LibraryDateFilter::Today:
        // Compares calendar days, not elapsed time: at 00:10, a file saved at 23:50 is twenty
        // minutes old and yet not of today.
        return date.toTimeZone(zone).date() == now.toTimeZone(zone).date();
    case LibraryDateFilter::Week:
        return date >= now.addDays(-kWeekDays);
    case LibraryDateFilter::Month:
        return date >= now.addDays(-kMonthDays);
    case LibraryDateFilter::Year: {
        const QDate today = now.toTimeZone(zone).date();
        return date >= QDateTime(QDate(today.year(), 1, 1), QTime(0, 0), zone);
    }
    case LibraryDateFilter::Older:
        // Exact complement of Month for valid dates: one lying exactly 30 days back belongs to
        // Month, not here.
        return date < now.addDays(-kMonthDays);
    }
    return false;
}

} // namespace lumetra::LibraryDates
