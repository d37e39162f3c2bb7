#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace lumetra {

// The library's period filter; weeks are 7 days and months 30, counted back from now.
enum class LibraryDateFilter { All, Today, Week, Month, Year, Older };

namespace LibraryDates {

inline constexpr int kWeekDays = 7;
inline constexpr int kMonthDays = 30;

const QList<LibraryDateFilter> &allFilters();
QString label(LibraryDateFilter filter);
// An invalid date stands for the distant past (a file whose date is unknown).
bool matches(LibraryDateFilter filter, const QDateTime &date, const QDateTime &now,
             const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace LibraryDates

} // namespace lumetra
