#pragma once

#include "assistant/engine/FieldAIContext.h"
#include "assistant/engine/FieldAIPurpose.h"
#include "assistant/engine/views/FieldAssistantSheet.h"

#include <QPointer>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <optional>

namespace lumetra {

// The field assistant's button in the expanded editor of a field: each tap captures the field's
// context and opens a new FieldAssistantSheet over the editor's working text.
class FieldAIButton : public QPushButton
{
    Q_OBJECT
public:
    // The field's surroundings at the tap: the scenario, and the ids of the moment and activity
    // around the field (either may be absent).
    struct Surroundings
    {
        std::optional<Scenario> scenario;
        std::optional<QString> momentID;
        std::optional<QString> activityID;
    };
    using Locate = std::function<Surroundings()>;

    FieldAIButton(const QString &label, FieldText text, const FieldAIPurpose &purpose,
                  Locate locate, FieldAssistantServices services,
                  FieldAssistantSheet::Options options = {}, QWidget *parent = nullptr);

    // The moment by id in the scenario, and the activity by id only inside that moment.
    static FieldAIContext context(const Surroundings &surroundings);
    // The purpose a field hands its editor: "instructions", "activityDescription", "objectives",
    // or {"purpose": "outcome", "category", "verb"}; none for anything else.
    static std::optional<FieldAIPurpose> purpose(const QVariant &value);

    // The open sheet, null when none.
    FieldAssistantSheet *sheet() const { return m_sheet; }

private:
    void openSheet();

    QString m_label;
    FieldText m_text;
    FieldAIPurpose m_purpose;
    Locate m_locate;
    FieldAssistantServices m_services;
    FieldAssistantSheet::Options m_options;
    QPointer<FieldAssistantSheet> m_sheet;
};

} // namespace lumetra
