#pragma once

#include "formats/FoldedText.h"
#include "model/JSONValue.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lumetra {

class Activity;
class Scenario;

// Tolerant readers of values written by people or other tools. Labels are always compared in
// their folded form (token()).
namespace ImportValues {

inline constexpr double maximumDuration = 100000;
inline constexpr double defaultDuration = 10;

using FoldedText::token;

// Trimmed of white space and line breaks; a lone "-" stands for no value.
QString cleaned(QStringView text);
QString cleaned(const QString &text);

// The whole text as a decimal literal (sign, digits, ".", exponent; nothing else, no "inf",
// "nan" or hexadecimal); none when it does not read or is not finite.
std::optional<double> number(QStringView text);

// Shortest decimal text reading back to the value, always with a fraction ("30.0").
QString numberText(double value);

// The text of a JSON value: strings unchanged, numbers by numberText(), booleans as words,
// anything else empty.
QString text(const JSONValue &value);

// The capture groups of the first case-insensitive match (empty strings for groups that took no
// part); none when the pattern does not compile or does not match.
std::optional<QStringList> captures(const QString &pattern, const QString &text);

// Minutes from a duration cell; the empty text gives the default. Throws ScenarioError.
double duration(const QString &text);

// Writes "learningDays", "learningHours" and "learningMinutes" into the meta object.
void learningTime(const QString &text, JSONObject &meta);
void learningTime(const QString &text, Scenario &scenario);

// A learning-outcome record with a fresh id, not yet placed on the taxonomy.
JSONObject outcome(const QString &text, const QString &verb);
JSONArray outcomes(const QString &text);

// A choice id of the key's list ("type", "groupMode", "teachingMode", "syncMode",
// "locationMode", anything else: "evaluationMode"); the list's first id when nothing matches.
QString choice(const QString &text, const QString &key);

// A school system id (no system given) or a level id of the system, else the cleaned text.
QString school(const QString &text, const std::optional<QString> &system);

// "1" to "5", "not_applicable" or "undecided".
QString aiasSelection(const QString &text);
void aias(const QString &text, Activity &activity);

// Competency ids and tool names.
JSONArray tools(const QString &text);

} // namespace ImportValues
} // namespace lumetra
