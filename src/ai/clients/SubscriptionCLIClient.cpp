/*
 * Runs an agent over an ACPConnection for each call, either to list the models an account offers
 * or to obtain one text answer. A generation follows a fixed order: open the session, check and
 * select the model, set the effort if it is offered, send the prompt, then check how the turn
 * ended. Both entry points keep any exception, close the connection by failing it with
 * CancellationError, then rethrow. The remaining functions locate the executable, build its
 * environment and read the session's JSON, where malformed entries are skipped rather than
 * reported. The override of the system folders is the one piece of mutable state that lasts
 * between calls.
 */
#include "ai/clients/SubscriptionCLIClient.h"

#include "ai/clients/ACPConnection.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra::SubscriptionCLIClient {

namespace {

// Unset means /usr/local/bin and /usr/bin. A set but empty list is different: it removes the
// system folders from the search.
std::optional<QStringList> g_systemDirectories;

// Any value other than antigravity falls to grok, here and in serviceName(), so a new provider
// needs a branch in both.
QString programName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"agy"_s : u"grok"_s;
}

// Plain functions: GCC 12 rejects braced lists of string literals in coroutine bodies.
QCoro::Task<NativeProcessResult> runSignIn(const QString &tool, QPointer<CancelToken> token)
{
    // The provider is fixed to grok because models() comes here for that provider alone. Passing
    // the token on lets a cancellation reach the waiting login process.
    return NativeProcessRun::run(tool, {u"login"_s}, {}, signInTimeout,
                                 environment(NativeProcessRun::systemEnvironment()),
                                 serviceName(AIProvider::grok), std::move(token));
}

QString grokSignInMessage() { return L10n::tr(u"La connexion Grok n’a pas été terminée."_s); }

// Base of the parameters of each request sent by turn(), which builds them after openSession() has
// returned.
JSONObject sessionOnly(const ACPConnection &connection)
{
    return JSONObject{{u"sessionId"_s, connection.sessionID()}};
}

JSONObject configParams(const ACPConnection &connection, const QString &configID,
                        const QString &value)
{
    JSONObject params = sessionOnly(connection);
    params.insert(u"configId"_s, configID);
    params.insert(u"value"_s, value);
    return params;
}

JSONObject modelParams(const ACPConnection &connection, const QString &model)
{
    JSONObject params = sessionOnly(connection);
    params.insert(u"modelId"_s, model);
    return params;
}

JSONObject promptParams(const ACPConnection &connection, const QString &text)
{
    JSONObject params = sessionOnly(connection);
    params.insert(u"prompt"_s, JSONArray{JSONObject{{u"type"_s, u"text"_s}, {u"text"_s, text}}});
    return params;
}

JSONArray configOptionsOf(const JSONObject &object)
{
    const JSONValue *options = object.find(u"configOptions"_s);
    return options && options->array() ? *options->array() : JSONArray{};
}

// Tells a missing or malformed list from an empty one, which configOptionsOf() cannot. turn()
// needs the difference: a reply without a list leaves the session's options in force, while an
// empty list replaces them.
bool hasConfigOptions(const JSONObject &object)
{
    const JSONValue *options = object.find(u"configOptions"_s);
    return options && options->array();
}

// Compares ids exactly, case included. It runs before the selection request, so a saved model that
// the account has lost fails with a clear message instead of an agent error.
void checkModelOffered(const ACPModelSelection &selection, const QString &model)
{
    for (const AIModel &offered : selection.models) {
        if (offered.id == model)
            return;
    }
    throw ScenarioError::invalid(
        L10n::tr(u"Ce modèle n’est plus disponible. Actualisez les modèles dans les réglages."_s));
}

// Accepts a turn only if it stopped with "end_turn" and left visible text. A turn stopped by
// "max_tokens" is refused even with a partial answer, and so is an "end_turn" whose answer is only
// spaces.
void checkTurn(const JSONObject &result, const QString &answer, AIProvider provider)
{
    const JSONValue *stop = result.find(u"stopReason"_s);
    const QString *reason = stop ? stop->string() : nullptr;
    if (!reason || *reason != u"end_turn"_s || answer.trimmed().isEmpty())
        throw ScenarioError::invalid(
            L10n::fmt(u"La réponse de %@ est incomplète. Vérifiez votre quota, puis réessayez."_s,
                      serviceName(provider)));
}

QString setConfigMethod() { return u"session/set_config_option"_s; }
QString setModelMethod() { return u"session/set_model"_s; }
QString promptMethod() { return u"session/prompt"_s; }

// The connection is taken by reference, so it must outlive this coroutine: generate() holds it
// until the turn has finished. The strings are taken by value because they are used after
// suspension points.
QCoro::Task<QString> turn(ACPConnection &connection, AIProvider provider, QString model,
                          AIEffort effort, QString system, QString prompt,
                          QPointer<CancelToken> token)
{
    const JSONObject session = co_await connection.openSession(false, token);
    const ACPModelSelection selection(session);
    checkModelOffered(selection, model);
    // The efforts on offer can depend on the model, so this list is only a starting point,
    // replaced below when the selection reply brings its own.
    JSONArray options = configOptionsOf(session);
    if (selection.configID) {
        const JSONObject selected = co_await connection.request(
            setConfigMethod(), configParams(connection, *selection.configID, model), requestTimeout,
            token);
        if (hasConfigOptions(selected))
            options = configOptionsOf(selected);
    } else {
        // Without a configuration option the models came from the session's "models" object, and
        // selection has its own method. Its reply is not read, so the session's options stay in
        // use.
        co_await connection.request(setModelMethod(), modelParams(connection, model),
                                    requestTimeout, token);
    }
    // The effort is optional: if the agent does not offer the value, no request is sent, and if it
    // refuses the request, the turn still goes ahead.
    if (const std::optional<QString> effortID = reasoningConfig(options, effort.rawValue())) {
        try {
            co_await connection.request(setConfigMethod(),
                                        configParams(connection, *effortID, effort.rawValue()),
                                        requestTimeout, token);
        } catch (const UserError &) {
        } catch (const CancellationError &) {
            // A CancellationError can also arrive without the user having cancelled. Only a
            // cancelled token ends the turn here; otherwise the error counts as a refused effort
            // setting.
            if (token && token->isCancelled())
                throw;
        }
    }
    const JSONObject result = co_await connection.request(
        promptMethod(), promptParams(connection, turnText(system, prompt)), promptTimeout(effort),
        token);
    // The result carries the stop reason while the text is kept by the connection, so both are
    // needed to judge the turn.
    checkTurn(result, connection.answer(), provider);
    co_return connection.answer();
}

} // namespace

// Returns null both when the key is absent and when its value is not a string. The pointer is
// borrowed from the object, so copy the text if it must outlast it.
const QString *textOf(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->string() : nullptr;
}

// Appends in document order and descends into groups. For example, [{value: "a"}, {options:
// [{value: "b"}, {value: "c"}]}] gives a, b, c. Duplicates are kept here; ACPModelSelection
// removes them.
void flatten(const JSONArray &options, QList<AIModel> &models)
{
    for (const JSONValue &entry : options) {
        const JSONObject *object = entry.object();
        if (!object)
            continue;
        // An "options" array makes the entry a group, even if it also has a "value", which is then
        // ignored.
        if (const JSONValue *group = object->find(u"options"_s); group && group->array()) {
            flatten(*group->array(), models);
            continue;
        }
        const QString *value = textOf(*object, u"value"_s);
        if (!value || value->isEmpty())
            continue;
        AIModel model;
        model.id = *value;
        if (const QString *name = textOf(*object, u"name"_s))
            model.name = *name;
        models << model;
    }
}

// The order is a priority, since executable() takes the first match: the user's own folder, the
// system folders, the agents' folders, then PATH.
QStringList executableDirectories()
{
    const QString home = QDir::homePath();
    QStringList directories{home + u"/.local/bin"_s};
    directories << (g_systemDirectories ? *g_systemDirectories
                                        : QStringList{u"/usr/local/bin"_s, u"/usr/bin"_s});
    directories << home + u"/.antigravity/bin"_s << home + u"/.grok/bin"_s;
    directories << qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    QStringList absolute;
    for (const QString &directory : directories) {
        // A relative entry would depend on the current working directory. With PATH
        // "bin:/opt/tools", only /opt/tools is kept.
        if (directory.startsWith(u'/'))
            absolute << directory;
    }
    return absolute;
}

// Searches again on each call, so an agent installed while the application runs is found without a
// restart.
QString executable(AIProvider provider)
{
    const QString name = programName(provider);
    for (const QString &directory : executableDirectories()) {
        const QString candidate = directory + u'/' + name;
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    throw ScenarioError::invalid(
        L10n::fmt(u"Installez %@, puis réessayez."_s, serviceName(provider)));
}

ProcessEnvironment environment(const ProcessEnvironment &base)
{
    ProcessEnvironment child = NativeProcessRun::allowListedEnvironment(base);
    // Added after the filter, so these switches need no place in the allow list.
    child.insert(u"GROK_DISABLE_AUTOUPDATER"_s, u"1"_s);
    child.insert(u"AGY_CLI_DISABLE_AUTO_UPDATE"_s, u"true"_s);
    // Builds ten names, from GROK_CURSOR_SKILLS_ENABLED to GROK_CLAUDE_HOOKS_ENABLED, each set to
    // "0".
    for (const QString &prefix : {u"CURSOR"_s, u"CLAUDE"_s}) {
        for (const QString &feature : {u"SKILLS"_s, u"RULES"_s, u"AGENTS"_s, u"MCPS"_s, u"HOOKS"_s})
            child.insert(u"GROK_"_s + prefix + u'_' + feature + u"_ENABLED"_s, u"0"_s);
    }
    return child;
}

QString serviceName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"Antigravity CLI"_s : u"Grok Build"_s;
}

void setSystemDirectoriesForTesting(std::optional<QStringList> directories)
{
    g_systemDirectories = std::move(directories);
}

// Scales with the effort: a patience of 1 gives 240, a patience of 1.5 gives 360.
double promptTimeout(AIEffort effort) { return 240 * effort.patience(); }

// The first option whose id or category is a known mark decides, and later ones are not tried.
// Given {id: "effort", options: [{value: "low"}, {value: "high"}]}, "high" returns "effort" and
// "max" returns nothing.
std::optional<QString> reasoningConfig(const JSONArray &options, const QString &value)
{
    static const QStringList marks{u"thought_level"_s, u"reasoning_effort"_s, u"effort"_s};
    for (const JSONValue &entry : options) {
        const JSONObject *option = entry.object();
        if (!option)
            continue;
        const QString *id = textOf(*option, u"id"_s);
        const QString *category = textOf(*option, u"category"_s);
        if (!(id && marks.contains(*id)) && !(category && marks.contains(*category)))
            continue;
        // An option recognised by its category alone has no id to put in a set request.
        if (!id)
            return std::nullopt;
        const JSONValue *values = option->find(u"options"_s);
        if (values && values->array()) {
            for (const JSONValue &offered : *values->array()) {
                const JSONObject *object = offered.object();
                const QString *text = object ? textOf(*object, u"value"_s) : nullptr;
                if (text && *text == value)
                    return *id;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Instructions and request share one text because promptParams() sends a single block. Any
// language other than "en" gets the French wording.
QString turnText(const QString &system, const QString &prompt)
{
    if (L10n::language() == u"en"_s)
        return u"Application instructions:\n"_s + system +
               u"\nReply directly in the conversation. Do not use any tool, file, terminal, "
               u"search or subagent.\n\nRequest:\n"_s +
               prompt;
    return u"Consignes de l’application :\n"_s + system +
           u"\nRéponds directement dans la conversation. N’utilise aucun outil, fichier, "
           u"terminal, recherche ou sous-agent.\n\nDemande :\n"_s +
           prompt;
}

QCoro::Task<QList<AIModel>> models(AIProvider provider, bool signIn, QPointer<CancelToken> token)
{
    // The login must succeed before the connection is created. For the other provider, the flag
    // only reaches openSession().
    if (signIn && provider == AIProvider::grok) {
        const NativeProcessResult result = co_await runSignIn(executable(provider), token);
        if (result.status != 0)
            throw ScenarioError::invalid(grokSignInMessage());
    }
    auto connection = std::make_unique<ACPConnection>(provider);
    std::exception_ptr failure;
    QList<AIModel> offered;
    try {
        const JSONObject session = co_await connection->openSession(signIn, token);
        offered = ACPModelSelection(session).models;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and on failure alike, which is why the exception is held until
    // afterwards. The model list has already been copied out.
    connection->fail(std::make_exception_ptr(CancellationError()));
    if (failure)
        std::rethrow_exception(failure);
    co_return offered;
}

QCoro::Task<QString> generate(AIProvider provider, QString model, AIEffort effort, QString system,
                              QString prompt, QPointer<CancelToken> token)
{
    auto connection = std::make_unique<ACPConnection>(provider);
    std::exception_ptr failure;
    QString answer;
    try {
        answer = co_await turn(*connection, provider, model, effort, system, prompt, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // The answer was copied before this point, so closing the connection cannot affect it.
    connection->fail(std::make_exception_ptr(CancellationError()));
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

} // namespace lumetra::SubscriptionCLIClient

namespace lumetra {

// Understands two session shapes: a configuration option whose category or id is "model", or a
// "models" object with "availableModels". The first such option wins.
ACPModelSelection::ACPModelSelection(const JSONObject &session)
{
    const JSONObject *option = nullptr;
    if (const JSONValue *options = session.find(u"configOptions"_s); options && options->array()) {
        for (const JSONValue &entry : *options->array()) {
            const JSONObject *object = entry.object();
            if (!object)
                continue;
            const QString *id = SubscriptionCLIClient::textOf(*object, u"id"_s);
            const QString *category = SubscriptionCLIClient::textOf(*object, u"category"_s);
            if ((category && *category == u"model"_s) || (id && *id == u"model"_s)) {
                option = object;
                break;
            }
        }
    }
    const QString *optionID = option ? SubscriptionCLIClient::textOf(*option, u"id"_s) : nullptr;
    const JSONValue *values = option ? option->find(u"options"_s) : nullptr;
    QList<AIModel> found;
    // An option lacking an id or a list of values falls back to the second shape. One with an
    // empty list does not, and ends in the exception below.
    if (optionID && values && values->array()) {
        SubscriptionCLIClient::flatten(*values->array(), found);
        // Its presence later tells turn() which request selects the model.
        configID = *optionID;
    } else {
        const JSONValue *list = session.find(u"models"_s);
        const JSONObject *modelsObject = list ? list->object() : nullptr;
        const JSONValue *available =
            modelsObject ? modelsObject->find(u"availableModels"_s) : nullptr;
        if (available && available->array()) {
            for (const JSONValue &entry : *available->array()) {
                const JSONObject *object = entry.object();
                const QString *id =
                    object ? SubscriptionCLIClient::textOf(*object, u"modelId"_s) : nullptr;
                if (!id || id->isEmpty())
                    continue;
                AIModel model;
                model.id = *id;
                if (const QString *name = SubscriptionCLIClient::textOf(*object, u"name"_s))
                    model.name = *name;
                found << model;
            }
        }
    }
    // Keeps the first entry of each id, in order: a, b, a becomes a, b.
    QSet<QString> seen;
    for (const AIModel &model : found) {
        if (!seen.contains(model.id)) {
            seen.insert(model.id);
            models << model;
        }
    }
    if (models.isEmpty())
        throw ScenarioError::invalid(L10n::tr(u"Aucun modèle fourni par le compte. Mettez l’outil "
                                              u"officiel à jour et vérifiez votre abonnement."_s));
}

} // namespace lumetra
