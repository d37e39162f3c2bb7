#pragma once

#include "ai/accounts/ChatGPTEventStream.h"
#include "ai/clients/AIModel.h"
#include "ai/clients/AIProvider.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumetra {

struct HttpHead;

// The OpenAI API with the bearer token of a signed-in ChatGPT account: the models the account
// may use, and one streamed Responses answer per call.
namespace ChatGPTAPI {

inline constexpr qint64 maxBytes = 20'000'000;
inline constexpr qsizetype maxErrorBytes = 16384;
inline constexpr int baseTimeoutSeconds = 180;

QCoro::Task<QList<AIModel>> models(QString token, NetworkSession session);
// A model that refuses a reasoning effort (HTTP 400) is retried once without one and then
// called without it for the rest of the process.
QCoro::Task<QString> response(QString model, AIEffort effort, QString system, QString prompt,
                              QString token, NetworkSession session);

// A whole 2xx body that was not declared as an event stream.
ChatGPTEventStream nonStreamingResult(const QByteArray &body, int status);
// Models remembered as refusing a reasoning effort (tests start from a clean set).
bool refusesReasoning(const QString &model);
void forgetRefusedReasoning();

} // namespace ChatGPTAPI

} // namespace lumetra
