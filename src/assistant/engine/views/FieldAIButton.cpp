/*
 * Opens the field assistant on a click. The button keeps what describes the field, and openSheet()
 * asks m_locate for the surroundings at that moment, narrows them with context() and passes the
 * copy to a new sheet. purpose() is a separate helper that reads a field's loosely typed purpose.
 */
#include "assistant/engine/views/FieldAIButton.h"

#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioSurfaces.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace lumetra {

FieldAIButton::FieldAIButton(const QString &label, FieldText text, const FieldAIPurpose &purpose,
                             Locate locate, FieldAssistantServices services,
                             FieldAssistantSheet::Options options, QWidget *parent)
    : QPushButton(parent)
    , m_label(label)
    , m_text(std::move(text))
    , m_purpose(purpose)
    , m_locate(std::move(locate))
    , m_services(services)
    , m_options(std::move(options))
{
    setIcon(FA::icon(u"wand"_s));
    setIconSize(QSize(FA::side(13), FA::side(13)));
    // Keeps Return in a surrounding dialog from pressing this button.
    setAutoDefault(false);
    setToolTip(L10n::tr(u"Aide IA : rédiger ou améliorer le texte"_s));
    setAccessibleName(L10n::fmt(u"Aide IA : %@"_s, label));
    studioButtons(this, false);
    connect(this, &QPushButton::clicked, this, &FieldAIButton::openSheet);
}

FieldAIContext FieldAIButton::context(const Surroundings &surroundings)
{
    FieldAIContext result;
    result.scenario = surroundings.scenario;
    // Without a moment id the activity id is ignored too, and the context holds at most the
    // scenario.
    if (!surroundings.scenario || !surroundings.momentID)
        return result;
    for (const Moment &moment : surroundings.scenario->moments()) {
        if (moment.id() != *surroundings.momentID)
            continue;
        result.moment = moment;
        if (surroundings.activityID) {
            for (const Activity &activity : moment.activities()) {
                if (activity.id() == *surroundings.activityID) {
                    result.activity = activity;
                    break;
                }
            }
        }
        // The first moment with the id ends the search, even if the activity was not found in it.
        break;
    }
    return result;
}

// Takes either a plain name or a map. The bare name "outcome" gives nothing, because that purpose
// comes with a category and a verb.
std::optional<FieldAIPurpose> FieldAIButton::purpose(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        if (map.value(u"purpose"_s).toString() == u"outcome"_s)
            return FieldAIPurpose::makeOutcome(map.value(u"category"_s).toString(),
                                               map.value(u"verb"_s).toString());
        return std::nullopt;
    }
    const QString name = value.toString();
    if (name == u"instructions"_s)
        return FieldAIPurpose::instructions;
    if (name == u"activityDescription"_s)
        return FieldAIPurpose::activityDescription;
    if (name == u"objectives"_s)
        return FieldAIPurpose::objectives;
    return std::nullopt;
}

void FieldAIButton::openSheet()
{
    // With no locator the sheet opens with an empty context. The context is fixed from here on:
    // later changes to the scenario do not reach the open sheet.
    const FieldAIContext captured = context(m_locate ? m_locate() : Surroundings{});
    auto *sheet = new FieldAssistantSheet(m_label, m_text, m_purpose, captured, m_services,
                                          m_options, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // A guarded pointer, so it becomes null by itself once closing deletes the sheet.
    m_sheet = sheet;
    // Returns at once instead of waiting for the sheet to close.
    sheet->open();
}

} // namespace lumetra
