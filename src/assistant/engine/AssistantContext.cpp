/*
 * Writes the JSON text sent to the model and reads its answer back. On the way out, context()
 * gathers four named values, encodePrefix() writes them in order under a byte limit and
 * finishObject() closes the object. On the way in, object() extracts a JSON object from the reply,
 * from which message() or toolCalls() takes what the turn needs. Replies that do not fit end in
 * the same invalid-exchange error.
 */
#include "assistant/engine/AssistantContext.h"

#include "assistant/engine/AssistantTools.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra::AssistantConversation {

namespace {

constexpr JSONWriteOptions compact{.pretty = false};
const QString backquotes = u"```"_s;

void appendPair(QByteArray &bytes, const QString &key, const JSONValue &value)
{
    // The key is encoded as a JSON value too, which gives it its quotes and escapes.
    bytes += JSONValue(key).toJson(compact);
    bytes += ':';
    bytes += value.toJson(compact);
}

// A JSON object parsed from the text, or nothing; a top-level scalar parses but is no object.
std::optional<JSONObject> parsedObject(QByteArrayView bytes)
{
    try {
        JSONValue value = JSONValue::parse(bytes);
        if (JSONObject *object = value.mutableObject())
            return std::move(*object);
    } catch (const UserError &) {
    }
    return std::nullopt;
}

QStringView trimmedSpacesAndTabs(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.sliced(start, end - start);
}

} // namespace

void throwInvalidExchange()
{
    throw ScenarioError::invalid(L10n::tr(u"Le modèle n’a pas renvoyé un échange valide. "
                                          "Réessayez ou choisissez un autre modèle."_s));
}

void throwTooLarge()
{
    throw ScenarioError::invalid(L10n::tr(u"L’échange est trop volumineux. Commencez une "
                                          "nouvelle conversation ou réduisez le scénario."_s));
}

QByteArray encodePrefix(const Pairs &pairs, qsizetype limit)
{
    QByteArray bytes("{");
    bool first = true;
    for (const auto &[key, value] : pairs) {
        if (!first)
            bytes += ',';
        first = false;
        appendPair(bytes, key, value);
        // Tested after each pair, so the buffer can exceed the limit by the pair just written but
        // by no more. Reaching the limit exactly is accepted.
        if (bytes.size() > limit)
            throwTooLarge();
    }
    return bytes;
}

QString finishObject(QByteArray prefix, const Pairs &extra, qsizetype limit)
{
    for (const auto &[key, value] : extra) {
        // A prefix holding only the opening brace has size 1 and needs no comma; with at least one
        // pair it is longer.
        if (prefix.size() >= 2)
            prefix += ',';
        appendPair(prefix, key, value);
        if (prefix.size() > limit)
            throwTooLarge();
    }
    prefix += '}';
    // The closing brace counts as well: a prefix of exactly the limit passes encodePrefix() but is
    // refused here.
    if (prefix.size() > limit)
        throwTooLarge();
    return QString::fromUtf8(prefix);
}

JSONValue conversation(const QList<AssistantTurn> &history)
{
    JSONArray list;
    list.reserve(history.size());
    for (const AssistantTurn &turn : history) {
        JSONObject entry{{u"role"_s, AssistantTurn::roleName(turn.role)},
                         {u"content"_s, turn.content}};
        // The documents key is left out altogether when a turn has none, and truncated is written
        // only when true, which keeps the request short.
        if (turn.documents && !turn.documents->isEmpty()) {
            JSONArray documents;
            documents.reserve(turn.documents->size());
            for (const AssistantDocument &document : *turn.documents) {
                JSONObject sent{{u"name"_s, document.name}, {u"text"_s, document.text}};
                if (document.truncated)
                    sent.insert(u"truncated"_s, true);
                documents.append(std::move(sent));
            }
            entry.insert(u"documents"_s, std::move(documents));
        }
        list.append(std::move(entry));
    }
    return list;
}

QString context(const Scenario &scenario, const QList<AssistantTurn> &history,
                const QList<JSONValue> &exchanges)
{
    // The size test after each pair refuses an over-long history before the rest is encoded.
    const Pairs pairs{
        {u"conversation"_s, conversation(history)},
        {u"scenario"_s, scenario.fields},
        {u"analysis"_s, AssistantTools::analysis(scenario)},
        {u"tool_exchanges"_s,
         JSONArray(std::vector<JSONValue>(exchanges.begin(), exchanges.end()))},
    };
    return finishObject(encodePrefix(pairs, maxExchangeBytes), {}, maxExchangeBytes);
}

JSONObject object(const QString &reply)
{
    QString text = reply.trimmed();
    if (text.startsWith(backquotes)) {
        QStringList lines = text.split(u'\n');
        // A fenced reply needs an opening line, some content and a closing line. The opening line
        // is dropped whole, so a language name after the backquotes does no harm: "```json", "{}",
        // "```" leaves "{}".
        if (lines.size() < 3 || trimmedSpacesAndTabs(lines.last()) != backquotes)
            throwInvalidExchange();
        lines.removeFirst();
        lines.removeLast();
        text = lines.join(u'\n');
    }
    const QByteArray bytes = text.toUtf8();
    // Measured after the conversion, since the bound is in UTF-8 bytes, and before any parsing is
    // attempted.
    if (bytes.size() > maxExchangeBytes)
        throwInvalidExchange();
    if (std::optional<JSONObject> whole = parsedObject(bytes))
        return std::move(*whole);
    const qsizetype open = bytes.indexOf('{');
    const qsizetype close = bytes.lastIndexOf('}');
    // Second attempt, for an object with text around it: in 'Here: {"a":1} done' the span is
    // {"a":1}. Two separate objects give a span covering both, which does not parse and is
    // refused. The byte search is sound because a brace byte never occurs inside a longer UTF-8
    // sequence.
    if (open >= 0 && close > open) {
        if (std::optional<JSONObject> span =
                parsedObject(QByteArrayView(bytes).sliced(open, close - open + 1)))
            return std::move(*span);
    }
    throwInvalidExchange();
}

QString message(const JSONObject &reply)
{
    const JSONValue *value = reply.find(u"message"_s);
    // Trimming serves the blank test only; the text is returned as the model wrote it.
    if (!value || !value->isString() || value->string()->trimmed().isEmpty())
        throwInvalidExchange();
    return *value->string();
}

QList<ToolCall> toolCalls(const JSONObject &reply)
{
    std::vector<JSONObject> calls;
    if (const JSONValue *list = reply.find(u"calls"_s)) {
        // A calls key that is present must be a non-empty array; the reply counts as a single call
        // only when the key is absent.
        if (!list->isArray() || list->array()->isEmpty())
            throwInvalidExchange();
        calls.reserve(size_t(list->array()->size()));
        for (const JSONValue &call : *list->array())
            calls.push_back(call.toObject());
    } else {
        calls.push_back(reply);
    }
    QList<ToolCall> result;
    result.reserve(qsizetype(calls.size()));
    for (const JSONObject &call : calls) {
        const JSONValue *name = call.find(u"name"_s);
        // One call without a text name refuses the whole reply, so the caller never receives part
        // of the list.
        if (!name || !name->isString())
            throwInvalidExchange();
        const JSONValue *arguments = call.find(u"arguments"_s);
        // Missing arguments are accepted and become an empty object, which suits tools that take
        // none.
        result.append({*name->string(), arguments ? arguments->toObject() : JSONObject()});
    }
    return result;
}

} // namespace lumetra::AssistantConversation
