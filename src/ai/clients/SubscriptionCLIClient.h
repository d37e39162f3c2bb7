#pragma once

#include "ai/clients/AIModel.h"
#include "ai/clients/AIProvider.h"
#include "ai/clients/NativeProcessRun.h"
#include "model/JSONValue.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

class CancelToken;

// The models a session offers, and the configuration option that selects one when they came
// from such an option.
struct ACPModelSelection
{
    QList<AIModel> models;
    std::optional<QString> configID;

    // Throws ScenarioError when the session offers no model.
    explicit ACPModelSelection(const JSONObject &session);
};

// Launch settings of the subscription agents that speak the Agent Client Protocol.
namespace SubscriptionCLIClient {

// "agy" or "grok", looked for in the fixed folders, then in the application's PATH.
QStringList executableDirectories();
// Throws ScenarioError when the agent is not installed.
QString executable(AIProvider provider);
// Only allow-listed variables of the application's environment, plus the agents' switches.
ProcessEnvironment environment(const ProcessEnvironment &base);
QString serviceName(AIProvider provider);

inline constexpr double requestTimeout = 30;
inline constexpr double signInTimeout = 600;
double promptTimeout(AIEffort effort);

// Each call owns a fresh agent process and session, closed whatever the outcome.
QCoro::Task<QList<AIModel>> models(AIProvider provider, bool signIn,
                                   QPointer<CancelToken> token = {});
QCoro::Task<QString> generate(AIProvider provider, QString model, AIEffort effort, QString system,
                              QString prompt, QPointer<CancelToken> token = {});
// The id of the effort option when it offers the value.
std::optional<QString> reasoningConfig(const JSONArray &options, const QString &value);
// The single text block of a turn, in the interface language.
QString turnText(const QString &system, const QString &prompt);

// Readers shared with ACPModelSelection.
const QString *textOf(const JSONObject &object, const QString &key);
void flatten(const JSONArray &options, QList<AIModel> &models);

// Tests point the fixed system folders (/usr/local/bin, /usr/bin) elsewhere.
void setSystemDirectoriesForTesting(std::optional<QStringList> directories);

} // namespace SubscriptionCLIClient

} // namespace lumetra
