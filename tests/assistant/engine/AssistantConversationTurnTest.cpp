/*
 * Runs AssistantConversation::reply from end to end against a scripted model, so each test fixes
 * the model's answers and then checks both the outcome and the requests those answers led to.
 * turn() plays one exchange on the reference scenario and returns a reply or an error text. The
 * scripted model keeps each request in calls, and context() and exchanges() parse the JSON sent in
 * them. Localised texts are compared in full, so the L10n::Scope a test needs must be open before
 * it calls turn(). The last test stands apart and checks parallelDrafts against a table of
 * providers.
 */
#include "assistant/engine/AssistantConversationTurn.h"

#include "model/L10n.h"
#include "support/RunTask.h"
#include "support/assistant/engine/ReferenceScenario.h"
#include "support/assistant/engine/ScriptedModel.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The result of one turn. When the turn throws, reply stays empty and error holds the text of the
// failure, which is why tests stream error into the assertion on reply.
struct Outcome
{
    std::optional<AssistantReply> reply;
    QString error;
};

// Runs one turn to its end. A test that passes a cancel token or a progress list must keep it
// alive until this returns, since both are used through bare pointers.
Outcome turn(test::ScriptedModel &model, int parallelDrafts = 6, CancelToken *cancel = nullptr,
             QList<AssistantProgress> *progress = nullptr)
{
    // The history holds one user message, so anything else a later request tells the model comes
    // from the scenario or from exchanges made during this turn.
    const QList<AssistantTurn> history{
        AssistantTurn{AssistantTurn::Role::user, u"Aide-moi"_s, std::nullopt}};
    Outcome outcome;
    // The reply is assigned inside the callable. If runTask throws, the assignment never happens
    // and reply is still nullopt.
    outcome.error = test::failureOf([&] {
        outcome.reply = test::runTask(AssistantConversation::reply(
            test::referenceScenario(), history, QString(), parallelDrafts,
            [progress](const AssistantProgress &value) {
                // A callback is passed in every case, even when the test gave no list, so the
                // pointer has to be checked here.
                if (progress)
                    progress->append(value);
            },
            model.generate(), cancel));
    });
    return outcome;
}

// The context of the index-th request.
JSONObject context(const test::ScriptedModel &model, qsizetype index)
{
    // Index 0 is the request that opens the turn. Index 1 is the one sent after the first answer
    // was handled, so the effect of answer n shows in request n + 1.
    return test::object(model.calls.at(index).user.toUtf8());
}

// The record a request carries of the turn so far. Each entry read here pairs the model's own
// answer, under assistant, with what it was told in return, under result. The list grows with the
// turn: the seventh request of a tool-only turn holds six.
JSONArray exchanges(const test::ScriptedModel &model, qsizetype index)
{
    return context(model, index).value(u"tool_exchanges"_s).toArray();
}

// Builds an answer that speaks to the user without a proposal. Going through JSONValue escapes
// quotes and line breaks in the text, which pasting strings together would not.
QString message(const QString &text)
{
    return QString::fromUtf8(
        JSONValue(JSONObject{{u"kind"_s, u"message"_s}, {u"message"_s, text}}).toJson({false}));
}

// Builds an answer with a single tool call, its name and arguments at the top level. The grouped
// form puts a calls array there instead.
QString call(const QString &name, const JSONObject &arguments)
{
    return QString::fromUtf8(
        JSONValue(
            JSONObject{{u"kind"_s, u"tool"_s}, {u"name"_s, name}, {u"arguments"_s, arguments}})
            .toJson({false}));
}

// Ends a turn whose answer breaks the protocol. It also starts the feedback sent to the model
// after a first unreadable answer.
const QString kInvalid =
    u"Le modèle n’a pas renvoyé un échange valide. Réessayez ou choisissez un autre modèle."_s;
const QString kStepLimit =
    u"L’assistant n’a pas terminé sa proposition dans le nombre d’étapes prévu. Précisez votre "
    "demande ou demandez une modification plus courte."_s;
// Goes to the model, not to the user: it is the next field beside the error of a refused proposal.
const QString kCorrection = u"La proposition refusée est maintenant scenario, avec ses "
                            "identifiants. Corrige seulement l’erreur : renvoie par leur id les "
                            "éléments concernés, sans réécrire le reste."_s;

} // namespace

// A bare scenario is one sent without the kind wrapper. It has no message of its own, so the
// reply's text is built from the scenario.
TEST(AssistantTurn, BareScenarioIsProposedWithItsSummaryOrFailsWithoutCorrection)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // The answer sits in a Markdown code fence, which must be stripped before parsing. Its two
    // sessions carry only their ids, so the 60 min in the summary cannot come from the model's
    // text.
    model.replies({u"```json\n{\"meta\":{\"name\":\"Lumière\"},\"sessions\":[{\"id\":\"m1\"},"
                   "{\"id\":\"m2\"}]}\n```"_s});
    const Outcome ok = turn(model);
    ASSERT_TRUE(ok.reply) << ok.error.toStdString();
    EXPECT_EQ(ok.reply->message, u"Proposition prête : Lumière, 2 moments, 60 min."_s);
    ASSERT_TRUE(ok.reply->proposal);
    EXPECT_EQ(ok.reply->proposal->name(), u"Lumière"_s);

    test::ScriptedModel refused;
    // The type danser is not accepted. The second answer is there to stay unread: one recorded
    // call proves that no correction was requested.
    refused.replies({u"{\"meta\":{},\"sessions\":[{\"id\":\"m1\",\"activities\":[{\"id\":\"a1\","
                     "\"type\":\"danser\"}]}]}"_s,
                     message(u"jamais lu"_s)});
    const Outcome failed = turn(refused);
    EXPECT_FALSE(failed.reply);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(refused.calls.size(), 1);
}

TEST(AssistantTurn, ProposalWithoutScenarioProposesTheWorkingCopyWithTheToolsChanges)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // The tool call changes the title of a1, then the proposal comes without a scenario. The
    // tool's change can reach the reply only through the working copy kept between the two steps.
    model.replies(
        {call(u"update_activity"_s, {{u"activity_id"_s, u"a1"_s},
                                     {u"changes"_s, JSONObject{{u"title"_s, u"Observer"_s}}}}),
         u"{\"kind\":\"proposal\",\"message\":\"Titre changé\"}"_s});
    const Outcome outcome = turn(model);
    ASSERT_TRUE(outcome.reply) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reply->message, u"Titre changé"_s);
    EXPECT_EQ((*outcome.reply->proposal->activity(0, 0))[u"title"_s], u"Observer"_s);
    // The second request saw the changed copy and the tool's exchange.
    EXPECT_EQ(Scenario(context(model, 1).value(u"scenario"_s).toObject())
                  .activity(0, 0)
                  ->fields.value(u"title"_s),
              JSONValue(u"Observer"_s));
    // Must be an ASSERT, because the next check indexes the array.
    ASSERT_EQ(exchanges(model, 1).size(), 1);
    EXPECT_EQ(exchanges(model, 1)[0].toObject().value(u"result"_s),
              JSONValue(JSONObject{{u"activity_id"_s, u"a1"_s}, {u"updated"_s, true}}));
}

// Covers two kinds of feedback in one turn: the refused proposal, then the plain message that
// follows it. The second message in a row is accepted, so the model is sent back only once for
// that.
TEST(AssistantTurn, RefusalsAreFedBackAndAPlainMessageAfterOneIsAskedAgain)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // The scenario is a string instead of an object. That answer is refused, the first question is
    // sent back and the second is shown, which makes three calls.
    model.replies({u"{\"kind\":\"proposal\",\"message\":\"Voici\",\"scenario\":\"texte\"}"_s,
                   message(u"Une question ?"_s), message(u"Vraiment une question ?"_s)});
    const Outcome outcome = turn(model);
    ASSERT_TRUE(outcome.reply) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reply->message, u"Vraiment une question ?"_s);
    EXPECT_FALSE(outcome.reply->proposal);
    ASSERT_EQ(model.calls.size(), 3);

    // Request 1 reports on answer 0, the refused proposal.
    const JSONObject refusal = exchanges(model, 1)[0].toObject();
    EXPECT_EQ(refusal.value(u"result"_s),
              JSONValue(JSONObject{{u"error"_s, u"Le scénario proposé doit être un objet JSON."_s},
                                   {u"next"_s, kCorrection}}));
    // Not completed: the working copy stays, and the reply is shown as the model wrote it.
    EXPECT_EQ(refusal.value(u"assistant"_s).toObject().value(u"scenario"_s), JSONValue(u"texte"_s));
    // A string cannot be merged into anything, so the model still sees the reference scenario
    // unchanged.
    EXPECT_EQ(context(model, 1).value(u"scenario"_s), JSONValue(test::referenceScenario().fields));
    // Entry 1 of request 2 is the feedback on the first question. Only its opening words are
    // compared.
    EXPECT_TRUE(exchanges(model, 2)[1]
                    .toObject()
                    .value(u"result"_s)
                    .toObject()
                    .value(u"error"_s)
                    .toString()
                    .startsWith(u"L’enseignant n’a reçu ni ce message"_s));
}

TEST(AssistantTurn, ARefusedCompletedProposalBecomesTheWorkingCopy)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // The first proposal is a proper object with a new title for m1 but a bad type for a1. The
    // second corrects the type and leaves the title out.
    model.replies(
        {u"{\"kind\":\"proposal\",\"message\":\"Voici\",\"scenario\":{\"sessions\":[{\"id\":"
         "\"m1\",\"title\":\"Nouveau titre\",\"activities\":[{\"id\":\"a1\",\"type\":\"danser\"}]}]}}"_s,
         u"{\"kind\":\"proposal\",\"message\":\"Corrigé\",\"scenario\":{\"sessions\":[{\"id\":"
         "\"m1\",\"activities\":[{\"id\":\"a1\",\"type\":\"practice\"}]}]}}"_s});
    const Outcome outcome = turn(model);
    ASSERT_TRUE(outcome.reply) << outcome.error.toStdString();
    const JSONObject second = context(model, 1);
    EXPECT_EQ(Scenario(second.value(u"scenario"_s).toObject()).moments()[0][u"title"_s],
              u"Nouveau titre"_s);
    const JSONObject refusal = exchanges(model, 1)[0].toObject();
    // The recorded answer carries a marker in place of its scenario, because the same request
    // already holds the completed candidate under scenario.
    EXPECT_EQ(refusal.value(u"assistant"_s).toObject().value(u"scenario"_s),
              JSONValue(u"(devenu scenario)"_s));
    EXPECT_EQ(refusal.value(u"result"_s).toObject().value(u"next"_s), JSONValue(kCorrection));
    // The correction worked on the refused candidate: its title survived.
    EXPECT_EQ(outcome.reply->proposal->moments()[0][u"title"_s], u"Nouveau titre"_s);
    EXPECT_EQ((*outcome.reply->proposal->activity(0, 0))[u"type"_s], u"practice"_s);
}

// A plan gets its own advice after a refusal: repair the plan or write the full proposal, instead
// of the correction text used for proposals.
TEST(AssistantTurn, APlanThatIsNoObjectAsksToFixThePlan)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    QList<AssistantProgress> progress;
    // The scenario is an array, so the plan is refused. The two messages give the turn something
    // to end on, and its outcome is not checked.
    model.replies({u"{\"kind\":\"plan\",\"message\":\"Plan\",\"scenario\":[1]}"_s, message(u"a"_s),
                   message(u"b"_s)});
    turn(model, 6, nullptr, &progress);
    const JSONObject result = exchanges(model, 1)[0].toObject().value(u"result"_s).toObject();
    EXPECT_EQ(result.value(u"error"_s),
              JSONValue(u"Le plan doit contenir scenario, avec meta et sessions."_s));
    EXPECT_EQ(result.value(u"next"_s),
              JSONValue(u"Corrige le plan, ou fournis la proposition complète (kind=proposal) en "
                        "rédigeant toi-même ses moments."_s));
    // The whole turn must report exactly one progress value, equal to a default-constructed one.
    EXPECT_EQ(progress, QList<AssistantProgress>{AssistantProgress{}});
}

// A tool answer may group several calls. The blocks cover the limit of 12, an unreadable call, an
// unknown tool and an empty group.
TEST(AssistantTurn, ToolCallsPerReplyAndTheirRefusals)
{
    // Builds one answer with the given number of calls to analyze, without arguments.
    const auto calls = [](int count) {
        JSONArray list;
        for (int i = 0; i < count; ++i)
            list.append(JSONObject{{u"name"_s, u"analyze"_s}});
        return QString::fromUtf8(
            JSONValue(JSONObject{{u"kind"_s, u"tool"_s}, {u"calls"_s, list}}).toJson({false}));
    };
    {
        test::ScriptedModel model;
        model.replies({calls(12), message(u"ok"_s)});
        ASSERT_TRUE(turn(model).reply);
        // A group gives an array with one result for each call. Looking for minutes in entry 11
        // shows that the last call within the limit really ran.
        const JSONArray results = exchanges(model, 1)[0].toObject().value(u"result"_s).toArray();
        EXPECT_EQ(results.size(), 12);
        EXPECT_TRUE(results[11].toObject().contains(u"minutes"_s));
    }
    {
        L10n::Scope en(u"en"_s);
        test::ScriptedModel model;
        model.replies({calls(13), message(u"ok"_s)});
        ASSERT_TRUE(turn(model).reply);
        // With 13 calls the group is refused as a whole: the result is one error object instead of
        // an array. The turn goes on and still ends with a reply.
        EXPECT_EQ(exchanges(model, 1)[0].toObject().value(u"result"_s),
                  JSONValue(JSONObject{{u"error"_s, u"Group at most 12 calls per turn."_s}}));
    }
    {
        L10n::Scope fr(u"fr"_s);
        test::ScriptedModel model;
        // The third entry is the string x, not an object.
        model.replies(
            {u"{\"kind\":\"tool\",\"calls\":[{\"name\":\"inconnu\"},{\"name\":\"update_activity\","
             "\"arguments\":{\"activity_id\":\"a2\",\"changes\":{\"duration\":40}}},\"x\"]}"_s,
             message(u"ok"_s)});
        EXPECT_EQ(turn(model).error, kInvalid);
        // The malformed third call fails the reading of the calls before any runs.
        EXPECT_EQ(model.calls.size(), 1);

        test::ScriptedModel refusing;
        // The same two calls without the malformed entry. The unknown tool yields an error in its
        // own place, and the call after it still runs.
        refusing.replies(
            {u"{\"kind\":\"tool\",\"calls\":[{\"name\":\"inconnu\"},{\"name\":\"update_activity\","
             "\"arguments\":{\"activity_id\":\"a2\",\"changes\":{\"duration\":40}}}]}"_s,
             u"{\"kind\":\"proposal\",\"message\":\"Plus long\"}"_s});
        const Outcome outcome = turn(refusing);
        ASSERT_TRUE(outcome.reply) << outcome.error.toStdString();
        const JSONArray results = exchanges(refusing, 1)[0].toObject().value(u"result"_s).toArray();
        EXPECT_EQ(
            results[0],
            JSONValue(JSONObject{{u"error"_s, u"Cet outil n’est pas disponible dans Lumetra."_s}}));
        // Activity a2 is the second of the first moment, hence (0, 1). Its 40 minutes come from
        // the tool, as the proposal has no scenario.
        EXPECT_EQ(outcome.reply->proposal->activity(0, 1)->duration(), 40);
    }
    {
        test::ScriptedModel model;
        // An empty group counts as an invalid exchange, not as a tool step with no results.
        model.replies({u"{\"kind\":\"tool\",\"calls\":[]}"_s});
        L10n::Scope fr(u"fr"_s);
        EXPECT_EQ(turn(model).error, kInvalid);
    }
}

TEST(AssistantTurn, StepLimit)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel tools;
    // This model asks for a tool on every request, so only the step limit can end the turn.
    tools.answer = [](const test::ScriptedModel::Call &, qsizetype) {
        return call(u"analyze"_s, {});
    };
    EXPECT_EQ(turn(tools).error, kStepLimit);
    // Requests 0 to 6 are sent, and the last one carries the six exchanges before it. The seventh
    // answer is again a tool call, and the turn fails instead of sending an eighth request.
    EXPECT_EQ(tools.calls.size(), 7);
    EXPECT_EQ(exchanges(tools, 6).size(), 6);

    // At step 6 a message is shown even right after a refusal.
    test::ScriptedModel late;
    // Answers 0 to 4 are tool calls, answer 5 is a proposal refused because its scenario is a
    // number, and answer 6 is the message. Earlier in a turn that message would have been sent
    // back.
    late.answer = [](const test::ScriptedModel::Call &, qsizetype index) {
        if (index < 5)
            return call(u"analyze"_s, {});
        if (index == 5)
            return u"{\"kind\":\"proposal\",\"message\":\"m\",\"scenario\":3}"_s;
        return message(u"Je reformule ma question."_s);
    };
    const Outcome outcome = turn(late);
    ASSERT_TRUE(outcome.reply) << outcome.error.toStdString();
    EXPECT_EQ(outcome.reply->message, u"Je reformule ma question."_s);
    EXPECT_EQ(late.calls.size(), 7);
}

// Text that is not JSON gets one second chance per turn, unlike readable JSON that breaks the
// protocol.
TEST(AssistantTurn, OneUnreadableReplyIsAnsweredOnce)
{
    L10n::Scope fr(u"fr"_s);
    // Longer than the part sent back to the model: of these 1500 characters, 1000 must appear in
    // the next request.
    const QString prose = QString(1500, u'x');
    test::ScriptedModel model;
    model.replies({prose, message(u"Lisible"_s)});
    const Outcome outcome = turn(model);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->message, u"Lisible"_s);
    const JSONObject unreadable = exchanges(model, 1)[0].toObject();
    EXPECT_EQ(unreadable.value(u"assistant"_s),
              JSONValue(JSONObject{{u"texte_illisible"_s, QString(1000, u'x')}}));
    EXPECT_EQ(unreadable.value(u"result"_s),
              JSONValue(JSONObject{
                  {u"error"_s, QString(kInvalid + u" Renvoie un seul objet JSON conforme "
                                                  "au protocole, sans texte autour."_s)}}));

    // The second unreadable answer ends the turn, so the valid third one is never requested.
    test::ScriptedModel twice;
    twice.replies({u"?"_s, u"??"_s, message(u"jamais"_s)});
    EXPECT_EQ(turn(twice).error, kInvalid);
    EXPECT_EQ(twice.calls.size(), 2);
}

TEST(AssistantTurn, InvalidExchangesEndTheTurn)
{
    L10n::Scope fr(u"fr"_s);
    // All five parse as JSON but break the protocol: no kind, an unknown kind, a message of blanks
    // only, a tool name that is a number, and an empty object.
    for (const QString &reply :
         {u"{\"message\":\"sans kind\"}"_s, u"{\"kind\":\"autre\",\"message\":\"m\"}"_s,
          u"{\"kind\":\"message\",\"message\":\"  \"}"_s, u"{\"kind\":\"tool\",\"name\":3}"_s,
          u"{}"_s}) {
        SCOPED_TRACE(reply.toStdString());
        // A fresh model for each case, so that the count of one call below belongs to that case
        // alone.
        test::ScriptedModel model;
        model.replies({reply, message(u"jamais"_s)});
        EXPECT_EQ(turn(model).error, kInvalid);
        EXPECT_EQ(model.calls.size(), 1);
    }
}

TEST(AssistantTurn, TheModelCallsFailureAndCancellationEndTheTurn)
{
    test::ScriptedModel failing;
    // The return type is spelled out because the body only throws, and the compiler would
    // otherwise deduce void.
    failing.answer = [](const test::ScriptedModel::Call &, qsizetype) -> QString {
        throw ScenarioError::invalid(u"Le serveur a refusé la clé."_s);
    };
    // The text of a failed model call reaches the caller unchanged, with no protocol message
    // around it.
    EXPECT_EQ(turn(failing).error, u"Le serveur a refusé la clé."_s);

    test::ScriptedModel never;
    never.replies({message(u"jamais"_s)});
    CancelToken cancel;
    // Cancelled before the turn starts, so no request may be sent at all.
    cancel.cancel();
    EXPECT_EQ(turn(never, 6, &cancel).error, u"(cancelled)"_s);
    EXPECT_TRUE(never.calls.isEmpty());

    // Cancelled while the model answers: the request stops at once, not after its delay.
    test::ScriptedModel slow;
    slow.replies({message(u"trop tard"_s)});
    slow.delayMs = [](const test::ScriptedModel::Call &, qsizetype) { return 10'000; };
    CancelToken stop;
    // The timer fires only if an event loop runs while the turn is waiting. The token is also the
    // context object, so the timer cannot call it once it is destroyed.
    QTimer::singleShot(20, &stop, &CancelToken::cancel);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(turn(slow, 6, &stop).error, u"(cancelled)"_s);
    // The bound lies far from both ends: cancellation comes at about 20 ms, while the answer would
    // take 10 s.
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_EQ(slow.cancelled, 1);
}

TEST(AssistantTurn, ParallelDraftsFollowTheProvider)
{
    // The first two providers give 0 even when their address is not local. For compatible the
    // address decides: localhost and the IPv6 loopback give 0, a remote host 6. An unknown
    // provider and an address that is no URL still give 6.
    const struct
    {
        QString provider;
        QString endpoint;
        int drafts;
    } cases[] = {
        {u"ollama"_s, u"http://192.0.2.1:11434"_s, 0},
        {u"lmstudio"_s, u"https://models.example"_s, 0},
        {u"compatible"_s, u"http://localhost:8000/v1"_s, 0},
        {u"compatible"_s, u"http://[::1]:8000/v1"_s, 0},
        {u"compatible"_s, u"https://api.example/v1"_s, 6},
        {u"inconnu"_s, u"https://api.example/v1"_s, 6},
        {u"openai"_s, u"not a url"_s, 6},
        {u"claude"_s, u"https://claude.ai"_s, 3},
        {u"grok"_s, u"https://grok.com"_s, 3},
        {u"antigravity"_s, u"https://antigravity.google"_s, 3},
        {u"chatgpt"_s, u"https://api.openai.com/v1"_s, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.provider + u' ' + c.endpoint).toStdString());
        EXPECT_EQ(AssistantConversation::parallelDrafts(
                      AIConfiguration{c.provider, c.endpoint, u"m"_s, AIEffort::low}),
                  c.drafts);
    }
}
