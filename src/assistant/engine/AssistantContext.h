#pragma once

#include "assistant/engine/AssistantTurn.h"
#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// The two ends of every model request of a turn: the user text that carries the conversation,
// the working scenario, its analysis and the turn's exchanges, and the reading of the reply.
namespace lumetra::AssistantConversation {

// Bound of the context sent with a request and of a reply read back, in UTF-8 bytes.
inline constexpr qsizetype maxExchangeBytes = 20'000'000;

using Pairs = std::vector<std::pair<QString, JSONValue>>;

struct ToolCall
{
    QString name;
    JSONObject arguments;
    bool operator==(const ToolCall &) const = default;
};

// {"conversation", "scenario", "analysis", "tool_exchanges"}, in that order, compact, keys sorted
// inside the values. Throws ScenarioError when it would exceed maxExchangeBytes.
QString context(const Scenario &scenario, const QList<AssistantTurn> &history,
                const QList<JSONValue> &exchanges);
// The "conversation" array: role, content and the documents' names, texts and truncation.
JSONValue conversation(const QList<AssistantTurn> &history);

// "{" and the pairs in the given order, without the closing brace. Fails as soon as the pair
// that crosses the limit is written, so nothing after it is encoded.
QByteArray encodePrefix(const Pairs &pairs, qsizetype limit);
// Appends the extra pairs and the closing brace; the same size rule.
QString finishObject(QByteArray prefix, const Pairs &extra, qsizetype limit);

// The one JSON object of a model's reply: bare, fenced in ```, or the span from the first "{"
// to the last "}" of surrounding prose. Throws the invalid-exchange ScenarioError.
JSONObject object(const QString &reply);
// The reply's "message", untrimmed; throws when it is not a non-blank string.
QString message(const JSONObject &reply);
// The calls of a tool reply: its "calls" array, or the reply itself as the only call.
QList<ToolCall> toolCalls(const JSONObject &reply);

// The refusals of this file, for the turn that raises the same errors.
[[noreturn]] void throwInvalidExchange();
[[noreturn]] void throwTooLarge();

} // namespace lumetra::AssistantConversation
