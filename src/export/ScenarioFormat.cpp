/*
 * Maps each export format to its raw value and its label, and finds a format again from a raw
 * value. fromRawValue() searches through all() and rawValue(), so a new format needs an entry in
 * both before it can be found.
 */
#include "export/ScenarioFormat.h"

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioFormats {

QList<ScenarioFormat> all()
{
    return {ScenarioFormat::json, ScenarioFormat::markdown, ScenarioFormat::html,
            ScenarioFormat::word, ScenarioFormat::excel,    ScenarioFormat::csv};
}

QString rawValue(ScenarioFormat format)
{
    // There is no default case, so compilers that check enum switches can warn when a format is
    // added but not handled. The final return covers values outside the enum.
    switch (format) {
    case ScenarioFormat::json:
        return u"json"_s;
    case ScenarioFormat::markdown:
        return u"md"_s;
    case ScenarioFormat::html:
        return u"html"_s;
    case ScenarioFormat::word:
        return u"docx"_s;
    case ScenarioFormat::excel:
        return u"xlsx"_s;
    case ScenarioFormat::csv:
        return u"csv"_s;
    }
    return QString();
}

std::optional<ScenarioFormat> fromRawValue(const QString &raw)
{
    for (ScenarioFormat format : all()) {
        // The comparison is case-sensitive: "md" gives Markdown, "MD" gives nothing.
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString label(ScenarioFormat format)
{
    switch (format) {
    case ScenarioFormat::json:
        return u"JSON"_s;
    case ScenarioFormat::markdown:
        return u"Markdown"_s;
    case ScenarioFormat::html:
        return u"HTML"_s;
    case ScenarioFormat::word:
        return u"Word"_s;
    case ScenarioFormat::excel:
        return u"Excel"_s;
    case ScenarioFormat::csv:
        return u"CSV"_s;
    }
    return QString();
}

} // namespace lumetra::ScenarioFormats
