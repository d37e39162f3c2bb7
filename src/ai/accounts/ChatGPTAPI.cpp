/*
 * Sends a prompt to the ChatGPT Responses endpoint with an account's bearer token, and reads the
 * list of models that account may use. response() picks whether to send a reasoning effort and
 * hands each HTTP exchange to attempt(), which builds the request, turns error statuses into
 * OAuthServiceError and reads the body. A declared event stream is decoded as it arrives, while
 * another 2xx body is collected whole and sorted out by nonStreamingResult(). Both paths end in a
 * ChatGPTEventStream, so the answer text comes from the same place. The models that refused an
 * effort are kept in one process-wide set guarded by a mutex.
 */
#include "ai/accounts/ChatGPTAPI.h"

#include "ai/accounts/ChatGPTOAuthClient.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <cctype>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcChatGPT, "lumetra.assistant")

namespace lumetra::ChatGPTAPI {

namespace {

// Guards the set returned by withoutReasoning(). It is held only for a single lookup or change and
// never across a co_await, where a suspended coroutine would keep other callers blocked.
QMutex g_lock;
// The set is built on first use. The caller must already hold g_lock, since the reference gives
// direct access to the shared set.
QSet<QString> &withoutReasoning()
{
    static QSet<QString> set;
    return set;
}

// The path is appended as text, so it must start with a slash. Resolving it as a relative URL
// would instead replace whatever path the resource already has.
QUrl apiURL(const QString &path) { return QUrl(ChatGPTProtocol::apiResource().toString() + path); }

// A session without a cancel token cannot be cancelled here and passes straight through.
void checkCancel(const NetworkSession &session)
{
    if (session.cancel && session.cancel->isCancelled())
        throw CancellationError();
}

// Turns a parse failure into an empty result, so that callers can treat a body that is not JSON as
// one more case. Exceptions other than UserError still go through.
std::optional<JSONValue> parsedOrNothing(const QByteArray &body)
{
    try {
        return JSONValue::parse(body);
    } catch (const UserError &) {
        return std::nullopt;
    }
}

// 1234 ms gives "1.2"; a moment that was never reached gives "-1".
QString seconds(std::optional<qint64> ms)
{
    return ms ? QString::number(double(*ms) / 1000.0, 'f', 1) : u"-1"_s;
}

void logTiming(const QString &model, const std::optional<QString> &effort, const QString &delivery,
               std::optional<qint64> firstByte, std::optional<qint64> firstText, qint64 total,
               const ChatGPTEventStream &stream)
{
    qCInfo(lcChatGPT).noquote()
        << u"ChatGPT %1, effort %2, réponse %3 : premier octet après %4 s, premier texte après "
           u"%5 s, fin après %6 s ; %7 jetons écrits, dont %8 de réflexion"_s.arg(
               model, effort.value_or(u"par défaut"_s), delivery, seconds(firstByte),
               seconds(firstText), seconds(total),
               QString::number(stream.outputTokens().value_or(-1)),
               QString::number(stream.reasoningTokens().value_or(-1)));
}

// Makes one request and returns its answer, with no retry. The parameters are taken by value
// because the coroutine outlives the caller's expressions each time it suspends. An empty effort
// leaves the reasoning member out of the body altogether, which is what response() relies on for
// its second try.
QCoro::Task<QString> attempt(QString model, QString system, QString prompt, QString token,
                             std::optional<QString> effort, double patienceFactor,
                             NetworkSession session)
{
    JSONObject body{
        {u"model"_s, model},
        {u"instructions"_s, system},
        {u"input"_s, JSONArray{JSONObject{{u"role"_s, u"user"_s}, {u"content"_s, prompt}}}},
        {u"store"_s, false},
        {u"stream"_s, true}};
    if (effort)
        body.insert(u"reasoning"_s, JSONObject{{u"effort"_s, *effort}});
    HttpRequest request;
    request.request.setUrl(apiURL(u"/responses"_s));
    request.method = "POST";
    request.request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.request.setRawHeader("Content-Type", "application/json");
    request.request.setRawHeader("Accept", "text/event-stream");
    request.body = JSONValue(body).toJson({false});
    // The patience factor stretches the base time: a factor of 2 gives 180 * 1000 * 2 = 360000 ms.
    // The idle limit is set to the same value, so a long silence while the model thinks does not
    // end the request before the total time is up.
    request.totalTimeout =
        std::chrono::milliseconds(qint64(baseTimeoutSeconds * 1000 * patienceFactor));
    request.idleTimeout = request.totalTimeout;

    QElapsedTimer clock;
    clock.start();
    checkCancel(session);
    BoundedResponse::ChunkedStream opened = co_await BoundedResponse::openStream(request, session);
    // The transfer is owned here, so every exit below ends it.
    std::unique_ptr<HttpTransfer> transfer = std::move(opened.transfer);
    const HttpHead head = opened.response;
    // This test has to come before the range check below, which would otherwise report a status
    // such as 0 as a service error.
    if (head.status < 100)
        throw ScenarioError::invalid(L10n::tr(u"Réponse ChatGPT invalide."_s));
    std::optional<qint64> firstByte;
    std::optional<qint64> firstText;

    if (head.status < 200 || head.status > 299) {
        QByteArray errorBody;
        while (errorBody.size() < maxErrorBytes) {
            std::optional<QByteArray> chunk = co_await transfer->nextChunk();
            if (!chunk)
                break;
            // Only the room left is filled: with 16000 bytes held and a chunk of 1000, 384 are
            // kept and the loop ends at 16384.
            errorBody += chunk->left(maxErrorBytes - errorBody.size());
        }
        std::optional<QString> code;
        // The code is read only from an object of the form error.code holding a string. With
        // another shape, or JSON cut off in the middle, the error carries the HTTP status alone.
        if (std::optional<JSONValue> parsed = parsedOrNothing(errorBody)) {
            const JSONObject *object = parsed->object();
            const JSONValue *error = object ? object->find(u"error"_s) : nullptr;
            const JSONValue *member =
                error && error->object() ? error->object()->find(u"code"_s) : nullptr;
            if (member && member->string())
                code = *member->string();
        }
        throw OAuthServiceError(head.status, code);
    }

    if (head.contentType.toLower().contains("text/event-stream")) {
        // Each chunk goes straight to the event reader, which holds only the event being
        // assembled and the answer: no line is copied out of the body.
        ChatGPTEventStream stream;
        // The loop ends as soon as the reader has seen the completing event, without waiting for
        // the server to close the connection. If the body ends first, finish() tells the reader
        // that nothing more will come.
        while (!stream.completed()) {
            std::optional<QByteArray> chunk = co_await transfer->nextChunk();
            if (!chunk) {
                stream.finish();
                break;
            }
            // Checked after the wait, so that a chunk that arrives once the caller has cancelled
            // is not used.
            checkCancel(session);
            if (!firstByte && !chunk->isEmpty())
                firstByte = clock.elapsed();
            stream.feed(*chunk);
            if (!firstText && !stream.text().isEmpty())
                firstText = clock.elapsed();
        }
        // Ends the transfer before the answer is worked out, since nothing after this point reads
        // from the network.
        transfer.reset();
        checkCancel(session);
        QString answer = stream.result();
        logTiming(model, effort, u"diffusée"_s, firstByte, firstText, clock.elapsed(), stream);
        co_return answer;
    }

    QByteArray whole;
    // Seen in the raw bytes, this text marks the arrival of the first piece of answer. It serves
    // the timing log only and has no effect on the result.
    const QByteArray marker = "output_text.delta";
    while (std::optional<QByteArray> chunk = co_await transfer->nextChunk()) {
        checkCancel(session);
        if (!firstByte && !chunk->isEmpty())
            firstByte = clock.elapsed();
        // Tested before appending, so the buffer never grows past the limit; a body of exactly
        // maxBytes is still accepted.
        if (whole.size() + chunk->size() > maxBytes)
            throw ScenarioError::invalid(L10n::tr(u"La réponse ChatGPT est trop volumineuse."_s));
        // Steps back by the marker's 17 bytes so that a marker split between two chunks is found
        // without searching the whole body again. With 100 bytes already held, the search starts
        // at 83.
        const qsizetype from = std::max<qsizetype>(0, whole.size() - marker.size());
        whole += *chunk;
        if (!firstText && whole.indexOf(marker, from) >= 0)
            firstText = clock.elapsed();
    }
    transfer.reset();
    checkCancel(session);
    const ChatGPTEventStream stream = nonStreamingResult(whole, head.status);
    const QString type =
        head.contentType.isEmpty() ? u"sans type"_s : QString::fromLatin1(head.contentType);
    logTiming(model, effort, u"reçue sans flux déclaré ("_s + type + u')', firstByte, firstText,
              clock.elapsed(), stream);
    co_return stream.result();
}

} // namespace

// Sorts a whole body by what it contains: a JSON object is read as an error, a failure or a
// completed response, and other text is tried as an event stream that lacked its content type.
// Whatever fits none of these throws.
ChatGPTEventStream nonStreamingResult(const QByteArray &body, int status)
{
    // Each value of a parsed body costs far more than its text.
    if (jsonValueCount(body) > ChatGPTEventStream::maxPayloadValues)
        throw ScenarioError::invalid(L10n::tr(u"La réponse ChatGPT est trop volumineuse."_s));
    if (std::optional<JSONValue> parsed = parsedOrNothing(body); parsed && parsed->object()) {
        const JSONObject &object = *parsed->object();
        const JSONValue *error = object.find(u"error"_s);
        const JSONValue *state = object.find(u"status"_s);
        const JSONValue *kind = object.find(u"object"_s);
        // An error object counts even under a 2xx status. The exception keeps that status, so
        // response() does not take it for a refused effort, which needs a 400.
        if (error && error->object()) {
            const JSONValue *code = error->object()->find(u"code"_s);
            throw OAuthServiceError(status, code && code->string() ? std::optional(*code->string())
                                                                   : std::nullopt);
        }
        if (state && state->string() && *state->string() == u"failed"_s)
            throw OAuthServiceError(status, std::nullopt);
        if (kind && kind->string() && *kind->string() == u"response"_s && state &&
            state->string() && *state->string() == u"completed"_s) {
            // The finished response is wrapped as the event that would have closed a stream, so
            // the reader's own rules for completed answers apply here too. The empty line that
            // follows ends the event, as the event stream format requires.
            const JSONObject event{{u"type"_s, u"response.completed"_s}, {u"response"_s, object}};
            ChatGPTEventStream stream;
            stream.consume(u"data: "_s + QString::fromUtf8(JSONValue(event).toJson({false})));
            stream.consume(QString());
            stream.result();
            return stream;
        }
        throw ScenarioError::invalid(L10n::tr(
            u"La réponse ChatGPT est incomplète. Aucune proposition n’a été appliquée."_s));
    }
    if (ChatGPTEventStream::isUtf8(body)) {
        QByteArrayView start(body);
        // The cast to uchar matters: isspace() is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        while (!start.isEmpty() && std::isspace(uchar(start.front())))
            start = start.sliced(1);
        // A stream may open with a data field, an event field or a comment line, which starts with
        // a colon. The spaces are skipped for this test only; the reader gets the full body.
        if (start.startsWith("data:") || start.startsWith("event:") || start.startsWith(':')) {
            ChatGPTEventStream stream;
            stream.feed(body);
            if (!stream.completed())
                stream.finish();
            stream.result();
            return stream;
        }
    }
    throw ScenarioError::invalid(
        L10n::fmt(u"ChatGPT a renvoyé une réponse illisible (HTTP %lld). Réessayez ; si le "
                  u"problème persiste, "
                  u"vérifiez votre connexion réseau et l’accès à votre abonnement dans « Gérer "
                  u"l’utilisation »."_s,
                  status));
}

bool refusesReasoning(const QString &model)
{
    QMutexLocker locker(&g_lock);
    return withoutReasoning().contains(model);
}

void forgetRefusedReasoning()
{
    QMutexLocker locker(&g_lock);
    withoutReasoning().clear();
}

// The retry sits after the catch block because C++ does not allow co_await inside a handler.
// Errors other than a 400 are passed on at once.
QCoro::Task<QString> response(QString model, AIEffort effort, QString system, QString prompt,
                              QString token, NetworkSession session)
{
    const double factor = effort.patience();
    if (refusesReasoning(model))
        co_return co_await attempt(model, system, prompt, token, std::nullopt, factor, session);
    try {
        co_return co_await attempt(model, system, prompt, token, effort.rawValue(), factor,
                                   session);
    } catch (const OAuthServiceError &error) {
        if (error.status() != 400)
            throw;
    }
    // The model is remembered only once this second call has succeeded. If it fails too, the 400
    // may have had another cause, so its error goes to the caller and the next call tries the
    // effort again.
    QString text = co_await attempt(model, system, prompt, token, std::nullopt, factor, session);
    {
        QMutexLocker locker(&g_lock);
        withoutReasoning().insert(model);
    }
    qCInfo(lcChatGPT).noquote()
        << u"ChatGPT : le modèle %1 refuse l’effort de raisonnement %2 ; réglage par défaut "
           u"conservé"_s.arg(model, effort.rawValue());
    co_return text;
}

QCoro::Task<QList<AIModel>> models(QString token, NetworkSession session)
{
    HttpRequest request;
    request.request.setUrl(apiURL(u"/models"_s));
    request.request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const ChatGPTOAuthClient client(session);
    const OAuthReply reply = co_await client.data(request);
    // A body that is not JSON (a web page, a proxy's answer) is no list either.
    const std::optional<JSONValue> parsed = parsedOrNothing(reply.body);
    const JSONObject *object = parsed ? parsed->object() : nullptr;
    const JSONValue *list = object ? object->find(u"models"_s) : nullptr;
    const QString missing = u"ChatGPT n’a pas renvoyé les modèles disponibles pour ce compte."_s;
    if (!list || !list->array())
        throw ScenarioError::invalid(L10n::tr(missing));
    // All entries are checked before any is used, so one malformed entry rejects the whole list
    // and the loop below can dereference object() freely.
    for (const JSONValue &entry : *list->array()) {
        if (!entry.object())
            throw ScenarioError::invalid(L10n::tr(missing));
    }
    QList<AIModel> result;
    QSet<QString> seen;
    for (const JSONValue &entry : *list->array()) {
        const JSONObject &item = *entry.object();
        const JSONValue *visibility = item.find(u"visibility"_s);
        const JSONValue *slug = item.find(u"slug"_s);
        if (!visibility || !visibility->string() || *visibility->string() != u"list"_s)
            continue;
        // An entry without a usable slug is skipped, and for a repeated slug the first listed
        // entry wins, so the service's order is kept.
        if (!slug || !slug->string() || slug->string()->isEmpty() || seen.contains(*slug->string()))
            continue;
        seen.insert(*slug->string());
        const JSONValue *name = item.find(u"display_name"_s);
        result.append(
            AIModel{*slug->string(), std::nullopt,
                    name && name->string() ? std::optional(*name->string()) : std::nullopt});
    }
    co_return result;
}

} // namespace lumetra::ChatGPTAPI
