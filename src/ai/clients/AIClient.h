#pragma once

#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AIModel.h"
#include "model/JSONValue.h"
#include "platform/HttpTransfer.h"
#include "platform/NetworkSession.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumetra {

// The clients of the account providers (ChatGPT, Claude Code, the command-line agents), which
// live above this folder and register themselves here at start-up.
struct AIAccountClients
{
    std::function<QCoro::Task<QString>(AIConfiguration configuration, QString system, QString user,
                                       QString key, NetworkSession session)>
        generate;
    std::function<QCoro::Task<QList<AIModel>>(AIConfiguration configuration, QString key,
                                              NetworkSession session)>
        models;
    // True when an account of that provider is signed in (Claude Code).
    std::function<QCoro::Task<bool>(AIConfiguration configuration)> hasAccount;
};

// Text generation, model listing and connection check over every provider. Every failure is
// a finished user message (ScenarioError) or CancellationError.
namespace AIClient {

inline constexpr qint64 kBodyLimit = 20'000'000;
inline constexpr int kAnthropicMaxTokens = 16000;
inline constexpr int kLocalMaxTokens = 12000;
inline constexpr int kRunawayBlankRun = 400;

void setAccountClients(AIAccountClients clients);

QCoro::Task<QString> generate(QString system, QString user, AIConfiguration configuration,
                              QString key, NetworkSession session);
QCoro::Task<QList<AIModel>> models(AIConfiguration configuration, QString key,
                                   NetworkSession session);
QCoro::Task<void> checkConnection(AIConfiguration configuration, QString key,
                                  NetworkSession session);

// The requests as they go out; their builders throw the configuration's errors.
HttpRequest chatRequest(const QString &system, const QString &user,
                        const AIConfiguration &configuration, const QString &key);
HttpRequest modelsRequest(const AIConfiguration &configuration, const QString &key);
HttpRequest probeRequest(const AIConfiguration &configuration, const QString &key);

// The streamed reading of the local servers (server-sent events or one JSON per line).
QCoro::Task<QString> stream(HttpRequest request, AIConfiguration configuration,
                            NetworkSession session);
// One bounded request whose answer must be a JSON object.
QCoro::Task<JSONObject> perform(HttpRequest request, AIConfiguration configuration,
                                NetworkSession session);
void check(const HttpHead &head);
// A body that is not a model's reply at all (a web page, bytes that are not JSON): says so,
// instead of the parser's detail.
[[noreturn]] void throwNotAModelReply(const QString &service);
// The message of a connection failure; other failures are rethrown unchanged.
[[noreturn]] void throwTransportError(const TransportError &error,
                                      const AIConfiguration &configuration);
std::optional<QString> content(const JSONObject &json, const AIConfiguration &configuration);
// Drops a leading reasoning block.
QString withoutReasoning(const QString &text);
// The UTF-8 size of the text, counted without encoding it.
qint64 utf8Length(const QString &text);

} // namespace AIClient

} // namespace lumetra
