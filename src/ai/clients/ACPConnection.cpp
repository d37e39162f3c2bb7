/*
 * Starts an agent as a child process and exchanges one JSON message a line with it. A request is
 * filed in m_pending under a fresh number, written to the child, and suspended until resolve()
 * moves its entry to m_done and emits the shared signal. Output goes through the framing to
 * receiveMessage(), which answers the agent's own requests, gathers answer text or settles a
 * waiting request. Failures of the connection meet in fail(), which closes it first and then
 * settles what is still waiting. openSession() has to finish before answer text is gathered,
 * because it stores the session id that updates are matched against.
 */
#include "ai/clients/ACPConnection.h"

#include "ai/clients/AIClient.h"
#include "ai/clients/SubscriptionCLIClient.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"

#include <QProcessEnvironment>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Capped because QTimer takes an int here and converting a larger double to int is undefined. With
// a time scale of 1, 30 seconds gives 30000.
int scaledMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0 * NativeProcessRun::timeScale();
    return ms > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
}

// Reads a JSON number, held as a double, as a whole number. A missing value, a non-number, a
// fraction such as 1.5 or NaN gives nothing. The 9.0e15 bound stays just under 2^53, up to which a
// double holds whole numbers exactly.
std::optional<qint64> integer(const JSONValue *value)
{
    const std::optional<double> number = value ? value->number() : std::nullopt;
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > 9.0e15)
        return std::nullopt;
    return qint64(*number);
}

const QString *stringMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->string() : nullptr;
}

const JSONObject *objectMember(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->object() : nullptr;
}

ScenarioError invalidResponse()
{
    return ScenarioError::invalid(L10n::tr(u"Réponse ACP invalide."_s));
}

// A negative pid addresses the whole process group, which the child made for itself at launch. If
// that fails, the signal goes to the single process. The guard on zero matters: kill with pid 0
// would signal this application's own group, and QProcess reports 0 when nothing runs.
void signalGroup(qint64 pid, int signal)
{
    if (pid <= 0)
        return;
    if (::kill(-pid_t(pid), signal) != 0)
        ::kill(pid_t(pid), signal);
}

QStringList defaultArguments(AIProvider provider)
{
    if (provider == AIProvider::antigravity)
        return {u"acp"_s, u"--sandbox"_s, u"--disable-telemetry"_s};
    return {u"agent"_s, u"stdio"_s};
}

JSONObject initializeParams()
{
    return JSONObject{
        {u"protocolVersion"_s, 1},
        {u"clientInfo"_s, JSONObject{{u"name"_s, u"lumetra"_s},
                                     {u"title"_s, u"Lumetra"_s},
                                     {u"version"_s, u"1.0"_s}}},
        {u"clientCapabilities"_s,
         JSONObject{{u"fs"_s, JSONObject{{u"readTextFile"_s, false}, {u"writeTextFile"_s, false}}},
                    {u"terminal"_s, false}}},
    };
}

QString expectedMethod(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"oauth-personal"_s : u"cached_token"_s;
}

JSONObject authenticateParams(const QString &method, bool signIn)
{
    return JSONObject{{u"methodId"_s, method}, {u"_meta"_s, JSONObject{{u"headless"_s, !signIn}}}};
}

JSONObject sessionParams(const QString &directory)
{
    return JSONObject{{u"cwd"_s, directory}, {u"mcpServers"_s, JSONArray{}}};
}

QString initializeMethod() { return u"initialize"_s; }
QString authenticateMethod() { return u"authenticate"_s; }
QString sessionNewMethod() { return u"session/new"_s; }

// A version that is missing, fractional or not a number gives nothing from integer() and so fails
// the same way as a wrong one.
void checkProtocolVersion(const JSONObject &result, const QString &service)
{
    if (integer(result.find(u"protocolVersion"_s)) != std::optional<qint64>(1))
        throw ScenarioError::invalid(
            L10n::fmt(u"Version ACP incompatible. Mettez %@ à jour."_s, service));
}

// Returns at the first matching entry. A missing or non-array list, and entries without a text id,
// are passed over and end in the same error as a list without the expected method.
void checkAuthMethod(const JSONObject &result, const QString &expected, const QString &service)
{
    const JSONValue *methods = result.find(u"authMethods"_s);
    if (methods && methods->array()) {
        for (const JSONValue &method : *methods->array()) {
            const JSONObject *object = method.object();
            const QString *id = object ? stringMember(*object, u"id"_s) : nullptr;
            if (id && *id == expected)
                return;
        }
    }
    throw ScenarioError::invalid(
        L10n::fmt(u"%@ ne propose pas la connexion par compte attendue. Mettez-le à jour et "
                  u"connectez-vous dans son interface officielle."_s,
                  service));
}

QString sessionIdOf(const JSONObject &result, const QString &service)
{
    const QString *id = stringMember(result, u"sessionId"_s);
    if (!id || id->isEmpty())
        throw ScenarioError::invalid(L10n::fmt(u"%@ n’a pas ouvert de conversation."_s, service));
    return *id;
}

// Turns the bytes stored by resolve() back into an object, inside the coroutine that asked for
// them. Valid JSON that is not an object is refused.
JSONObject decodeResult(const QByteArray &bytes)
{
    const JSONValue value = JSONValue::parse(bytes);
    if (const JSONObject *object = value.object())
        return *object;
    throw invalidResponse();
}

} // namespace

ACPRemoteError::ACPRemoteError(qint64 code, const QString &service)
    : UserError(code == -32000
                    ? L10n::fmt(u"Connectez votre compte dans les réglages de l’assistant (%@)."_s,
                                service)
                    : L10n::fmt(u"%@ a refusé la demande (code %lld). Vérifiez votre connexion, "
                                u"votre quota et la version de l’outil."_s,
                                service, (long long)code))
    , m_code(code)
    , m_service(service)
{
}

ACPConnection::ACPConnection(AIProvider provider, std::optional<QString> executable,
                             std::optional<QStringList> arguments, QObject *parent)
    : QObject(parent)
    , m_provider(provider)
    , m_service(SubscriptionCLIClient::serviceName(provider))
{
    // Created before the process is configured, since the child starts in this directory. The path
    // is also kept as a string because the directory object is released when the process ends.
    m_directory = std::make_unique<PrivateWorkDirectory>(u"Lumetra-ACP-"_s);
    m_directoryPath = m_directory->path();
    const QString program = executable ? *executable : SubscriptionCLIClient::executable(provider);

    m_process.setProgram(program);
    m_process.setArguments(arguments ? *arguments : defaultArguments(provider));
    m_process.setWorkingDirectory(m_directoryPath);
    // The child gets the variables that environment() returns in place of the ones this
    // application inherited.
    const ProcessEnvironment childEnvironment =
        SubscriptionCLIClient::environment(NativeProcessRun::systemEnvironment());
    QProcessEnvironment env;
    for (auto it = childEnvironment.cbegin(); it != childEnvironment.cend(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    // Nothing here reads the error output; left as a pipe, it would pile up in QProcess's buffer
    // for as long as the agent runs.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Own process group, so a stop reaches the agent's helpers too.
    m_process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
    });

    // Second stage of a stop: shutdown() sends SIGTERM and starts this timer, and a child still
    // running when it fires gets SIGKILL.
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(scaledMilliseconds(killGraceMilliseconds / 1000.0));
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (m_process.state() != QProcess::NotRunning)
            signalGroup(m_process.processId(), SIGKILL);
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            [this] { receive(m_process.readAllStandardOutput()); });
    // A write to an agent that closed its input fails here instead of raising SIGPIPE.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::WriteError)
            fail(std::make_exception_ptr(ScenarioError::invalid(L10n::fmt(
                u"%@ s’est arrêté. Vérifiez son installation et votre connexion."_s, m_service))));
    });
    connect(&m_process, &QProcess::finished, this, [this] {
        // Output that arrived with the exit is read before ended() runs, so a last reply can still
        // settle its request instead of being reported as a stopped agent.
        receive(m_process.readAllStandardOutput());
        m_directory.reset();
        ended();
    });

    m_process.start();
    // Blocks until the program runs or the launch fails, so a caller that gets an object can send
    // at once.
    if (!m_process.waitForStarted()) {
        m_directory.reset();
        throw ScenarioError::invalid(
            L10n::fmt(u"Impossible de lancer %@. Vérifiez son installation."_s, m_service));
    }
}

ACPConnection::~ACPConnection()
{
    // Closed and disconnected before the kill, because waitForFinished can emit finished, whose
    // handler would otherwise work on an object being destroyed. There is no grace period here:
    // the group gets SIGKILL, and the wait of at most 5 seconds lets the child be reaped.
    m_closed = true;
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        signalGroup(m_process.processId(), SIGKILL);
        m_process.waitForFinished(5000);
    }
}

// Feeds a chunk to the framing and handles the complete lines in it; an unfinished tail stays
// there for the next chunk. Exceptions end in fail(), since this runs from signal handlers and
// must not throw into the event loop.
void ACPConnection::receive(const QByteArray &bytes)
{
    if (m_closed || bytes.isEmpty())
        return;
    m_framing.append(bytes);
    try {
        // Tested again on each turn because handling a message can close the connection, and the
        // lines behind it are then left unread.
        while (!m_closed) {
            const std::optional<QByteArrayView> line = m_framing.takeLine();
            if (!line)
                break;
            if (line->isEmpty())
                continue;
            JSONValue value;
            try {
                value = JSONValue::parse(*line);
            } catch (const JSONSyntaxError &) {
                AIClient::throwNotAModelReply(m_service);
            }
            const JSONObject *object = value.object();
            if (!object)
                throw invalidResponse();
            receiveMessage(*object);
        }
    } catch (...) {
        fail(std::current_exception());
    }
}

void ACPConnection::failTooLarge()
{
    fail(std::make_exception_ptr(
        ScenarioError::invalid(L10n::tr(u"La réponse du service est trop volumineuse."_s))));
}

// Tells three kinds of message apart. A method with an id is a request from the agent and has to
// be answered; a method without an id is a notification; anything else is taken as the reply to
// one of our requests.
void ACPConnection::receiveMessage(const JSONObject &message)
{
    if (const QString *method = stringMember(message, u"method"_s)) {
        if (const JSONValue *id = message.find(u"id"_s)) {
            if (*method == u"session/request_permission"_s) {
                send(JSONObject{
                    {u"jsonrpc"_s, u"2.0"_s},
                    {u"id"_s, *id},
                    {u"result"_s,
                     JSONObject{{u"outcome"_s, JSONObject{{u"outcome"_s, u"cancelled"_s}}}}}});
            } else {
                // An answer is sent even for requests this client does not serve, so the agent
                // does not wait for a reply that would not come.
                send(JSONObject{{u"jsonrpc"_s, u"2.0"_s},
                                {u"id"_s, *id},
                                {u"error"_s, JSONObject{{u"code"_s, -32601},
                                                        {u"message"_s,
                                                         u"Client capability not supported"_s}}}});
            }
            return;
        }
        if (*method != u"session/update"_s)
            return;
        const JSONObject *params = objectMember(message, u"params"_s);
        const QString *session = params ? stringMember(*params, u"sessionId"_s) : nullptr;
        // Updates for a session other than the one openSession() stored are dropped.
        if (!session || *session != m_sessionID)
            return;
        const JSONObject *update = objectMember(*params, u"update"_s);
        const QString *kind = update ? stringMember(*update, u"sessionUpdate"_s) : nullptr;
        if (!kind || *kind != u"agent_message_chunk"_s)
            return;
        const JSONObject *content = objectMember(*update, u"content"_s);
        const QString *type = content ? stringMember(*content, u"type"_s) : nullptr;
        if (!type || *type != u"text"_s)
            return;
        if (const QString *text = stringMember(*content, u"text"_s)) {
            // Measured before appending, so the gathered answer stays within the limit. Going past
            // it ends the whole connection, not just the current request.
            if (m_answer.size() + text->size() > maximumMessageBytes) {
                failTooLarge();
                return;
            }
            m_answer += *text;
        }
        return;
    }
    const std::optional<qint64> id = integer(message.find(u"id"_s));
    // A reply to an unknown number, or to a request already settled, is ignored.
    if (!id || !m_pending.count(*id))
        return;
    // An error takes precedence if a reply carries both members. Without a usable code it is
    // reported as -32603.
    if (const JSONObject *error = objectMember(message, u"error"_s)) {
        const qint64 code = integer(error->find(u"code"_s)).value_or(-32603);
        resolve(*id, std::nullopt, std::make_exception_ptr(ACPRemoteError(code, m_service)));
    } else if (const JSONObject *result = objectMember(message, u"result"_s)) {
        try {
            resolve(*id, JSONValue(*result).toJson(JSONWriteOptions{false}), nullptr);
        } catch (...) {
            // A failure while writing the result out again is handed to this request alone and
            // leaves the connection open.
            resolve(*id, std::nullopt, std::current_exception());
        }
    } else {
        resolve(*id, std::nullopt, std::make_exception_ptr(invalidResponse()));
    }
}

// Throws instead of calling fail() itself. Both callers turn that into a failed connection:
// request() through its own handler, receiveMessage() through the one in receive().
void ACPConnection::send(const JSONObject &message)
{
    QByteArray line = JSONValue(message).toJson(JSONWriteOptions{false});
    line.append('\n');
    // QProcess queues the bytes and writes them as the pipe takes them, in order, without
    // blocking this thread; a write error ends the child's channel and shows up as its end.
    if (m_process.write(line) != line.size())
        throw ScenarioError::invalid(L10n::fmt(
            u"%@ s’est arrêté. Vérifiez son installation et votre connexion."_s, m_service));
}

// Settles a request once: the entry leaves m_pending, so a later call for the same number finds
// nothing and the first outcome stands. Exactly what the waiting coroutine needs is left in
// m_done.
void ACPConnection::resolve(qint64 id, std::optional<QByteArray> result, std::exception_ptr error)
{
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    Pending pending = std::move(found->second);
    m_pending.erase(found);
    if (pending.timer)
        pending.timer->stop();
    pending.timer.reset();
    pending.result = std::move(result);
    pending.error = std::move(error);
    m_done.emplace(id, std::move(pending));
    // Resumed from the event loop, never inside the reading of a chunk.
    QTimer::singleShot(0, this, [this] { emit resolved(); });
}

void ACPConnection::fail(std::exception_ptr error)
{
    // The numbers are copied first because resolve() erases from the map. Closing before settling
    // means that a resumed caller finds the connection closed and cannot send another request on
    // it.
    std::vector<qint64> ids;
    for (const auto &entry : m_pending)
        ids.push_back(entry.first);
    shutdown();
    for (qint64 id : ids)
        resolve(id, std::nullopt, error);
}

void ACPConnection::ended()
{
    fail(std::make_exception_ptr(ScenarioError::invalid(L10n::fmt(
        u"%@ s’est arrêté. Vérifiez son installation et votre connexion."_s, m_service))));
}

// Runs once, guarded by m_closed. The agent is asked to stop with SIGTERM, gets 2 seconds before
// scaling until the kill timer fires, and sees its input close.
void ACPConnection::shutdown()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_process.state() != QProcess::NotRunning) {
        signalGroup(m_process.processId(), SIGTERM);
        m_killTimer.start();
        m_process.closeWriteChannel();
    }
}

// Sends one request and suspends until its outcome is in m_done. A token already cancelled or a
// closed connection gives CancellationError before anything is written.
QCoro::Task<JSONObject> ACPConnection::request(QString method, JSONObject params,
                                               double timeoutSeconds, QPointer<CancelToken> token)
{
    if ((token && token->isCancelled()) || m_closed)
        throw CancellationError();
    const qint64 id = ++m_nextID;
    // Left default-built when there is no token; disconnecting it later then does nothing. With a
    // token, cancelling ends the whole connection, so other waiting requests fail too.
    QMetaObject::Connection cancelled;
    if (token)
        cancelled = connect(token, &CancelToken::cancelled, this,
                            [this] { fail(std::make_exception_ptr(CancellationError())); });
    // Creates the entry before sending, because fail() settles what it finds in the map: a send
    // that fails would otherwise leave this coroutine waiting for good.
    m_pending[id];
    try {
        send(JSONObject{{u"jsonrpc"_s, u"2.0"_s},
                        {u"id"_s, JSONValue(id)},
                        {u"method"_s, method},
                        {u"params"_s, std::move(params)}});
    } catch (...) {
        fail(std::current_exception());
    }
    // Looked up again since a failed send has already moved the entry to m_done, where a timer has
    // no use.
    if (const auto found = m_pending.find(id); found != m_pending.end()) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        connect(timer.get(), &QTimer::timeout, this, [this] {
            fail(std::make_exception_ptr(ScenarioError::invalid(
                L10n::fmt(u"%@ met trop de temps à répondre. Réessayez."_s, m_service))));
        });
        timer->start(scaledMilliseconds(timeoutSeconds));
        found->second.timer = std::move(timer);
    }
    // The signal is shared by the waiting requests, so waking up may concern another one; the loop
    // goes back to sleep until its own number is there. An outcome that is already present skips
    // the wait.
    while (!m_done.count(id))
        co_await qCoro(this, &ACPConnection::resolved);
    QObject::disconnect(cancelled);
    Pending done = std::move(m_done.at(id));
    m_done.erase(id);
    if (done.error)
        std::rethrow_exception(done.error);
    // Covers a cancellation that comes after the reply was filed but before this coroutine
    // resumed. By then fail() no longer finds the entry, and the result would be returned as if
    // nothing had happened.
    if (token && token->isCancelled())
        throw CancellationError();
    co_return decodeResult(*done.result);
}

// The three requests run strictly one after the other, and the checks between them stop an
// incompatible agent before it is asked to authenticate. The steps wait 30 seconds, except an
// interactive sign-in, which gets 600 so that a person has time to complete it.
QCoro::Task<JSONObject> ACPConnection::openSession(bool signIn, QPointer<CancelToken> token)
{
    const JSONObject initialized =
        co_await request(initializeMethod(), initializeParams(), 30, token);
    checkProtocolVersion(initialized, m_service);
    const QString method = expectedMethod(m_provider);
    checkAuthMethod(initialized, method, m_service);
    co_await request(authenticateMethod(), authenticateParams(method, signIn), signIn ? 600 : 30,
                     token);
    const JSONObject session =
        co_await request(sessionNewMethod(), sessionParams(m_directoryPath), 30, token);
    // Updates handled before this assignment do not match the new session and are not gathered.
    m_sessionID = sessionIdOf(session, m_service);
    co_return session;
}

} // namespace lumetra
