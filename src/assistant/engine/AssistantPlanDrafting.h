#pragma once

#include "assistant/engine/AssistantProgress.h"
#include "assistant/engine/AssistantTurn.h"
#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace lumetra {

class CancelToken;

namespace AssistantConversation {

// One model request: system text and user text to the raw reply. `cancel` fires when the
// request is no longer wanted; the request and any child process stop at once.
using Generate =
    std::function<QCoro::Task<QString>(QString system, QString user, CancelToken *cancel)>;
using Progress = std::function<void(const AssistantProgress &progress)>;

// Most moments one plan may ask to draft; kept moments do not count.
inline constexpr qsizetype maxDraftedMoments = 30;
// Largest planned duration of a moment, in minutes.
inline constexpr double maxMomentMinutes = 100'000;
// Characters of a rejected reply shown to the model with its second attempt.
inline constexpr qsizetype previousAttemptCharacters = 2000;

struct Drafted
{
    // The plan with each moment to draft replaced, at its place, by its written form.
    JSONObject scenario;
    qint64 requests = 0;
};

// Has the moments of a plan written by separate model requests, at most `limit` at a time,
// each checked and retried once. The first failure cancels the other moments' requests at once
// and is thrown: ScenarioError for a refusal of the plan, generate's own errors unchanged, or
// CancellationError once `cancel` fires. Main thread.
QCoro::Task<Drafted> drafted(JSONObject plan, Scenario working, Scenario reference,
                             QList<AssistantTurn> history, QString profile, int limit,
                             Progress progress, Generate generate, CancelToken *cancel);

} // namespace AssistantConversation
} // namespace lumetra
