/*
 * Reads and writes single values of a scenario's "meta" object for text and number fields. The
 * readers look the key up and choose a fallback by the type found; the writers return the Scenario
 * that ScenarioEdits::setMeta() gives them. setNumber() clamps through bounded() before storing,
 * while parseNumber() and numberText() convert between numbers and locale text.
 */
#include "panels/MetaFields.h"

#include "model/ScenarioEdits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::MetaFields {

QString text(const Scenario &scenario, const QString &key, const QLocale &locale)
{
    const JSONObject meta = scenario.meta();
    const JSONValue *value = meta.find(key);
    if (!value)
        return {};
    if (const QString *string = value->string())
        return *string;
    if (const std::optional<double> number = value->number()) {
        QLocale plain = locale;
        // With grouping left on, 1234.5 would read "1 234,5" in French instead of "1234,5".
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(*number, 'f', QLocale::FloatingPointShortest);
    }
    return {};
}

Scenario setText(const Scenario &scenario, const QString &key, const QString &text)
{
    return ScenarioEdits::setMeta(scenario, key, text);
}

double number(const Scenario &scenario, const QString &key, double fallback)
{
    const JSONObject meta = scenario.meta();
    const JSONValue *value = meta.find(key);
    if (!value)
        return fallback;
    // A key that is present but holds no number gives 0; the fallback serves only an absent key.
    return value->number().value_or(0);
}

double bounded(double entered, double minimum)
{
    // The minimum is applied last, so it wins over maximumNumber. NaN also ends as the minimum,
    // because it fails both comparisons.
    return std::max(minimum, std::min(entered, maximumNumber));
}

Scenario setNumber(const Scenario &scenario, const QString &key, double entered, double minimum)
{
    return ScenarioEdits::setMeta(scenario, key, bounded(entered, minimum));
}

std::optional<double> parseNumber(const QString &typed, const QLocale &locale)
{
    bool ok = false;
    // French groups digits with a narrow no-break space, which nobody types: a space or a
    // no-break space typed between digits is read as the same separator.
    QString text = typed.trimmed();
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && group.front().isSpace())
        text.replace(QRegularExpression(u"(?<=\\d)[ \u00A0\u202F](?=\\d)"_s), group);
    const double value = locale.toDouble(text, &ok);
    // QLocale also parses "inf" and "nan", which are refused here like unreadable text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value, const QLocale &locale)
{
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

Scenario setSchoolSystem(const Scenario &scenario, const QString &system)
{
    return ScenarioEdits::setMeta(ScenarioEdits::setMeta(scenario, u"schoolSystem"_s, system),
                                  u"schoolLevel"_s, QString());
}

} // namespace lumetra::MetaFields
