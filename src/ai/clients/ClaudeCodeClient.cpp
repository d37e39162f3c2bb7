/*
 * Finds the Claude Code tool on disk and runs it as a child process to check the account, sign in,
 * probe for the effort option and generate text. Every run goes through NativeProcessRun, and the
 * JSON on its standard output is turned into an account or an answer. A generation first confirms
 * the account, then learns whether the tool knows the effort option, then writes the system text
 * to a private file and sends the prompt on standard input. The effort answers are kept per tool
 * path in a process-wide table without a lock, so callers must stay on one thread.
 */
#include "ai/clients/ClaudeCodeClient.h"

#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace lumetra::ClaudeCodeClient {

namespace {

std::optional<QStringList> g_systemDirectories;
QHash<QString, bool> g_effortSupport;

// The prefix of `npm install -g` when the user moved it into their home (~/.npmrc).
std::optional<QString> npmPrefix()
{
    // A missing or unreadable file just means there is no npm candidate; it is not an error.
    QFile file(QDir::home().filePath(u".npmrc"_s));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> prefix;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (!line.startsWith(u"prefix"_s))
            continue;
        // The name before the equals sign must be exactly "prefix" once trimmed, so "prefix-x =
        // /a" passes the first test but is skipped here.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != u"prefix"_s)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        if (value.startsWith(u"~/"_s))
            value = QDir::home().filePath(value.mid(2));
        // Relative values are ignored, and a later valid line replaces an earlier one. With a home
        // of /home/u, "prefix=~/npm" gives /home/u/npm and so the candidate
        // /home/u/npm/bin/claude.
        if (QDir::isAbsolutePath(value))
            prefix = value;
    }
    return prefix;
}

QString message(const QString &french) { return L10n::tr(french); }

// Plain functions: GCC 12 rejects braced lists of string literals in coroutine bodies.
QCoro::Task<NativeProcessResult> runTool(const QString &tool, QStringList arguments,
                                         QByteArray input, double timeout,
                                         QPointer<CancelToken> token)
{
    // The nullopt environment makes the run build its own from environment() below, so the child
    // gets the allow-listed variables and not the full set of the application.
    return NativeProcessRun::run(tool, std::move(arguments), std::move(input), timeout,
                                 std::nullopt, u"Claude Code"_s, std::move(token));
}

QStringList statusArguments() { return {u"auth"_s, u"status"_s}; }
QStringList loginArguments() { return {u"auth"_s, u"login"_s}; }
QStringList helpArguments() { return {u"--help"_s}; }

QString signInNotFinished()
{
    return message(u"La connexion Claude n’a pas été terminée. Réessayez dans les réglages."_s);
}

QString notSignedIn()
{
    return message(u"Connectez votre compte Claude dans les réglages de l’assistant."_s);
}

// Looks for the option in the help text itself, so no version number has to be compared. A failed
// help run counts as no support.
bool mentionsEffort(const NativeProcessResult &result)
{
    return result.status == 0 && QString::fromUtf8(result.output).contains(u"--effort"_s);
}

QString writeSystemFile(const PrivateWorkDirectory &directory, const QString &system)
{
    return directory.writeFile(u"system"_s, system.toUtf8());
}

std::optional<QString> stringMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    const QString *text = value ? value->string() : nullptr;
    return text ? std::optional<QString>(*text) : std::nullopt;
}

std::optional<bool> boolMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->boolean() : std::nullopt;
}

// Malformed JSON and JSON whose top level is not an object both become nullopt, which leaves each
// caller to choose its own message.
std::optional<JSONObject> parseObject(const QByteArray &bytes)
{
    try {
        const JSONValue value = JSONValue::parse(bytes);
        if (const JSONObject *object = value.object())
            return *object;
    } catch (const UserError &) {
    }
    return std::nullopt;
}

} // namespace

QStringList executableCandidates()
{
    const QDir home = QDir::home();
    QStringList candidates{home.filePath(u".local/bin/claude"_s)};
    const QStringList system = g_systemDirectories
                                   ? *g_systemDirectories
                                   : QStringList{u"/usr/local/bin"_s, u"/usr/bin"_s};
    for (const QString &directory : system)
        candidates << QDir(directory).filePath(u"claude"_s);
    candidates << home.filePath(u".claude/local/claude"_s);
    if (const std::optional<QString> prefix = npmPrefix())
        candidates << QDir(*prefix).filePath(u"bin/claude"_s);
    return candidates;
}

QString executable()
{
    for (const QString &candidate : executableCandidates()) {
        // QFileInfo follows symbolic links, so a link to an executable file is accepted, and the
        // link's own path is what gets returned.
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    throw ScenarioError::invalid(
        message(u"Installez Claude Code pour connecter votre compte Claude, puis réessayez."_s));
}

ProcessEnvironment environment(const ProcessEnvironment &base)
{
    ProcessEnvironment child = NativeProcessRun::allowListedEnvironment(base);
    child.insert(u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s);
    return child;
}

// Separates three outcomes: an account, nullopt for "not signed in", and an exception when the
// tool gives no usable answer or is signed in by another method.
std::optional<ClaudeCodeAccount> account(const NativeProcessResult &status)
{
    const std::optional<JSONObject> parsed = parseObject(status.output);
    // Parsed before the exit status is looked at: a non-zero exit with a JSON object means signed
    // out, while output that is not a JSON object throws whatever the status was.
    if (!parsed)
        throw ScenarioError::invalid(message(u"Claude Code n’a pas renvoyé son état de connexion. "
                                             u"Mettez-le à jour, puis réessayez."_s));
    const JSONObject &object = *parsed;
    if (status.status != 0)
        return std::nullopt;
    // A missing or non-boolean member differs from true as well, so it is treated as signed out.
    if (boolMember(object, u"loggedIn"_s) != std::optional<bool>(true))
        return std::nullopt;
    const QString authMethod = stringMember(object, u"authMethod"_s).value_or(QString());
    // Just these two methods count as a Claude account. Any other value, or none, throws, so
    // generate() stops before it sends a prompt. The email stays empty when the tool does not
    // report one.
    if (authMethod == u"claude.ai"_s || authMethod == u"oauth_token"_s) {
        ClaudeCodeAccount account;
        account.email = stringMember(object, u"email"_s);
        return account;
    }
    throw ScenarioError::invalid(message(u"Claude Code utilise une clé API ou un fournisseur "
                                         u"externe. Connectez votre compte Claude pour utiliser "
                                         u"cette option."_s));
}

QCoro::Task<std::optional<ClaudeCodeAccount>> account(QPointer<CancelToken> token)
{
    const QString tool = executable();
    const NativeProcessResult result =
        co_await runTool(tool, statusArguments(), {}, statusTimeout, token);
    co_return account(result);
}

QCoro::Task<ClaudeCodeAccount> signIn(QPointer<CancelToken> token)
{
    const QString tool = executable();
    const NativeProcessResult result =
        co_await runTool(tool, loginArguments(), {}, signInTimeout, token);
    const QString notFinished = signInNotFinished();
    if (result.status != 0)
        throw ScenarioError::invalid(notFinished);
    // A zero exit from the login command is not taken as proof; the account is queried again, and
    // its absence gives the same message as a failed login.
    const std::optional<ClaudeCodeAccount> signedIn = co_await account(token);
    if (!signedIn)
        throw ScenarioError::invalid(notFinished);
    co_return *signedIn;
}

QCoro::Task<bool> supportsEffort(QString tool, QPointer<CancelToken> token)
{
    // The found value is copied out before anything is awaited, so no iterator into the table is
    // held while other code may insert.
    if (const auto found = g_effortSupport.constFind(tool); found != g_effortSupport.cend())
        co_return *found;
    bool supported = false;
    // Failures to get an answer are absorbed here because effort is optional: generate() then
    // leaves the flag out and carries on. If the token was cancelled, the next run checks it again
    // before it starts its process.
    try {
        const NativeProcessResult result =
            co_await runTool(tool, helpArguments(), {}, helpTimeout, token);
        supported = mentionsEffort(result);
    } catch (const UserError &) {
        supported = false;
    } catch (const CancellationError &) {
        supported = false;
    }
    g_effortSupport.insert(tool, supported);
    co_return supported;
}

QStringList generationArguments(const QString &model, const QString &systemFile,
                                const std::optional<QString> &effort)
{
    // An option and its value are separate neighbouring items, so they must be added, moved or
    // removed as a pair. Hooks, MCP servers and session persistence are switched off and the run
    // is held to one turn, since one text answer is all that is wanted.
    QStringList arguments{u"--safe-mode"_s,
                          u"--setting-sources"_s,
                          QString(),
                          u"--settings"_s,
                          u"{\"disableAllHooks\":true}"_s,
                          u"--strict-mcp-config"_s,
                          u"--mcp-config"_s,
                          u"{\"mcpServers\":{}}"_s,
                          u"--tools"_s,
                          QString(),
                          u"--disallowedTools"_s,
                          u"mcp__*"_s,
                          u"--no-session-persistence"_s,
                          u"--max-turns"_s,
                          u"1"_s,
                          u"--print"_s,
                          u"--output-format"_s,
                          u"json"_s,
                          u"--model"_s,
                          model,
                          u"--system-prompt-file"_s,
                          systemFile};
    if (effort)
        arguments << u"--effort"_s << *effort;
    return arguments;
}

// In seconds. A patience of 1 gives 180 and a patience of 2 would give 360. The limit grows with
// the requested effort even when the flag itself is left out.
double generationTimeout(AIEffort effort) { return 180 * effort.patience(); }

QCoro::Task<QString> generate(QString model, AIEffort effort, QString system, QString prompt,
                              QPointer<CancelToken> token)
{
    const std::optional<ClaudeCodeAccount> signedIn = co_await account(token);
    if (!signedIn)
        throw ScenarioError::invalid(notSignedIn());
    const QString tool = executable();
    const bool withEffort = co_await supportsEffort(tool, token);
    // Must live until the run has ended: its destructor deletes the system file that the child is
    // told to read. As a local of the coroutine it survives the co_await below and is removed on
    // failure too.
    const PrivateWorkDirectory directory;
    const QString systemFile = writeSystemFile(directory, system);
    const QStringList arguments = generationArguments(
        model, systemFile, withEffort ? std::optional<QString>(effort.rawValue()) : std::nullopt);
    const NativeProcessResult result =
        co_await runTool(tool, arguments, prompt.toUtf8(), generationTimeout(effort), token);
    co_return response(result);
}

// Accepts an answer only when every sign of success agrees. The failures share one message, so the
// user sees the same advice whichever check fails.
QString response(const NativeProcessResult &result)
{
    const QString failed = message(u"Claude Code n’a pas pu préparer la proposition. Vérifiez "
                                   u"votre connexion et votre quota, ou mettez Claude Code à "
                                   u"jour."_s);
    if (result.status != 0)
        throw ScenarioError::invalid(failed);
    const std::optional<JSONObject> parsed = parseObject(result.output);
    if (!parsed)
        throw ScenarioError::invalid(failed);
    const JSONObject &object = *parsed;
    // Comparing with an optional false also rejects a reply where the member is missing or is not
    // a boolean; silence is not read as success.
    if (boolMember(object, u"is_error"_s) != std::optional<bool>(false))
        throw ScenarioError::invalid(failed);
    if (stringMember(object, u"subtype"_s) != std::optional<QString>(u"success"_s))
        throw ScenarioError::invalid(failed);
    const std::optional<QString> text = stringMember(object, u"result"_s);
    if (!text || text->isEmpty())
        throw ScenarioError::invalid(failed);
    return *text;
}

// Passing nullopt brings back the two fixed folders; an empty list leaves just the home and npm
// candidates.
void setSystemDirectoriesForTesting(std::optional<QStringList> directories)
{
    g_systemDirectories = std::move(directories);
}

void resetEffortSupportForTesting() { g_effortSupport.clear(); }

} // namespace lumetra::ClaudeCodeClient
