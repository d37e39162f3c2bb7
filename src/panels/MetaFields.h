#pragma once

#include "model/L10n.h"
#include "model/Scenario.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace lumetra {

// How the parameters panel reads and writes the keys of "meta": one key per change.
namespace MetaFields {

constexpr double maximumNumber = 100000;

// A string as it is, a number in the locale without grouping, anything else empty.
QString text(const Scenario &scenario, const QString &key, const QLocale &locale = L10n::locale());
// Always stores a string, also an empty one.
Scenario setText(const Scenario &scenario, const QString &key, const QString &text);

// The fallback when absent, the number when it is one, else 0.
double number(const Scenario &scenario, const QString &key, double fallback);
double bounded(double entered, double minimum);
Scenario setNumber(const Scenario &scenario, const QString &key, double entered, double minimum);
// A number typed in the locale (grouping allowed); none when it does not parse.
// The locale is the interface language's, whatever the system's.
std::optional<double> parseNumber(const QString &typed, const QLocale &locale = L10n::locale());
QString numberText(double value, const QLocale &locale = L10n::locale());

// The school system and an emptied level, in one change.
Scenario setSchoolSystem(const Scenario &scenario, const QString &system);

} // namespace MetaFields

} // namespace lumetra
