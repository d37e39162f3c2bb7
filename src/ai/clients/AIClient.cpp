/*
 * Talks to the AI services: builds the HTTP requests, sends them, and turns replies into text,
 * model lists or translated errors. generate() picks the route: account providers go to functions
 * registered beforehand, local providers are read as a stream, and the others give one JSON body
 * through perform(). Those registered functions are the state shared by the calls, so
 * setAccountClients() has to run before an account provider is used. Transport errors are reworded
 * in one place for both the streamed and the whole-body route.
 */
#include "ai/clients/AIClient.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace lumetra::AIClient {

namespace {

// Built on first use, so it is ready whatever the order in which other static objects are
// initialised. setAccountClients() replaces the whole set at once.
AIAccountClients &accountClients()
{
    static AIAccountClients clients;
    return clients;
}

// Takes the French source text and translates it here, so callers pass it untranslated. Messages
// with inserted values are formatted first and thrown directly instead.
[[noreturn]] void throwInvalid(const QString &french)
{
    throw ScenarioError::invalid(L10n::tr(french));
}

void checkCancelled(const NetworkSession &session)
{
    if (session.cancel)
        session.cancel->check();
}

bool onThisComputer(const AIConfiguration &configuration) { return configuration.isOnThisMac(); }

// An empty key sends no Authorization header at all. Timeouts are left to the callers.
HttpRequest jsonPost(const QUrl &url, const QString &key, const JSONObject &body)
{
    HttpRequest request;
    request.request.setUrl(url);
    request.method = "POST";
    request.request.setRawHeader("Content-Type", "application/json");
    if (!key.isEmpty())
        request.request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.body = JSONValue(body).toJson({false});
    return request;
}

JSONArray chatMessages(const QString &system, const QString &user)
{
    return JSONArray{JSONObject{{u"role"_s, u"system"_s}, {u"content"_s, system}},
                     JSONObject{{u"role"_s, u"user"_s}, {u"content"_s, user}}};
}

const JSONObject *objectAt(const JSONObject &json, const QString &key)
{
    const JSONValue *value = json.find(key);
    return value ? value->object() : nullptr;
}

const QString *stringAt(const JSONObject *json, const QString &key)
{
    if (!json)
        return nullptr;
    const JSONValue *value = json->find(key);
    return value ? value->string() : nullptr;
}

// Gives null for a missing, non-array or empty list, and also when the first entry is not an
// object, so callers test a single pointer.
const JSONObject *firstChoice(const JSONObject &json)
{
    const JSONValue *choices = json.find(u"choices"_s);
    if (!choices || !choices->array() || choices->array()->isEmpty())
        return nullptr;
    return choices->array()->at(0).object();
}

void throwTooLargeOrInvalid()
{
    throwInvalid(u"La réponse IA est trop volumineuse ou invalide."_s);
}

// Narrows the view without copying, which suits a call made for each line of an event stream.
QByteArrayView trimmedOfSpacesAndTabs(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// One streamed chunk. Qt's reader serves here: only strings and flags are read from it, and a
// reader per line must be cheap.
std::optional<QJsonObject> chunkObject(QByteArrayView payload)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        // Bad UTF-8 is repaired, never a reason to drop the chunk.
        const QByteArray repaired = QString::fromUtf8(payload).toUtf8();
        // An unchanged text was valid UTF-8 already, so the JSON itself is wrong and parsing it
        // again would fail the same way.
        if (repaired == payload)
            return std::nullopt;
        document = QJsonDocument::fromJson(repaired, &error);
        if (error.error != QJsonParseError::NoError)
            return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Counts the blanks at the end of a piece: "ab \n" gives 2. A piece made of blanks alone gives its
// full size, which is how readStream() recognises that a run goes on.
qsizetype trailingWhitespace(const QString &piece)
{
    qsizetype count = 0;
    for (qsizetype i = piece.size() - 1; i >= 0 && piece.at(i).isSpace(); --i)
        ++count;
    return count;
}

} // namespace

// Computes the encoded size without encoding. Each half of a surrogate pair counts 2, which adds
// up to the 4 bytes of the character. For "aé€" the sum is 1 + 2 + 3 = 6.
qint64 utf8Length(const QString &text)
{
    qint64 length = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        length += unit < 0x80 ? 1 : (unit < 0x800 || c.isSurrogate() ? 2 : 3);
    }
    return length;
}

void setAccountClients(AIAccountClients clients) { accountClients() = std::move(clients); }

// Passes statuses 200 to 299 and throws for the rest, including redirections. The message starts
// with the number, such as "HTTP 429. ", followed by advice for that case.
void check(const HttpHead &head)
{
    if (head.status <= 0)
        throwInvalid(u"Réponse réseau invalide."_s);
    if (head.status >= 200 && head.status <= 299)
        return;
    QString explanation;
    if (head.status == 401 || head.status == 403)
        explanation = u"Vérifiez votre clé API et les autorisations du modèle."_s;
    else if (head.status == 404)
        explanation =
            u"Vérifiez l’adresse ou le modèle. Si la liste est indisponible, saisissez le "
            u"modèle dans les options avancées."_s;
    else if (head.status == 429)
        explanation = u"Quota ou limite de requêtes atteint. Réessayez plus tard."_s;
    else if (head.status >= 300 && head.status <= 399)
        explanation = u"Redirection refusée. Indiquez directement l’adresse finale."_s;
    else
        explanation = u"Le serveur IA n’a pas pu traiter la demande."_s;
    throw ScenarioError::invalid(u"HTTP "_s + QString::number(head.status) + u". "_s +
                                 L10n::tr(explanation));
}

void throwNotAModelReply(const QString &service)
{
    throw ScenarioError::invalid(
        L10n::fmt(u"%@ a répondu autre chose qu’une réponse de modèle."_s, service));
}

// Each path ends in a throw, which is why callers can go on after their catch block as if the
// reply had arrived. The advice depends on where the service runs: start the local server, or
// check the connection. Errors of the Other kind are passed on unchanged.
void throwTransportError(const TransportError &error, const AIConfiguration &configuration)
{
    const bool local = onThisComputer(configuration);
    switch (error.code()) {
    case TransportError::Code::CannotConnect: {
        const QString hint =
            local ? L10n::fmt(u"Ouvrez %@ et démarrez son serveur, puis réessayez."_s,
                              configuration.resolvedProvider().label())
                  : L10n::tr(u"Vérifiez votre connexion et l’adresse du service."_s);
        throw ScenarioError::invalid(L10n::fmt(u"Impossible de joindre le service. %@"_s, hint));
    }
    case TransportError::Code::TimedOut:
        throwInvalid(local ? u"Le modèle local met trop de temps à répondre. Raccourcissez la "
                             u"demande ou choisissez un modèle plus léger."_s
                           : u"Le service met trop de temps à répondre. Réessayez dans un "
                             u"instant."_s);
    case TransportError::Code::NotConnected:
        throw ScenarioError::invalid(
            L10n::fmt(u"Votre %@ n’est pas connecté à Internet."_s, L10n::tr(u"ordinateur"_s)));
    case TransportError::Code::Other:
        break;
    }
    throw error;
}

// Ollama puts the message at the top level, the others in the first entry of "choices". A missing
// step on the way gives a null pointer, which stringAt() accepts. No text gives nothing, which
// callers can tell from an empty answer.
std::optional<QString> content(const JSONObject &json, const AIConfiguration &configuration)
{
    const JSONObject *message =
        configuration.resolvedProvider() == AIProvider::ollama
            ? objectAt(json, u"message"_s)
            : (firstChoice(json) ? objectAt(*firstChoice(json), u"message"_s) : nullptr);
    if (const QString *text = stringAt(message, u"content"_s))
        return *text;
    return std::nullopt;
}

// Removes a reasoning block that opens the text; 8 is the length of the closing tag. In
// "<think>a</think>{}" the tag is found at 8, and the text from 16 on is "{}". A block that is not
// closed, or that starts later, leaves the text as it was, outer blanks included.
QString withoutReasoning(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype close = trimmed.indexOf(u"</think>"_s);
    if (trimmed.startsWith(u"<think>"_s) && close >= 0)
        return trimmed.mid(close + 8);
    return text;
}

HttpRequest chatRequest(const QString &system, const QString &user,
                        const AIConfiguration &configuration, const QString &key)
{
    const QUrl url = configuration.requestURL();
    const AIProvider provider = configuration.resolvedProvider();
    JSONObject body{{u"model"_s, configuration.model},
                    {u"stream"_s, false},
                    {u"messages"_s, chatMessages(system, user)}};
    if (provider == AIProvider::anthropic)
        body.insert(u"max_tokens"_s, kAnthropicMaxTokens);
    // A remote service gets 180 seconds of silence and 240 in total. A configuration on this
    // computer gets 900 for both, since the total is raised to the idle time. Local providers
    // replace both values below.
    std::chrono::milliseconds idle = onThisComputer(configuration) ? 900s : 180s;
    std::chrono::milliseconds total = std::max<std::chrono::milliseconds>(idle, 240s);
    // Local providers are asked to stream, in agreement with generate(), which reads them through
    // stream(). The two kinds name the answer limit differently: a top-level max_tokens, or
    // num_predict inside options.
    if (provider.isLocal()) {
        body.insert(u"stream"_s, true);
        if (provider == AIProvider::lmstudio) {
            body.insert(u"max_tokens"_s, kLocalMaxTokens);
        } else {
            body.insert(u"format"_s, u"json"_s);
            body.insert(u"think"_s, false);
            body.insert(u"options"_s, JSONObject{{u"num_predict"_s, kLocalMaxTokens}});
        }
        idle = 300s;
        total = 1800s;
    }
    HttpRequest request = jsonPost(url, key, body);
    request.idleTimeout = idle;
    request.totalTimeout = total;
    return request;
}

// Replaces the query of the address for Anthropic with a page size of 100, and adds the version
// header for that provider. The idle time is short because a listing needs no generation.
HttpRequest modelsRequest(const AIConfiguration &configuration, const QString &key)
{
    QUrl url = configuration.modelsURL();
    const bool anthropic = configuration.resolvedProvider() == AIProvider::anthropic;
    if (anthropic) {
        QUrlQuery query;
        query.addQueryItem(u"limit"_s, u"100"_s);
        url.setQuery(query);
    }
    HttpRequest request;
    request.request.setUrl(url);
    if (anthropic)
        request.request.setRawHeader("anthropic-version", "2023-06-01");
    if (!key.isEmpty())
        request.request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.idleTimeout = 15s;
    request.totalTimeout = 240s;
    return request;
}

// Asks for a one-word answer in the interface language, so checking the model costs little.
// Thinking is switched off for Ollama, and Anthropic is held to 16 tokens.
HttpRequest probeRequest(const AIConfiguration &configuration, const QString &key)
{
    const QUrl url = configuration.requestURL();
    const AIProvider provider = configuration.resolvedProvider();
    const QString probe =
        L10n::language() == u"en"_s ? u"Reply only with OK."_s : u"Réponds uniquement par OK."_s;
    JSONObject body{
        {u"model"_s, configuration.model},
        {u"stream"_s, false},
        {u"messages"_s, JSONArray{JSONObject{{u"role"_s, u"user"_s}, {u"content"_s, probe}}}}};
    if (provider == AIProvider::ollama)
        body.insert(u"think"_s, false);
    if (provider == AIProvider::anthropic)
        body.insert(u"max_tokens"_s, 16);
    HttpRequest request = jsonPost(url, key, body);
    request.idleTimeout = 90s;
    request.totalTimeout = 240s;
    return request;
}

QCoro::Task<JSONObject> perform(HttpRequest request, AIConfiguration configuration,
                                NetworkSession session)
{
    // Overrides the total set by the request builders: a listing with 15 seconds of idle time gets
    // 240, a chat with 900 gets 900. Requests built without a total are covered too.
    request.totalTimeout = std::max<std::chrono::milliseconds>(request.idleTimeout, 240s);
    BoundedResponse::Body body;
    try {
        body = co_await BoundedResponse::data(request, session, kBodyLimit);
    } catch (const TransportError &error) {
        throwTransportError(error, configuration);
    }
    // Looked at before the status and the body, so that a cancelled request is not reported as a
    // failure of the service.
    checkCancelled(session);
    check(body.head);
    if (body.data.size() > kBodyLimit)
        throwTooLargeOrInvalid();
    JSONValue json;
    try {
        json = JSONValue::parse(body.data);
    } catch (const JSONSyntaxError &) {
        // A body that is not JSON, such as a web page, is named as not being a model reply. Valid
        // JSON that is not an object falls under the next error.
        throwNotAModelReply(configuration.resolvedProvider().label());
    }
    if (!json.isObject())
        throwTooLargeOrInvalid();
    co_return *json.object();
}

namespace {

// Reads a reply piece by piece and joins the text. It handles an event stream, Ollama's one object
// a line, and a plain JSON body. Transport errors are not caught here; stream() rewords them.
QCoro::Task<QString> readStream(HttpRequest request, AIConfiguration configuration,
                                NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    request.totalTimeout = 1800s;
    BoundedResponse::ChunkedStream opened = co_await BoundedResponse::openStream(request, session);
    check(opened.response);
    const bool eventStream =
        opened.response.contentType.toLower().contains(QByteArrayLiteral("text/event-stream"));
    const bool ollama = provider == AIProvider::ollama;

    // The server may answer a streaming request with one ordinary JSON body. It is gathered under
    // the same size limit, measured before each append, and read like a reply that was not
    // streamed.
    if (!ollama && !eventStream) {
        QByteArray whole;
        while (std::optional<QByteArray> chunk = co_await opened.transfer->nextChunk()) {
            if (qint64(whole.size()) + chunk->size() > kBodyLimit)
                throwTooLargeOrInvalid();
            whole.append(*chunk);
        }
        JSONValue json;
        try {
            json = JSONValue::parse(whole);
        } catch (const UserError &) {
        }
        const std::optional<QString> text =
            json.object() ? content(*json.object(), configuration) : std::nullopt;
        if (!text)
            throwInvalid(u"La réponse du modèle est incomplète. Réessayez."_s);
        co_return withoutReasoning(*text);
    }

    BoundedResponse::Lines lines(std::move(opened.transfer), kBodyLimit);
    QString text;
    qint64 textBytes = 0;
    qsizetype blankRun = 0;
    while (true) {
        // Lines already received are used up before waiting for more. No line from either call
        // means that the stream has ended.
        std::optional<QByteArray> line = lines.takeBufferedLine();
        if (!line)
            line = co_await lines.nextBytes();
        if (!line)
            break;
        checkCancelled(session);
        QByteArrayView payload = *line;
        if (eventStream) {
            // Event names, comments and the blank lines between events carry no payload and are
            // skipped. After the 5 characters of the prefix a space may remain, which the JSON
            // reader accepts.
            if (!payload.startsWith("data:"))
                continue;
            payload = payload.sliced(5);
            if (trimmedOfSpacesAndTabs(payload) == "[DONE]")
                break;
        }
        const std::optional<QJsonObject> chunk = chunkObject(payload);
        // An unreadable chunk is dropped and the reading goes on, so one bad line does not lose
        // the answer.
        if (!chunk)
            continue;
        // A service can report a failure after the 200 status has been sent, so it has to be
        // looked for in the chunks. The presence of the key is enough, whatever its value.
        if (chunk->contains("error"_L1))
            throw ScenarioError::invalid(L10n::fmt(
                u"%@ n’a pas pu terminer la réponse. Réessayez ou choisissez un autre modèle."_s,
                provider.label()));

        // No bounds check is needed: Qt gives an undefined value for a missing key or index, and
        // that converts to an empty object and then to an empty piece of text.
        const QJsonObject choice =
            ollama ? QJsonObject() : chunk->value("choices"_L1).toArray().at(0).toObject();
        const QJsonValue piece = ollama ? chunk->value("message"_L1).toObject().value("content"_L1)
                                        : choice.value("delta"_L1).toObject().value("content"_L1);
        const QString pieceText = piece.isString() ? piece.toString() : QString();
        text += pieceText;
        const qsizetype blanks = trailingWhitespace(pieceText);
        // Follows a run of blanks across chunks. After a run of 3, a piece of two spaces makes 5,
        // and then "a " brings it back to 1. An empty piece keeps the run unchanged. This stops a
        // model that produces blanks without end well before the size limit or the timeout would.
        blankRun = blanks == pieceText.size() ? blankRun + blanks : blanks;
        if (blankRun > kRunawayBlankRun)
            throwInvalid(u"Le modèle s’est emballé sans terminer sa réponse. Réessayez ou "
                         u"choisissez un autre modèle."_s);
        // Kept as a running sum, so the whole text is not measured again for each chunk.
        textBytes += utf8Length(pieceText);
        if (textBytes > kBodyLimit)
            throwTooLargeOrInvalid();

        // A value here means the model has finished. For Ollama, done without a reason counts as
        // "stop".
        std::optional<QString> reason;
        if (ollama) {
            const QJsonValue done = chunk->value("done"_L1);
            if (done.isBool() && done.toBool()) {
                const QJsonValue why = chunk->value("done_reason"_L1);
                reason = why.isString() ? why.toString() : u"stop"_s;
            }
        } else if (const QJsonValue finish = choice.value("finish_reason"_L1); finish.isString()) {
            reason = finish.toString();
        }
        if (reason) {
            // The answer was cut off by the token limit. It is refused, because a truncated text
            // could pass for a complete one.
            if (*reason == u"length"_s)
                throwInvalid(u"La réponse dépasse la capacité du modèle. Demandez une "
                             u"modification plus courte ou choisissez un autre modèle."_s);
            co_return withoutReasoning(text);
        }
    }
    // Reached when the stream ends or sends its end mark without giving a reason. The gathered
    // text is still returned, unless there is none.
    if (text.isEmpty())
        throwInvalid(u"La réponse du modèle est incomplète. Réessayez."_s);
    co_return withoutReasoning(text);
}

} // namespace

QCoro::Task<QString> stream(HttpRequest request, AIConfiguration configuration,
                            NetworkSession session)
{
    try {
        // The configuration is copied, not moved, because the handler below still needs it. The
        // co_await has to stay inside the try: returning the task itself would let its errors pass
        // by the handler.
        co_return co_await readStream(std::move(request), configuration, session);
    } catch (const TransportError &error) {
        throwTransportError(error, configuration);
    }
}

QCoro::Task<QString> generate(QString system, QString user, AIConfiguration configuration,
                              QString key, NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider.isAccountConnection()) {
        if (provider == AIProvider::chatgpt)
            configuration.requestURL();
        // A missing registration is a programming error, hence a logic_error and not a message
        // meant for the teacher.
        if (!accountClients().generate)
            throw std::logic_error("no client registered for account providers");
        co_return co_await accountClients().generate(configuration, system, user, key, session);
    }
    HttpRequest request = chatRequest(system, user, configuration, key);
    // Has to use the same test as chatRequest(), which asks for a stream for these providers;
    // perform() expects a single JSON body.
    if (provider.isLocal())
        co_return co_await stream(std::move(request), configuration, session);
    const JSONObject json = co_await perform(std::move(request), configuration, session);
    const std::optional<QString> text = content(json, configuration);
    if (!text)
        throwInvalid(u"Le modèle n’a pas renvoyé de réponse."_s);
    co_return *text;
}

// Lists the usable models of a provider: fetches the list, cleans and filters the ids, then sorts
// them. One failing request makes the whole listing fail.
QCoro::Task<QList<AIModel>> models(AIConfiguration configuration, QString key,
                                   NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    // Tested before the account branch, so this provider gets its own message and does not reach
    // the registered function.
    if (provider == AIProvider::claude)
        throwInvalid(u"Connectez votre compte avec Claude Code dans les réglages."_s);
    if (provider.isAccountConnection()) {
        if (provider == AIProvider::chatgpt)
            configuration.baseURL();
        if (!accountClients().models)
            throw std::logic_error("no client registered for account providers");
        co_return co_await accountClients().models(configuration, key, session);
    }

    const bool ollama = provider == AIProvider::ollama;
    const JSONObject json =
        co_await perform(modelsRequest(configuration, key), configuration, session);
    // Ollama lists its models under "models" with a "name", the others under "data" with an "id".
    const JSONValue *list = json.find(ollama ? u"models"_s : u"data"_s);
    const JSONArray *entries = list ? list->array() : nullptr;
    // An empty list passes this test and gives an empty result. A missing list, or one with an
    // entry that is not an object, is an error.
    const bool allObjects =
        entries && std::all_of(entries->begin(), entries->end(),
                               [](const JSONValue &entry) { return entry.isObject(); });
    if (!allObjects)
        throwInvalid(u"Le service n’a pas renvoyé de liste de modèles. Vous pouvez saisir un "
                     u"modèle dans les options avancées."_s);

    QList<AIModel> result;
    QSet<QString> seen;
    for (const JSONValue &value : *entries) {
        checkCancelled(session);
        const JSONObject &entry = *value.object();
        const QString *rawId = stringAt(&entry, ollama ? u"name"_s : u"id"_s);
        if (!rawId)
            continue;
        QString id = rawId->trimmed();
        // Drops the 7 characters of the prefix, so "models/x" becomes "x". This comes before the
        // duplicate test, which then counts both spellings as one model.
        if (provider == AIProvider::gemini && id.startsWith(u"models/"_s))
            id = id.mid(7);
        if (id.isEmpty() || seen.contains(id))
            continue;
        // Recorded before the filters below, so a second entry with a rejected id is skipped
        // without being examined again.
        seen.insert(id);
        if (const JSONObject *capabilities = objectAt(entry, u"capabilities"_s);
            capabilities && capabilities->value(u"completion_chat"_s).boolean() == false)
            continue;
        if (provider == AIProvider::openai && !AIModel::isOpenAIChatModel(id))
            continue;
        if (provider == AIProvider::gemini && !AIModel::isGeminiChatModel(id))
            continue;
        // Keeps ids that start with "claude-" except those that start with "claude-3", whatever
        // their case.
        if (provider == AIProvider::anthropic) {
            const QString lower = id.toLower();
            if (!lower.startsWith(u"claude-"_s) || lower.startsWith(u"claude-3"_s))
                continue;
        }
        AIModel model{id, std::nullopt, std::nullopt};
        if (const std::optional<double> size = entry.value(u"size"_s).number())
            model.size = qint64(*size);
        if (const QString *name = stringAt(&entry, u"display_name"_s); name && !name->isEmpty())
            model.name = *name;
        // Asks for the details of the models one after another, so the time grows with their
        // number. An error from one of these requests leaves the function and discards the list
        // built so far.
        if (ollama) {
            const QUrl show = appendingPathComponent(configuration.baseURL(), u"api/show"_s);
            HttpRequest details = jsonPost(show, key, JSONObject{{u"model"_s, id}});
            details.idleTimeout = 15s;
            const JSONObject reply = co_await perform(details, configuration, session);
            if (const JSONValue *caps = reply.find(u"capabilities"_s); caps && caps->array()) {
                const JSONArray &list = *caps->array();
                const bool strings = std::all_of(list.begin(), list.end(),
                                                 [](const JSONValue &c) { return c.isString(); });
                const bool completion =
                    std::any_of(list.begin(), list.end(),
                                [](const JSONValue &c) { return c.toString() == u"completion"_s; });
                // Drops a model when its capabilities are a list of texts without "completion", an
                // empty list included. If the member is missing or holds other values, nothing can
                // be concluded and the model stays.
                if (strings && !completion)
                    continue;
            }
        }
        result.append(model);
    }
    // Numbers inside ids are compared by value, so "m2" comes before "m10", and case is ignored.
    // Anthropic's list keeps the order in which the service sent it.
    if (provider != AIProvider::anthropic) {
        QCollator collator(L10n::locale());
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(result.begin(), result.end(), [&](const AIModel &a, const AIModel &b) {
            return collator.compare(a.id, b.id) < 0;
        });
    }
    co_return result;
}

// Success is returning without an exception. Providers that use ACP and ChatGPT are checked by
// listing their models, Claude by asking whether an account is present, and the others by a real
// question to the configured model, which also proves that its name works.
QCoro::Task<void> checkConnection(AIConfiguration configuration, QString key,
                                  NetworkSession session)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider.usesACP() || provider == AIProvider::chatgpt) {
        co_await models(configuration, key, session);
        co_return;
    }
    if (provider == AIProvider::claude) {
        if (!accountClients().hasAccount)
            throw std::logic_error("no client registered for account providers");
        if (!co_await accountClients().hasAccount(configuration))
            throwInvalid(u"Connectez votre compte Claude."_s);
        co_return;
    }
    HttpRequest request = probeRequest(configuration, key);
    const JSONObject json = co_await perform(std::move(request), configuration, session);
    const std::optional<QString> text = content(json, configuration);
    // A blank answer counts as a failure here, whereas generate() refuses only a missing one.
    if (!text || text->trimmed().isEmpty())
        throwInvalid(u"Le modèle n’a pas répondu. Vérifiez son nom ou choisissez un autre "
                     u"modèle."_s);
}

} // namespace lumetra::AIClient
