#pragma once

#include "assistant/engine/FieldAIAction.h"
#include "assistant/engine/FieldAIContext.h"
#include "assistant/engine/FieldAIPurpose.h"

#include <QString>

namespace lumetra {

// One request of the field assistant: the field, what to do with its text, and its context.
struct FieldAIRequest
{
    // Largest reply read, in UTF-8 bytes.
    static constexpr qsizetype maxReplyBytes = 100'000;

    QString label;
    FieldAIPurpose purpose = FieldAIPurpose::activityDescription;
    FieldAIAction action = FieldAIAction::write;
    // The teacher's free request; may be empty.
    QString instruction;
    // The field's text when the request was made.
    QString original;
    FieldAIContext context;
    QString profile;

    // Writing needs a request; the other actions need a text to work on.
    bool canGenerate() const;
    QString system() const;
    // The context with "field", "current_text" and "request", compact JSON.
    QString user() const;
    // The proposed text of the model's {"text": …} reply, possibly fenced in ```; throws
    // ScenarioError for anything else.
    static QString text(const QString &reply);
};

} // namespace lumetra
