#pragma once

#include "catalogues/BloomCategory.h"
#include "model/Scenario.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// The learning outcomes under meta "sliders" and their edits; every edit writes the list back.
namespace OutcomeList {

// The list when "sliders" is an array, else empty.
JSONArray outcomes(const Scenario &scenario);
// The element's "text" when it is an object holding a string.
QString text(const JSONArray &outcomes, qsizetype position);
// The badge: the non-empty "verb", else "Bloom".
QString badge(const JSONArray &outcomes, qsizetype position);

Scenario setText(const Scenario &scenario, qsizetype position, const QString &text);
Scenario remove(const Scenario &scenario, qsizetype position);
// Replaces the outcome opened in the editor: the element with the same "id" when the
// original had one, else the one at `position`; appends when neither is there any more.
Scenario save(const Scenario &scenario, std::optional<qsizetype> position,
              const std::optional<JSONObject> &original, const JSONObject &finished);

} // namespace OutcomeList

// The state of the outcome editor sheet, without its widgets.
struct OutcomeDraft
{
    static inline const QString defaultCategory = QStringLiteral("comprendre");

    QString category;
    QString verb;
    QString text;

    static OutcomeDraft from(const std::optional<JSONObject> &original,
                             const QList<BloomCategory> *categories);
    // A verb (even of spaces) and a sentence with a visible character.
    bool canSave() const;
    // The outcome to store: the original's keys kept, or a new "id".
    JSONObject finished(const std::optional<JSONObject> &original,
                        const QList<BloomCategory> &categories) const;
};

} // namespace lumetra
