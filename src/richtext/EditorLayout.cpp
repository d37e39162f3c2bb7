/*
 * Ties the three editor layouts to their settings words, translated titles and icon names, and
 * reads and writes the user's choice. Parsing goes through the list of cases and compares each
 * one's rawValue(), so saving and loading share one spelling; a layout left out of that list could
 * be saved but not read back.
 */
#include "richtext/EditorLayout.h"

#include "model/L10n.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace lumetra::EditorLayouts {

const QList<EditorLayout> &allCases()
{
    static const QList<EditorLayout> all{EditorLayout::write, EditorLayout::split,
                                         EditorLayout::preview};
    return all;
}

QString rawValue(EditorLayout layout)
{
    // These words are the saved format: if one is changed, settings holding the old word no longer
    // parse and stored() falls back to split.
    switch (layout) {
    case EditorLayout::write:
        return u"write"_s;
    case EditorLayout::split:
        return u"split"_s;
    case EditorLayout::preview:
        return u"preview"_s;
    }
    return u"split"_s;
}

std::optional<EditorLayout> fromRawValue(const QString &raw)
{
    for (EditorLayout layout : allCases())
        if (rawValue(layout) == raw)
            return layout;
    return std::nullopt;
}

QString title(EditorLayout layout)
{
    switch (layout) {
    case EditorLayout::write:
        return L10n::tr(u"Écrire"_s);
    case EditorLayout::split:
        return L10n::tr(u"Côte à côte"_s);
    case EditorLayout::preview:
        return L10n::tr(u"Aperçu"_s);
    }
    return {};
}

QString symbol(EditorLayout layout)
{
    switch (layout) {
    case EditorLayout::write:
        return u"write"_s;
    case EditorLayout::split:
        return u"split"_s;
    case EditorLayout::preview:
        return u"eye"_s;
    }
    return {};
}

EditorLayout stored()
{
    const QString raw = QSettings().value(QLatin1StringView(settingsKey)).toString();
    return fromRawValue(raw).value_or(EditorLayout::split);
}

void store(EditorLayout layout)
{
    QSettings().setValue(QLatin1StringView(settingsKey), rawValue(layout));
}

} // namespace lumetra::EditorLayouts
