#pragma once

#include "ai/clients/AIConfiguration.h"
#include "assistant/engine/AssistantPlanDrafting.h"
#include "assistant/engine/AssistantReply.h"
#include "assistant/engine/AssistantTurn.h"
#include "model/Scenario.h"
#include "platform/NetworkSession.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumetra {

class CancelToken;

namespace AssistantConversation {

// Model replies handled in one turn before the last one: tools run in steps 0 to 5, and step 6
// accepts only an answer that ends the turn.
inline constexpr qint64 maxSteps = 6;
inline constexpr qsizetype maxToolCallsPerReply = 12;
// Characters of an unreadable reply shown back to the model.
inline constexpr qsizetype unreadableCharacters = 1000;

// One turn: the model answers over the reply protocol, with tool calls over a working copy,
// refusals and corrections fed back within the turn, and plans drafted `parallelDrafts` moments
// at a time (a plan is only offered above 1). Throws ScenarioError, generate's own errors
// unchanged, or CancellationError once `cancel` fires. Main thread.
QCoro::Task<AssistantReply> reply(Scenario scenario, QList<AssistantTurn> history, QString profile,
                                  int parallelDrafts, Progress progress, Generate generate,
                                  CancelToken *cancel = nullptr);
// The same turn over the configured provider; `session.cancel` stops it and its requests.
QCoro::Task<AssistantReply> reply(Scenario scenario, QList<AssistantTurn> history, QString profile,
                                  AIConfiguration configuration, QString key,
                                  NetworkSession session, Progress progress);

// Moments drafted at a time: none on local servers and on this computer, 3 for the
// command-line agents, 6 for the HTTP services.
int parallelDrafts(const AIConfiguration &configuration);
// The chat text of a proposal that came without a message.
QString summary(const Scenario &scenario);

} // namespace AssistantConversation
} // namespace lumetra
