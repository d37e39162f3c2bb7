/*
 * Checks how a field-writing request is turned into prompts, how the model's reply is read back,
 * and how FieldAssistantModel runs one request from start to proposal or error. The request tests
 * are plain calls on values. The model tests replace the network call with ScriptedGenerate, which
 * records each call and suspends until the test answers, fails or cancels it by index. They
 * therefore follow a fixed order: make the request, wait until the call is recorded, settle it,
 * then wait until the model is no longer busy. Unless a block runs inside L10n::withLanguage, the
 * expected texts are French.
 */
#include "ai/accounts/AccountCredentials.h"
#include "ai/accounts/OAuthServiceError.h"
#include "assistant/engine/FieldAssistantModel.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "support/ChatGPTTestAccount.h"
#include "support/FakeCredentials.h"
#include "support/TestWake.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Compared as a whole string, so a change of wording or of the typographic apostrophe breaks every
// case that expects this error.
const QString kUnusable = u"Le modèle n’a pas renvoyé de texte utilisable. Réessayez ou "
                          "choisissez un autre modèle dans les réglages."_s;

// Folds both outcomes into one string so that a table row needs a single expected value. The "! "
// prefix keeps an error from passing as a returned text. An exception of another type escapes and
// fails the test.
QString parsed(const QString &reply)
{
    try {
        return FieldAIRequest::text(reply);
    } catch (const ScenarioError &error) {
        return u"! "_s + error.message();
    }
}

// Deliberately uneven data: the level is unknown to the system, one slider is a string instead of
// an object, and boardLayout and the slider's value are there to show that they stay out of the
// prompt.
Scenario sample()
{
    return Scenario(JSONObject{
        {u"meta"_s,
         JSONObject{{u"name"_s, u"Fractions"_s},
                    {u"schoolSystem"_s, u"fr"_s},
                    {u"schoolLevel"_s, u"inconnu"_s},
                    {u"learningHours"_s, 2},
                    {u"boardLayout"_s, u"grid"_s},
                    {u"sliders"_s, JSONArray{JSONObject{{u"text"_s, u"Comparer"_s},
                                                        {u"categoryLabel"_s, u"Analyser"_s},
                                                        {u"value"_s, 3}},
                                             u"pas un objet"_s}}}},
        {u"sessions"_s, JSONArray{}}});
}

// The activities cover a missing duration, a duration stored as a string, and a valid one. The
// moment's total counts them as 10 + 10 + 25 = 45. The numeric title and the missing type exercise
// the empty-string fallbacks, and the notes must not be sent.
Moment moment()
{
    return Moment(JSONObject{
        {u"id"_s, u"M1"_s},
        {u"title"_s, u"Découverte"_s},
        {u"objectives"_s, u"Comprendre"_s},
        {u"notes"_s, u"non envoyé"_s},
        {u"activities"_s,
         JSONArray{JSONObject{{u"title"_s, u"Lecture"_s}, {u"type"_s, u"read"_s}},
                   JSONObject{{u"title"_s, 4}, {u"duration"_s, u"55"_s}, {u"type"_s, u"autre"_s}},
                   JSONObject{{u"duration"_s, 25}}}}});
}

// The model call as a script: answered or failed by the test, stopped by the request's cancel.
struct ScriptedGenerate
{
    // The returned function keeps a pointer to this script, so the script has to outlive the
    // model; the tests declare it first for that reason.
    FieldAssistantModel::Generate generate()
    {
        return [this](FieldAIRequest request, AIConfiguration, QString key, CancelToken *cancel) {
            // Recorded before run starts, so that size - 1 is this call's own index: the first
            // call gets 0, the second 1. Tests use that number to answer or fail it.
            requests.append(request);
            keys.append(key);
            return run(cancel, requests.size() - 1);
        };
    }
    // The token is held through a QPointer because it may be destroyed while the coroutine is
    // suspended; a null pointer then counts as cancelled.
    QCoro::Task<QString> run(QPointer<CancelToken> cancel, qsizetype index)
    {
        // Cancelling has to wake the loop too, otherwise a stopped call would stay suspended until
        // some other notification.
        QObject::connect(cancel, &CancelToken::cancelled, wake.context(),
                         [this] { wake.notify(); });
        // Conditions are checked again after each wake, since the wake is shared and may announce
        // a reply for another index. A stored reply is looked up before cancellation, so a
        // cancelled call can still deliver one; that is how a late reply can reach the model.
        for (;;) {
            if (replies.contains(index))
                co_return replies.take(index);
            if (failures.contains(index))
                std::rethrow_exception(failures.take(index));
            if (!cancel || cancel->isCancelled())
                throw CancellationError();
            co_await wake.next();
        }
    }
    // The reply is stored before the wake so that the resumed loop finds it. An answer given ahead
    // of its call is kept and returned on the first pass.
    void answer(qsizetype index, const QString &reply)
    {
        replies.insert(index, reply);
        wake.notify();
    }
    // Taking an exception_ptr lets a test throw any exception type through the model call with its
    // type intact.
    void fail(qsizetype index, std::exception_ptr error)
    {
        failures.insert(index, std::move(error));
        wake.notify();
    }

    QList<FieldAIRequest> requests;
    QStringList keys;
    QHash<qsizetype, QString> replies;
    QHash<qsizetype, std::exception_ptr> failures;
    test::Wake wake;
};

// Leaves the instruction unset, which is valid for shortening: that action depends on a non-blank
// original.
FieldAIRequest shortenRequest(const QString &original)
{
    FieldAIRequest request;
    request.label = u"Description"_s;
    request.purpose = FieldAIPurpose::activityDescription;
    request.action = FieldAIAction::shorten;
    request.original = original;
    return request;
}

// A configuration complete enough to reach the generate function. The model name must not be
// empty, or the request ends in an error before the key is read.
AIConfiguration ready()
{
    return AIConfiguration{u"compatible"_s, u"http://127.0.0.1:9/v1"_s, u"m"_s, AIEffort::low};
}

} // namespace

// Surrounding whitespace and one Markdown fence are tolerated, provided the closing fence stands
// on its own line with nothing but whitespace around it. Prose before or after the object is
// refused, extra keys are ignored, and the text is trimmed and must be a non-blank string.
TEST(FieldAIRequest, ReadsOnlyAJsonObjectWithANonBlankText)
{
    // Well-formed JSON of 100,011 characters with a non-blank text, so its refusal can come from
    // its length alone.
    const QString big = u"{\"text\":\""_s + QString(100'000, u'a') + u"\"}"_s;
    const struct
    {
        QString reply;
        QString expected;
    } cases[] = {
        {u"  {\"text\": \"  Bonjour \\n\"}\n"_s, u"Bonjour"_s},
        {u"```json\n{\"text\":\" Un texte \"}\n```"_s, u"Un texte"_s},
        {u"```\n{\"text\":\"a\"}\n \t```"_s, u"a"_s},
        {u"```json\n{\"text\":\"a\"}```"_s, u"! "_s + kUnusable},
        {u"```json\n{\"text\":\"a\"}\n```x"_s, u"! "_s + kUnusable},
        {u"{\"text\":\"  \\n \"}"_s, u"! "_s + kUnusable},
        {u"Voici : {\"text\":\"a\"}"_s, u"! "_s + kUnusable},
        {u"{\"text\":\"a\"} merci"_s, u"! "_s + kUnusable},
        {u"{\"text\":\"a\",\"note\":1}"_s, u"a"_s},
        {u"{\"text\":3}"_s, u"! "_s + kUnusable},
        {u"[{\"text\":\"a\"}]"_s, u"! "_s + kUnusable},
        {u""_s, u"! "_s + kUnusable},
        {big, u"! "_s + kUnusable},
    };
    for (const auto &c : cases) {
        // Cut to 60 characters so that a failure on the oversized reply does not flood the output.
        SCOPED_TRACE(c.reply.left(60).toStdString());
        EXPECT_EQ(parsed(c.reply), c.expected);
    }
}

// Writing depends on the instruction and accepts an empty original; the other actions tested
// depend on the original and accept an empty instruction. Whitespace alone counts as empty in
// both.
TEST(FieldAIRequest, CanGenerateNeedsARequestToWriteAndATextOtherwise)
{
    // Shared by all rows, which is sound because each row sets all three fields that vary.
    FieldAIRequest request;
    const struct
    {
        FieldAIAction action;
        QString instruction;
        QString original;
        bool can;
    } cases[] = {
        {FieldAIAction::write, u" \n"_s, u"texte"_s, false},
        {FieldAIAction::write, u"Écris"_s, u""_s, true},
        {FieldAIAction::shorten, u"Raccourcis"_s, u"\t "_s, false},
        {FieldAIAction::rephrase, u""_s, u"texte"_s, true},
        {FieldAIAction::clarify, u""_s, u""_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.rawValue().toStdString());
        request.action = c.action;
        request.instruction = c.instruction;
        request.original = c.original;
        EXPECT_EQ(request.canGenerate(), c.can);
    }
    // Raw values are matched with case, so a capitalised name gives no action.
    EXPECT_EQ(FieldAIAction::fromRawValue(u"clarify"_s), FieldAIAction::clarify);
    EXPECT_FALSE(FieldAIAction::fromRawValue(u"Clarify"_s));
}

TEST(FieldAIRequest, UserTextCarriesTheContextOfTheField)
{
    FieldAIRequest request = shortenRequest(u"Texte actuel"_s);
    request.instruction = u"Plus court"_s;
    const Moment m = moment();
    // Index 1 picks the malformed activity, so the fallbacks for wrongly typed values show up in
    // the activity object.
    request.context = FieldAIContext{sample(), m, m.activities()[1]};
    // Parsed back rather than compared as text, which keeps the test independent of spacing and
    // key order.
    const JSONObject user = JSONValue::parse(request.user().toUtf8()).toObject();
    EXPECT_EQ(user.value(u"field"_s), JSONValue(u"Description"_s));
    EXPECT_EQ(user.value(u"current_text"_s), JSONValue(u"Texte actuel"_s));
    EXPECT_EQ(user.value(u"request"_s), JSONValue(u"Plus court"_s));

    const JSONObject scenario = user.value(u"scenario"_s).toObject();
    // An exact key list, so a scenario property that starts leaking into the prompt fails here.
    // The sliders arrive under the name outcomes.
    EXPECT_EQ(scenario.keys(), QStringList({u"learningHours"_s, u"name"_s, u"outcomes"_s,
                                            u"schoolLevel"_s, u"schoolSystem"_s}));
    // A known system becomes its label; a level the system does not list stays as stored.
    EXPECT_EQ(scenario.value(u"schoolSystem"_s), JSONValue(u"France"_s));
    EXPECT_EQ(scenario.value(u"schoolLevel"_s), JSONValue(u"inconnu"_s));
    // The slider that is not an object becomes an empty object instead of being dropped, so the
    // outcomes keep their count and positions.
    EXPECT_EQ(scenario.value(u"outcomes"_s),
              JSONValue(JSONArray{
                  JSONObject{{u"categoryLabel"_s, u"Analyser"_s}, {u"text"_s, u"Comparer"_s}},
                  JSONObject{}}));

    const JSONObject forActivity = user.value(u"moment"_s).toObject();
    // When the field belongs to an activity, its moment is summarised: neither the activity list
    // nor the notes are included.
    EXPECT_EQ(forActivity.keys(), QStringList({u"duration"_s, u"objectives"_s, u"title"_s}));
    // Moment.duration counts 10 for a duration that is not a number.
    EXPECT_EQ(forActivity.value(u"duration"_s), JSONValue(45));
    // The numeric title reads as an empty string and the duration "55" as 0, although the same
    // duration counts as 10 in the moment's total. An unknown type is passed on as stored.
    EXPECT_EQ(user.value(u"activity"_s), JSONValue(JSONObject{{u"title"_s, u""_s},
                                                              {u"description"_s, u""_s},
                                                              {u"instructions"_s, u""_s},
                                                              {u"duration"_s, 0},
                                                              {u"type"_s, u"autre"_s},
                                                              {u"groupMode"_s, u""_s},
                                                              {u"teachingMode"_s, u""_s},
                                                              {u"locationMode"_s, u""_s},
                                                              {u"syncMode"_s, u""_s},
                                                              {u"evaluationMode"_s, u""_s}}));

    // A moment's own field lists its activities, with labels of the interface language.
    request.context = FieldAIContext{std::nullopt, m, std::nullopt};
    // Labels are resolved while user() runs, so the call itself must happen inside withLanguage.
    const JSONObject english = L10n::withLanguage(
        u"en"_s, [&] { return JSONValue::parse(request.user().toUtf8()).toObject(); });
    EXPECT_FALSE(english.contains(u"scenario"_s));
    EXPECT_FALSE(english.contains(u"activity"_s));
    const JSONArray activities =
        english.value(u"moment"_s).toObject().value(u"activities"_s).toArray();
    // An assertion that stops the test, because the lines below index into the array.
    ASSERT_EQ(activities.size(), 3);
    EXPECT_EQ(
        activities[0],
        JSONValue(JSONObject{{u"title"_s, u"Lecture"_s},
                             {u"description"_s, u""_s},
                             {u"duration"_s, 10},
                             {u"type"_s, Pedagogy::label(u"read"_s, Pedagogy::english().type)}}));
    // Guards the comparison above: if the label lookup fell back to the raw value, both sides
    // would be "read" and still agree.
    EXPECT_NE(activities[0].toObject().value(u"type"_s), JSONValue(u"read"_s));
    // A string duration gives 0 here, unlike the missing duration of the first activity, which
    // gives 10.
    EXPECT_EQ(activities[1].toObject().value(u"duration"_s), JSONValue(0));
    EXPECT_EQ(activities[2].toObject().value(u"type"_s), JSONValue(u""_s));
}

TEST(FieldAIRequest, SystemTextInTheInterfaceLanguage)
{
    FieldAIRequest request = shortenRequest(u"x"_s);
    // With an empty verb the guidance says that it is still to be specified.
    request.purpose = FieldAIPurpose::makeOutcome(u"Analyser"_s, QString());
    const QString french = request.system();
    // Pins the order of the parts: the role with its language, the guidance of the purpose, the
    // sentence for the action, then the general rules.
    EXPECT_TRUE(
        french.startsWith(u"Tu aides un enseignant à rédiger un seul champ dans Lumetra, en "
                          "français.\nRédige un seul acquis observable. Niveau de Bloom : "
                          "Analyser. Verbe choisi : à préciser. Respecte ce verbe lorsqu’il "
                          "est renseigné.\nRaccourcis le texte existant en conservant les "
                          "informations essentielles.\nAppuie-toi"_s));
    EXPECT_TRUE(french.endsWith(u"si cela est utile."_s));

    request.purpose = FieldAIPurpose::makeOutcome(u"Analyse"_s, QString());
    EXPECT_EQ(L10n::withLanguage(u"en"_s, [&] { return request.purpose.guidance(); }),
              u"Write a single observable learning outcome. Bloom level: Analyse. Selected verb: "
              "to be specified. Use that verb when provided."_s);
    // A single space is not treated as a missing verb. It is inserted as it is, which explains the
    // two spaces before the full stop in the expected sentence.
    request.purpose = FieldAIPurpose::makeOutcome(u"Analyse"_s, u" "_s);
    request.profile = u"Je suis professeur de mathématiques."_s;
    const QString english = L10n::withLanguage(u"en"_s, [&] { return request.system(); });
    EXPECT_TRUE(english.contains(u"Bloom level: Analyse. Selected verb:  . Use that verb"_s));
    EXPECT_TRUE(
        english.contains(u"Return only a single JSON object {\"text\":\"proposed text\"}"_s));
    EXPECT_TRUE(english.contains(u"Je suis professeur de mathématiques."_s));
    // Without a profile the prompt stops at this sentence; with one, more text follows it. The
    // profile itself keeps the language it was written in.
    EXPECT_FALSE(english.endsWith(u"where helpful."_s));
}

TEST(FieldAssistantModel, OneRequestAtATimeAndOnlyTheCurrentOneCounts)
{
    ScriptedGenerate script;
    // Counts key reads, so the end of the test can tell which requests got as far as the
    // credentials.
    int credentials = 0;
    test::FakeCredentials keys([&](AIConfiguration) -> QCoro::Task<QString> {
        ++credentials;
        co_return u"sk"_s;
    });
    FieldAssistantModel model(keys, script.generate());

    FieldAIRequest write = shortenRequest(u"x"_s);
    write.action = FieldAIAction::write;
    write.instruction = u"  "_s;
    // A request that cannot generate is refused at once and leaves no baseline behind.
    EXPECT_FALSE(model.request(write, ready()).has_value());
    EXPECT_FALSE(model.baseline());

    ASSERT_TRUE(model.request(shortenRequest(u"Texte long"_s), ready()).has_value());
    // Busy is already set when request() returns, before the key is read, which is what makes the
    // second request below fail.
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.baseline(), u"Texte long"_s);
    EXPECT_FALSE(model.request(shortenRequest(u"Autre"_s), ready()).has_value());
    // The model call starts only after the key has been obtained asynchronously, so the event loop
    // must run before the script can be inspected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.requests.size() == 1; }));
    EXPECT_EQ(script.keys, QStringList({u"sk"_s}));

    // Stopping ends the request at once; its late reply changes nothing.
    model.reset();
    EXPECT_FALSE(model.busy());
    script.answer(0, u"{\"text\":\"trop tard\"}"_s);
    // Gives the stopped call time to resume and hand over its reply, so that an empty proposal
    // means it was ignored and not merely pending.
    QTest::qWait(5);
    EXPECT_TRUE(model.proposal().isEmpty());

    ASSERT_TRUE(model.request(shortenRequest(u"Texte long"_s), ready()).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.requests.size() == 2; }));
    // Index 1, because the stopped request still occupies index 0 in the script.
    script.answer(1, u"{\"text\":\" Texte \"}"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_EQ(model.proposal(), u"Texte"_s);
    EXPECT_FALSE(model.error());
    // A proposal applies while the field still holds the text it was made from. The check changes
    // nothing: after a refusal for edited text, the original text is accepted again.
    EXPECT_TRUE(model.canApply(u"Texte long"_s));
    EXPECT_FALSE(model.canApply(u"Texte long modifié"_s));
    EXPECT_TRUE(model.canApply(u"Texte long"_s));

    ASSERT_TRUE(model.request(shortenRequest(u"Texte long"_s), ready()).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.requests.size() == 3; }));
    script.answer(2, u"Voici le texte."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_EQ(model.error(), kUnusable);
    // The text still matches the baseline, yet the failed request leaves nothing to apply, not
    // even the earlier proposal.
    EXPECT_FALSE(model.canApply(u"Texte long"_s));

    // A configuration without a model fails before any credential is read.
    AIConfiguration none = ready();
    none.model.clear();
    // The request is accepted and the missing model is reported later through error(), unlike the
    // blank instruction, which is refused immediately.
    ASSERT_TRUE(model.request(shortenRequest(u"Texte long"_s), none).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_EQ(model.error(), u"Choisissez un modèle dans les réglages de l’assistant."_s);
    // Three reads for the three accepted requests that had a model, the stopped one included. The
    // two refused requests and the one without a model add none.
    EXPECT_EQ(credentials, 3);
    EXPECT_EQ(script.requests.size(), 3);
}

// Uses real AccountCredentials over a test account, so that a failure of the model call can be
// followed through to the state of the sign-in.
TEST(FieldAssistantModel, ARefusedChatGPTTokenSignsOutTheAccountOfTheRequest)
{
    ScriptedGenerate script;
    test::ChatGPTTestAccount account(true, {u"A"_s});
    AccountCredentials credentials(account.auth);
    FieldAssistantModel model(credentials, script.generate());
    const AIConfiguration chatgpt{u"chatgpt"_s, AIProvider(AIProvider::chatgpt).defaultEndpoint(),
                                  u"gpt"_s, AIEffort::low};
    ASSERT_TRUE(model.request(shortenRequest(u"x"_s), chatgpt).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.requests.size() == 1; }));
    // The 401 is thrown from the generate call, after a token was supplied, so it stands for a
    // token the service refuses rather than a failed sign-in.
    script.fail(0, std::make_exception_ptr(OAuthServiceError(401, std::nullopt)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_TRUE(model.error().has_value());
    // Checked first because the next line dereferences it. The account stays the active one and
    // merely stops being connected.
    ASSERT_TRUE(account.auth.activeAccount());
    EXPECT_FALSE(account.auth.activeAccount()->connected);
}
