/*
 * Checks both directions of the exchange with a model. On the way in, a raw reply is reduced to
 * one JSON object, from which the message or the tool calls are read; on the way out, the
 * scenario, the turns and earlier tool exchanges become one JSON text under a byte limit. An
 * unusable reply is expected to raise the same scenario error whatever the cause. Errors are
 * compared by their text, so the tests that do so fix the language first. Stored turns have their
 * own JSON form, which keeps a distinction the sent text drops.
 */
#include "assistant/engine/AssistantContext.h"

#include "assistant/engine/AssistantTools.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/assistant/engine/ReferenceScenario.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace lumetra;
using namespace lumetra::AssistantConversation;
using namespace Qt::StringLiterals;

namespace {

const QString invalidExchange = u"Le modèle n’a pas renvoyé un échange valide. Réessayez ou "
                                "choisissez un autre modèle."_s;
const QString tooLarge = u"L’échange est trop volumineux. Commencez une nouvelle conversation "
                         "ou réduisez le scénario."_s;

using test::scenarioErrorOf;
JSONObject parseObject(const char *json) { return test::object(json); }

AssistantDocument document(const QString &name, const QString &text, bool truncated)
{
    AssistantDocument d;
    d.name = name;
    d.text = text;
    d.truncated = truncated;
    return d;
}

} // namespace

TEST(AssistantReplyObject, ReadsTheOneObjectOfAReply)
{
    L10n::Scope fr(u"fr"_s);
    struct Case
    {
        const char *name;
        QString reply;
        const char *expected; // nullptr: the invalid-exchange error
    };
    // Balanced and otherwise valid, 5,000 levels in 30,001 characters, so that depth and not
    // syntax causes the refusal.
    const QString deep = u"{\"a\":"_s.repeated(5000) + u"1"_s + u"}"_s.repeated(5000);
    // Text around a bare object is tolerated, but a fence must close on a line of its own with
    // nothing but white space after it. Two objects side by side are refused rather than one being
    // chosen, while an object alone in an array is taken out of it. A repeated key is no error:
    // the last value wins.
    const Case cases[] = {
        {"bare", u"  {\"kind\":\"message\",\"message\":\"a/b\"}\n"_s,
         R"({"kind":"message","message":"a/b"})"},
        {"fenced with a language", u"```json\n{\"kind\":\"tool\",\"name\":\"analyze\"}\n```"_s,
         R"({"kind":"tool","name":"analyze"})"},
        {"fence closed after spaces and tabs", u"```\n{\"a\":1}\n \t```\t"_s, R"({"a":1})"},
        {"fenced over several lines", u"```json\n{\n\"a\": [1,\n2]\n}\n```"_s, R"({"a":[1,2]})"},
        {"fence closed on the object's line", u"```json\n{\"a\":1}```"_s, nullptr},
        {"fence not closed", u"```json\n{\"a\":1}\n``` fin"_s, nullptr},
        {"text after the fence", u"```json\n{\"a\":1}\n```\nVoilà."_s, nullptr},
        {"prose around one object", u"Voici ma réponse : {\"a\":{\"b\":2}} Bonne journée."_s,
         R"({"a":{"b":2}})"},
        {"array holding one object", u"[{\"a\":1}]"_s, R"({"a":1})"},
        {"two separate objects", u"{\"a\":1} puis {\"b\":2}"_s, nullptr},
        {"empty", u""_s, nullptr},
        {"white space only", u" \n\t \r\n"_s, nullptr},
        {"top-level string", u"\"{message}\""_s, nullptr},
        {"top-level number", u"42"_s, nullptr},
        {"braces in the wrong order", u"} texte {"_s, nullptr},
        {"cut short", u"{\"kind\":\"message\",\"message\":\"Bon"_s, nullptr},
        {"repeated key keeps its last value", u"{\"kind\":\"message\",\"kind\":\"tool\"}"_s,
         R"({"kind":"tool"})"},
        {"nesting deeper than the reader takes", deep, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(object(c.reply), parseObject(c.expected));
        } else {
            EXPECT_EQ(scenarioErrorOf([&] { object(c.reply); }), invalidExchange);
        }
    }
}

TEST(AssistantReplyObject, RefusesRepliesLongerThanTheLimit)
{
    L10n::Scope fr(u"fr"_s);
    // Exactly at the limit once the fence is removed is still read; one byte more is refused.
    const QString padding = u" "_s.repeated(maxExchangeBytes - 7);
    // The six bytes of {"a":1, the padding and the closing brace add up to the limit; the space
    // before the brace in the second text is the byte too many.
    const QString atLimit = u"```\n{\"a\":1"_s + padding + u"}\n```"_s;
    EXPECT_EQ(object(atLimit), parseObject(R"({"a":1})"));
    const QString over = u"{\"a\":1"_s + padding + u" }"_s;
    EXPECT_EQ(scenarioErrorOf([&] { object(over); }), invalidExchange);
}

TEST(AssistantReplyObject, ErrorsAreTranslated)
{
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(scenarioErrorOf([] { object(u"rien"_s); }),
              u"The model did not return a valid exchange. Try again or choose another model."_s);
    // The one-byte prefix already fills the limit of 1, so the closing brace makes 2 and the error
    // is raised without needing a huge text.
    EXPECT_EQ(scenarioErrorOf([] { finishObject("{", {}, 1); }),
              u"The exchange is too large. Start a new conversation or reduce the scenario."_s);
}

TEST(AssistantReplyFields, Message)
{
    L10n::Scope fr(u"fr"_s);
    // Surrounding spaces are kept in the result, though a message made of white space alone is
    // refused like a missing one.
    EXPECT_EQ(message(parseObject(R"({"message":" Bonjour "})")), u" Bonjour "_s);
    for (const char *reply : {R"({"message":"  "})", R"({"message":"\n\t"})", R"({"message":""})",
                              R"({"message":12})", R"({"message":null})", R"({"texte":"a"})"}) {
        SCOPED_TRACE(reply);
        EXPECT_EQ(scenarioErrorOf([&] { message(parseObject(reply)); }), invalidExchange);
    }
}

TEST(AssistantReplyFields, ToolCalls)
{
    L10n::Scope fr(u"fr"_s);
    struct Case
    {
        const char *reply;
        QList<ToolCall> expected; // empty: the invalid-exchange error
    };
    // A call may be given by the reply itself or in a list under "calls". Once that key is present
    // it decides alone: null or an empty list is refused even beside a usable name. Arguments that
    // are absent or not an object become an empty object, but a missing or non-string name is
    // fatal, and one bad entry refuses the whole list instead of keeping the rest.
    const Case cases[] = {
        {R"({"kind":"tool","name":"catalog","arguments":{"topic":"bloom"}})",
         {{u"catalog"_s, parseObject(R"({"topic":"bloom"})")}}},
        {R"({"kind":"tool","name":"analyze"})", {{u"analyze"_s, {}}}},
        {R"({"name":"analyze","arguments":[1,2]})", {{u"analyze"_s, {}}}},
        {R"({"name":"analyze","arguments":"topic=bloom"})", {{u"analyze"_s, {}}}},
        {R"({"calls":[{"name":"analyze"}]})", {{u"analyze"_s, {}}}},
        // The calls replace the reply's own name and arguments.
        {R"({"name":"validate","arguments":{"x":1},"calls":[{"name":"analyze"},
             {"name":"catalog","arguments":{"offset":40}}]})",
         {{u"analyze"_s, {}}, {u"catalog"_s, parseObject(R"({"offset":40})")}}},
        {R"({"calls":[]})", {}},
        {R"({"calls":{"name":"analyze"}})", {}},
        {R"({"calls":null,"name":"analyze"})", {}},
        {R"({"calls":[{"name":"analyze"},"validate"]})", {}},
        {R"({"calls":[{"name":"analyze"},{"arguments":{}}]})", {}},
        {R"({"name":7})", {}},
        {R"({"kind":"tool"})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const JSONObject reply = parseObject(c.reply);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(scenarioErrorOf([&] { toolCalls(reply); }), invalidExchange);
        } else {
            EXPECT_EQ(toolCalls(reply), c.expected);
        }
    }
}

TEST(AssistantContext, WritesTheFourKeysInOrderWithSortedKeysInside)
{
    // The three turns cover a filled, an absent and an empty document list; the last two must come
    // out alike, without a documents key.
    const QList<AssistantTurn> history{
        {AssistantTurn::Role::user, u"Une séance sur https://exemple.fr/a"_s,
         QList<AssistantDocument>{document(u"plan.txt"_s, u"Texte"_s, false),
                                  document(u"long.pdf"_s, u"Début"_s, true)}},
        {AssistantTurn::Role::assistant, u"Pour quel niveau ?"_s, std::nullopt},
        {AssistantTurn::Role::user, u"Cinquième \"A\""_s, QList<AssistantDocument>{}},
    };
    const Scenario scenario(parseObject(
        R"({"sessions":[{"id":"m1","objectives":"","activities":[{"id":"a1","duration":20,
            "type":"read"}]}],"meta":{"name":"N/A"}})"));
    const QList<JSONValue> exchanges{
        JSONObject{{u"assistant"_s, JSONObject{{u"kind"_s, u"tool"_s}}},
                   {u"result"_s, JSONObject{{u"valid"_s, true}}}}};

    const QString text = context(scenario, history, exchanges);
    // Compared as text because order matters: conversation, scenario, analysis and tool_exchanges
    // at the top, sorted keys below. The truncated flag is written only when true, and slashes are
    // left unescaped. The analysis follows from one 20-minute activity of type read: with no group
    // or evaluation given, its minutes fall under the empty key, and m1 is listed because its
    // objectives are blank.
    EXPECT_EQ(
        text,
        u"{\"conversation\":["
        "{\"content\":\"Une séance sur https://exemple.fr/a\",\"documents\":["
        "{\"name\":\"plan.txt\",\"text\":\"Texte\"},"
        "{\"name\":\"long.pdf\",\"text\":\"Début\",\"truncated\":true}],\"role\":\"user\"},"
        "{\"content\":\"Pour quel niveau ?\",\"role\":\"assistant\"},"
        "{\"content\":\"Cinquième \\\"A\\\"\",\"role\":\"user\"}],"
        "\"scenario\":{\"meta\":{\"name\":\"N/A\"},\"sessions\":[{\"activities\":[{\"duration\":20,"
        "\"id\":\"a1\",\"type\":\"read\"}],\"id\":\"m1\",\"objectives\":\"\"}]},"
        "\"analysis\":{\"activities\":1,\"minutes\":20,\"minutes_by_evaluation\":{\"\":20},"
        "\"minutes_by_group\":{\"\":20},\"minutes_by_type\":{\"read\":20},\"moments\":1,"
        "\"moments_without_objectives\":[\"m1\"],\"planned_minutes\":0},"
        "\"tool_exchanges\":[{\"assistant\":{\"kind\":\"tool\"},\"result\":{\"valid\":true}}]}"_s);
}

// A scenario that cannot be written at all (a non-finite number) shows that an over-long
// conversation is refused before the scenario is encoded.
TEST(AssistantContext, AnOverLongConversationFailsBeforeTheScenario)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario unwritable(
        JSONObject{{u"meta"_s, JSONObject{{u"x"_s, std::numeric_limits<double>::quiet_NaN()}}},
                   {u"sessions"_s, JSONArray()}});
    const QList<AssistantTurn> huge{
        {AssistantTurn::Role::user, QString(maxExchangeBytes, u'a'), std::nullopt}};
    EXPECT_EQ(scenarioErrorOf([&] { context(unwritable, huge, {}); }), tooLarge);
    // Shows that the scenario really cannot be written: with an empty conversation, encoding
    // reaches the NaN and fails with a different error.
    EXPECT_THROW(context(unwritable, {}, {}), JSONWriteError);
}

TEST(AssistantContext, SizeLimitCountsBytesAfterEveryPair)
{
    L10n::Scope fr(u"fr"_s);
    // {"a":1 is 6 bytes; ,"b":"é" adds 9 (é is two bytes); the brace one more.
    const Pairs a{{u"a"_s, 1}};
    const Pairs b{{u"b"_s, u"é"_s}};
    // encodePrefix() leaves the object open, so its limit of 6 covers no closing brace;
    // finishObject() continues from there and counts the prefix within its own limit.
    EXPECT_EQ(encodePrefix(a, 6), QByteArray(R"({"a":1)"));
    EXPECT_EQ(scenarioErrorOf([&] { encodePrefix(a, 5); }), tooLarge);
    EXPECT_EQ(finishObject(encodePrefix(a, 6), b, 16), u"{\"a\":1,\"b\":\"é\"}"_s);
    // At 15 the pairs fit, 6 + 9, and the brace is what fails; at 14 the second pair is already
    // too much. Testing both keeps the brace from being left out of the count.
    EXPECT_EQ(scenarioErrorOf([&] { finishObject(encodePrefix(a, 6), b, 15); }), tooLarge);
    EXPECT_EQ(scenarioErrorOf([&] { finishObject(encodePrefix(a, 6), b, 14); }), tooLarge);
    // An object with no pairs at all is still closed, in 2 bytes, and a first pair that follows
    // the bare opening brace gets no comma.
    EXPECT_EQ(finishObject(encodePrefix({}, 1), {}, 2), u"{}"_s);
    EXPECT_EQ(finishObject(encodePrefix({}, 1), b, 100), u"{\"b\":\"é\"}"_s);

    QByteArray full("{");
    full += QByteArray(maxExchangeBytes - 1, ' ');
    EXPECT_EQ(scenarioErrorOf([&] { finishObject(full, {}, maxExchangeBytes); }), tooLarge);
}

// What the context writes, the model's side reads back as the same values.
TEST(AssistantContext, ReadsBackAsTheValuesGiven)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto text = [&](int length) {
            // Includes characters that JSON must escape, such as quotes, backslashes, newlines and
            // tabs, and braces that would mislead a reader counting them inside strings.
            static const QString alphabet = u"aé\"\\/\n\t{}[]’ 😀"_s;
            QString out;
            for (int i = 0; i < length; ++i)
                out += alphabet.at(qsizetype(random() % alphabet.size()));
            return out;
        };
        QList<AssistantTurn> history;
        for (unsigned t = 0, n = random() % 5; t < n; ++t) {
            AssistantTurn turn{random() % 2 ? AssistantTurn::Role::user
                                            : AssistantTurn::Role::assistant,
                               text(int(random() % 30)), std::nullopt};
            // Leaves the list absent for some turns; otherwise it holds zero to two documents, so
            // absent, empty and filled lists can all occur.
            if (random() % 2) {
                turn.documents = QList<AssistantDocument>();
                for (unsigned d = 0, k = random() % 3; d < k; ++d)
                    turn.documents->append(
                        document(text(5), text(int(random() % 50)), random() % 2 == 0));
            }
            history.append(turn);
        }
        JSONArray sessions;
        for (unsigned m = 0, n = random() % 4; m < n; ++m) {
            JSONArray activities;
            // Durations go from 0 to 49.75 in steps of 0.25, which a double holds exactly, so the
            // equality checks below do not depend on rounding.
            for (unsigned a = 0, k = random() % 4; a < k; ++a)
                activities.append(JSONObject{{u"id"_s, text(4)},
                                             {u"duration"_s, double(random() % 200) / 4},
                                             {u"type"_s, text(3)}});
            sessions.append(JSONObject{{u"id"_s, text(4)}, {u"activities"_s, activities}});
        }
        const Scenario scenario(
            JSONObject{{u"meta"_s, JSONObject{{u"name"_s, text(8)}}}, {u"sessions"_s, sessions}});
        const QList<JSONValue> exchanges{
            JSONObject{{u"assistant"_s, text(10)}, {u"result"_s, JSONArray{1.5, nullptr}}}};

        const JSONObject read =
            JSONValue::parse(context(scenario, history, exchanges).toUtf8()).toObject();
        // The parsed object lists its keys sorted, so this proves which keys exist but not the
        // order in which they were written.
        EXPECT_EQ(read.keys(), QStringList({u"analysis"_s, u"conversation"_s, u"scenario"_s,
                                            u"tool_exchanges"_s}));
        EXPECT_EQ(read.value(u"conversation"_s), conversation(history));
        EXPECT_EQ(read.value(u"scenario"_s), JSONValue(scenario.fields));
        EXPECT_EQ(read.value(u"analysis"_s), AssistantTools::analysis(scenario));
        EXPECT_EQ(read.value(u"tool_exchanges"_s),
                  JSONValue(JSONArray(std::vector<JSONValue>(exchanges.begin(), exchanges.end()))));
        const JSONArray sent = read.value(u"conversation"_s).toArray();
        ASSERT_EQ(sent.size(), history.size());
        for (qsizetype t = 0; t < history.size(); ++t) {
            const JSONObject entry = sent.at(t).toObject();
            EXPECT_EQ(entry.value(u"content"_s), JSONValue(history[t].content));
            const bool hasDocuments = history[t].documents && !history[t].documents->isEmpty();
            EXPECT_EQ(entry.contains(u"documents"_s), hasDocuments);
        }
    }
}

TEST(AssistantTurnJSON, KeepsAbsentAndEmptyDocumentListsApart)
{
    L10n::Scope fr(u"fr"_s);
    const AssistantTurn bare{AssistantTurn::Role::assistant, u"Réponse"_s, std::nullopt};
    // The stored form must keep what the sent context drops: no list and an empty list make
    // different turns and survive the round trip as such.
    AssistantTurn empty = bare;
    empty.documents = QList<AssistantDocument>();
    EXPECT_NE(bare, empty);
    EXPECT_EQ(AssistantTurn::fromJSON(bare.toJSON()), bare);
    EXPECT_EQ(AssistantTurn::fromJSON(empty.toJSON()), empty);
    EXPECT_FALSE(bare.toJSON().toObject().contains(u"documents"_s));

    AssistantTurn withFile{AssistantTurn::Role::user, u"Voici"_s,
                           QList<AssistantDocument>{document(u"a.txt"_s, u"x"_s, true)}};
    const AssistantTurn read = AssistantTurn::fromJSON(withFile.toJSON());
    ASSERT_TRUE(read.documents && read.documents->size() == 1);
    EXPECT_EQ(read.documents->first().name, u"a.txt"_s);
    EXPECT_TRUE(read.documents->first().truncated);

    // Role names are matched exactly, so "User" is refused like an unknown role. A document
    // without the truncated flag is refused too, although the context omits that key when it is
    // false, so the context's form of a turn cannot always be read back here.
    for (const char *json :
         {R"({"role":"system","content":"x"})", R"({"role":"User","content":"x"})",
          R"({"content":"x"})", R"({"role":"user","content":3})",
          R"({"role":"user","content":"x","documents":{}})",
          R"({"role":"user","content":"x","documents":[{"name":"a","text":"b"}]})", R"([])"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(AssistantTurn::fromJSON(JSONValue::parse(json)), ScenarioError);
    }
}
