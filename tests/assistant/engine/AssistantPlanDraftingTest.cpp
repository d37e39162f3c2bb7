/*
 * Checks how the outlined entries of a plan become full moments through parallel model requests,
 * with a scripted model in place of a provider. Most tests call draft(), which runs
 * AssistantConversation::drafted on the reference scenario and gathers the result, the error and
 * the progress in an Outcome. The last three run a whole turn with AssistantConversation::reply,
 * where the model's first answer is the plan itself. The scripted answers and delays tell requests
 * apart by their moment_index or by the number of the call. Messages are compared in French, so a
 * French L10n::Scope must be in place before the code under test runs.
 */
#include "assistant/engine/AssistantPlanDrafting.h"

#include "assistant/engine/AssistantConversationTurn.h"
#include "model/L10n.h"
#include "support/RunTask.h"
#include "support/assistant/engine/ReferenceScenario.h"
#include "support/assistant/engine/ScriptedModel.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// A complete moment of the given minutes, in the form the drafting prompt asks for.
QString draftedReply(double minutes, const QString &objectives = u"Objectifs"_s)
{
    // A single activity carries all the minutes, so the total that the drafting compares with the
    // planned duration is exactly the argument.
    const JSONObject activity{{u"title"_s, u"Tâche"_s},
                              {u"type"_s, u"practice"_s},
                              {u"duration"_s, minutes},
                              {u"description"_s, u"Les élèves s’exercent."_s},
                              {u"instructions"_s, u"Faites l’exercice."_s},
                              {u"teachingMode"_s, u"guided"_s},
                              {u"aias"_s, 1}};
    return QString::fromUtf8(JSONValue(JSONObject{{u"objectives"_s, objectives},
                                                  {u"intentions"_s, u"Intentions"_s},
                                                  {u"activities"_s, JSONArray{activity}}})
                                 .toJson({false}));
}

// An entry without an id describes a new moment, and its outline is what marks it for drafting; an
// entry with an id and no outline keeps an existing moment as it is.
JSONObject toDraft(const QString &title, double minutes)
{
    return JSONObject{{u"title"_s, title}, {u"duration"_s, minutes}, {u"outline"_s, u"Idée"_s}};
}

JSONObject plan(const JSONArray &sessions)
{
    return JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Plan"_s}}}, {u"sessions"_s, sessions}};
}

// The request's own members, after the shared conversation and plan.
JSONObject request(const test::ScriptedModel::Call &call)
{
    return test::object(call.user.toUtf8());
}

// Where all the entries of a plan are to be drafted, this is the entry's position in it, from 0.
// It gives -1 when the request has no such number, so code that uses it as a subscript relies on
// the request being a drafting one.
qsizetype momentIndex(const test::ScriptedModel::Call &call)
{
    return qsizetype(request(call).value(u"moment_index"_s).number().value_or(-1));
}

// What one drafting run left behind. The drafted value is assigned after the task returns, so it
// stays empty when the task fails, while the progress reports received before the failure are
// kept.
struct Outcome
{
    std::optional<AssistantConversation::Drafted> drafted;
    QString error;
    QList<AssistantProgress> progress;
};

// Runs one drafting to its end and turns a failure into text instead of letting it out, so that a
// test can still look at the model's counters afterwards. The reference scenario serves for both
// scenario arguments. The progress callback refers to the local outcome, which is valid because
// the task ends before the function returns.
Outcome draft(test::ScriptedModel &model, const JSONObject &thePlan, int limit = 6,
              CancelToken *cancel = nullptr)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario reference = test::referenceScenario();
    Outcome outcome;
    outcome.error = test::failureOf([&] {
        outcome.drafted = test::runTask(AssistantConversation::drafted(
            thePlan, reference, reference, {}, QString(), limit,
            [&outcome](const AssistantProgress &value) { outcome.progress.append(value); },
            model.generate(), cancel));
    });
    return outcome;
}

// One message covers each way an entry can be wrong: a blank title, a duration that is zero,
// negative, too large or not a number.
const QString kEntryRule = u"Chaque moment à rédiger indique title, duration (minutes, nombre "
                           "positif) et outline."_s;

} // namespace

// The second entry has an outline made of a space and a newline, which counts as no outline. The
// plan must come back unchanged, that blank outline included, without a progress report. The model
// has no answer set because none should be asked for.
TEST(PlanDrafting, KeptMomentsAloneMakeNoRequest)
{
    test::ScriptedModel model;
    const JSONObject kept = plan(JSONArray{
        JSONObject{{u"id"_s, u"m2"_s}}, JSONObject{{u"id"_s, u"m1"_s}, {u"outline"_s, u" \n"_s}}});
    const Outcome outcome = draft(model, kept);
    ASSERT_TRUE(outcome.drafted) << outcome.error.toStdString();
    EXPECT_EQ(outcome.drafted->scenario, kept);
    EXPECT_EQ(outcome.drafted->requests, 0);
    EXPECT_TRUE(model.calls.isEmpty());
    EXPECT_TRUE(outcome.progress.isEmpty());
}

TEST(PlanDrafting, ThePlanIsCheckedBeforeAnyRequest)
{
    // Thirty entries are the most a plan may ask to draft, so the two lists sit on either side of
    // that bound.
    JSONArray thirty, thirtyOne;
    for (int i = 0; i < 31; ++i) {
        if (i < 30)
            thirty.append(toDraft(u"M%1"_s.arg(i), 10));
        thirtyOne.append(toDraft(u"M%1"_s.arg(i), 10));
    }
    // A missing list of sessions and an empty one share a message. For the entries, 100,001
    // minutes is one above the highest accepted duration, and the text "55" is refused although it
    // reads as a number.
    const struct
    {
        JSONObject plan;
        QString error;
    } cases[] = {
        {JSONObject{{u"meta"_s, JSONObject{}}},
         u"Le plan doit contenir sessions, la liste de ses moments."_s},
        {plan(JSONArray{}), u"Le plan doit contenir sessions, la liste de ses moments."_s},
        {plan(JSONArray{u"m1"_s}), u"Chaque moment du plan doit être un objet."_s},
        {plan(thirtyOne), u"Le plan compte plus de 30 moments à rédiger : regroupe-les."_s},
        {plan(JSONArray{toDraft(u"A"_s, 0)}), kEntryRule},
        {plan(JSONArray{toDraft(u"A"_s, -5)}), kEntryRule},
        {plan(JSONArray{toDraft(u"A"_s, 100'001)}), kEntryRule},
        {plan(JSONArray{toDraft(u"  "_s, 20)}), kEntryRule},
        {plan(JSONArray{
             JSONObject{{u"title"_s, u"A"_s}, {u"duration"_s, u"55"_s}, {u"outline"_s, u"x"_s}}}),
         kEntryRule},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        test::ScriptedModel model;
        // The model could answer, so a plan wrongly let through would be drafted and would show up
        // among the calls.
        model.answer = [](const test::ScriptedModel::Call &, qsizetype) {
            return draftedReply(10);
        };
        EXPECT_EQ(draft(model, c.plan).error, c.error);
        EXPECT_TRUE(model.calls.isEmpty());
    }

    // The accepted side of both bounds. The replies last the planned 10 minutes, so thirty entries
    // need thirty requests and no second attempt; below, an entry of exactly 100,000 minutes
    // passes.
    test::ScriptedModel accepting;
    accepting.answer = [](const test::ScriptedModel::Call &, qsizetype) {
        return draftedReply(10);
    };
    EXPECT_TRUE(draft(accepting, plan(thirty)).drafted);
    EXPECT_EQ(accepting.calls.size(), 30);
    test::ScriptedModel longest;
    longest.answer = [](const test::ScriptedModel::Call &, qsizetype) {
        return draftedReply(100'000);
    };
    EXPECT_TRUE(draft(longest, plan(JSONArray{toDraft(u"Long"_s, 100'000)})).drafted);
}

// The entry has an id and an outline but no title, so the title has to come from the moment m1 of
// the reference scenario. The test follows it through the request, the plan summary inside that
// request, the result and the progress reports.
TEST(PlanDrafting, AnExistingMomentIsRewrittenUnderItsIdAndTitle)
{
    test::ScriptedModel model;
    // Equal to the planned duration, so the first reply is accepted.
    model.answer = [](const test::ScriptedModel::Call &, qsizetype) { return draftedReply(35); };
    JSONObject entry{{u"id"_s, u"m1"_s},
                     {u"duration"_s, 35},
                     {u"outline"_s, u" Refaire "_s},
                     {u"tools"_s, JSONArray{u"c1"_s}}};
    JSONObject thePlan = plan(JSONArray{entry, JSONObject{{u"id"_s, u"m2"_s}}});
    thePlan.insert(u"meta"_s, JSONObject{{u"name"_s, u"Plan"_s}, {u"description"_s, u"Du plan"_s}});
    const Outcome outcome = draft(model, thePlan);
    ASSERT_TRUE(outcome.drafted) << outcome.error.toStdString();

    const JSONObject sent = request(model.calls[0]);
    EXPECT_EQ(sent.value(u"moment_index"_s), JSONValue(0));
    // The model receives the existing moment in full, since the outline describes a change to it.
    EXPECT_EQ(sent.value(u"current_moment"_s),
              JSONValue(test::referenceScenario().moment(0)->fields));
    const JSONObject summary = sent.value(u"plan"_s).toObject();
    // The plan's meta wins over the working one in the summary...
    EXPECT_EQ(summary.value(u"meta"_s).toObject().value(u"description"_s), JSONValue(u"Du plan"_s));
    EXPECT_EQ(summary.value(u"meta"_s).toObject().value(u"schoolLevel"_s), JSONValue(u"5e"_s));
    // In the summary the missing title is filled in and the outline is trimmed. The kept moment is
    // marked as written and gives its length as minutes rather than duration; neither entry shows
    // its id.
    EXPECT_EQ(
        summary.value(u"sessions"_s),
        JSONValue(JSONArray{
            JSONObject{{u"title"_s, u"Découverte"_s},
                       {u"duration"_s, 35},
                       {u"outline"_s, u"Refaire"_s},
                       {u"tools"_s, JSONArray{u"c1"_s}}},
            JSONObject{{u"title"_s, u"Synthèse"_s}, {u"minutes"_s, 25}, {u"written"_s, true}}}));

    // ...while the result keeps the plan's own meta, and the drafted moment its id, not its tools.
    const JSONObject &result = outcome.drafted->scenario;
    EXPECT_EQ(result.value(u"meta"_s), thePlan.value(u"meta"_s));
    const JSONObject moment = result.value(u"sessions"_s).toArray()[0].toObject();
    EXPECT_EQ(moment.value(u"id"_s), JSONValue(u"m1"_s));
    // Tools, outline and duration are instructions of the plan and must not leak into the moment,
    // whose length is carried by its activities.
    EXPECT_FALSE(moment.contains(u"tools"_s));
    EXPECT_FALSE(moment.contains(u"outline"_s));
    EXPECT_FALSE(moment.contains(u"duration"_s));
    EXPECT_EQ(moment.value(u"objectives"_s), JSONValue(u"Objectifs"_s));
    EXPECT_EQ(result.value(u"sessions"_s).toArray()[1], JSONValue(JSONObject{{u"id"_s, u"m2"_s}}));
    // One report when the drafting starts, with nothing finished, and one when the moment at index
    // 0 is done.
    EXPECT_EQ(outcome.progress,
              (QList<AssistantProgress>{AssistantProgress{{u"Découverte"_s}, {}},
                                        AssistantProgress{{u"Découverte"_s}, {0}}}));
}

TEST(PlanDrafting, AtMostLimitRequestsRunAndResultsLandInPlanOrder)
{
    test::ScriptedModel model;
    // The first moment is the slowest, so later ones finish first.
    model.delayMs = [](const test::ScriptedModel::Call &call, qsizetype) {
        // The delays are 120, 30, 40, 50 and 60 ms. With three at a time, moment 1 ends near 30 ms
        // and lets 3 start, moment 2 ends near 40 ms and lets 4 start; these end near 80 and 100
        // ms, still before moment 0.
        return momentIndex(call) == 0 ? 120 : 20 + 10 * int(momentIndex(call));
    };
    model.answer = [](const test::ScriptedModel::Call &call, qsizetype) {
        // The index written into the objectives shows which request produced a moment, so a result
        // stored in the wrong place is noticed.
        return draftedReply(10, u"Objectifs %1"_s.arg(momentIndex(call)));
    };
    JSONArray sessions;
    for (int i = 0; i < 5; ++i)
        sessions.append(toDraft(u"M%1"_s.arg(i), 10));
    const Outcome outcome = draft(model, plan(sessions), 3);
    ASSERT_TRUE(outcome.drafted) << outcome.error.toStdString();
    // Equality checks both sides: the limit is kept, and the drafting really uses all three
    // places.
    EXPECT_EQ(model.maxInFlight, 3);
    EXPECT_EQ(outcome.drafted->requests, 5);
    // The first three go out at once and the last two only as earlier ones finish; each request
    // is prepared off the main thread, so two started together may reach the model either way.
    const auto indexes = [&](qsizetype from, qsizetype count) {
        // Sorted because the order within a group is not fixed; what matters is which moments
        // belong to it.
        QList<qsizetype> result;
        for (qsizetype i = from; i < from + count; ++i)
            result.append(momentIndex(model.calls[i]));
        std::sort(result.begin(), result.end());
        return result;
    };
    EXPECT_EQ(indexes(0, 3), (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(indexes(3, 2), (QList<qsizetype>{3, 4}));
    const JSONArray written = outcome.drafted->scenario.value(u"sessions"_s).toArray();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(written[i].toObject().value(u"objectives"_s),
                  JSONValue(u"Objectifs %1"_s.arg(i)));
    // One report at the start and one per finished moment: 1 + 5 = 6, with report i listing i
    // finished moments.
    ASSERT_EQ(outcome.progress.size(), 6);
    for (qsizetype i = 0; i < outcome.progress.size(); ++i)
        EXPECT_EQ(outcome.progress[i].finished.size(), i);
    // The first moment to finish cannot be the slowest one, so progress follows completion and not
    // plan order.
    EXPECT_FALSE(outcome.progress[1].finished.contains(0));
}

// The model answers 50 minutes for a moment of 55 both times. The first miss costs a second
// request, which carries the refused reply word for word and the reason; the second miss is
// accepted, so a duration that stays wrong does not block the plan.
TEST(PlanDrafting, ADurationMissIsSentBackOnceThenAccepted)
{
    test::ScriptedModel model;
    model.answer = [](const test::ScriptedModel::Call &, qsizetype) { return draftedReply(50); };
    const Outcome outcome = draft(model, plan(JSONArray{toDraft(u"Ouverture"_s, 55)}));
    ASSERT_TRUE(outcome.drafted) << outcome.error.toStdString();
    EXPECT_EQ(outcome.drafted->requests, 2);
    ASSERT_EQ(model.calls.size(), 2);
    EXPECT_FALSE(request(model.calls[0]).contains(u"previous_attempt"_s));
    EXPECT_EQ(request(model.calls[1]).value(u"previous_attempt"_s),
              JSONValue(JSONObject{
                  {u"reply"_s, draftedReply(50)},
                  {u"error"_s, u"Les activités durent 50 min au lieu des 55 min prévues pour ce "
                               "moment."_s}}));
}

// Two ways to fail. A reply without activities is refused twice and gives an error that names the
// moment, whereas an error thrown by the model call itself comes out with its own text alone.
TEST(PlanDrafting, ASecondRefusalOrAModelFailureEndsTheWholeDrafting)
{
    test::ScriptedModel refusing;
    refusing.answer = [](const test::ScriptedModel::Call &call, qsizetype) {
        return momentIndex(call) == 1 ? u"{\"objectives\":\"x\"}"_s : draftedReply(10);
    };
    const Outcome refused =
        draft(refusing, plan(JSONArray{toDraft(u"Un"_s, 10), toDraft(u"Deux"_s, 10)}));
    EXPECT_EQ(refused.error, u"La rédaction du moment « Deux » a échoué : Renvoie activities, la "
                             "liste complète des activités de ce moment."_s);

    // A failing call is not retried, and its siblings' requests stop at once.
    test::ScriptedModel failing;
    // The failing call ends after 10 ms and its siblings would take 10 seconds, so the 5 second
    // bound below is met only if they are stopped.
    failing.delayMs = [](const test::ScriptedModel::Call &call, qsizetype) {
        return momentIndex(call) == 0 ? 10 : 10'000;
    };
    failing.answer = [](const test::ScriptedModel::Call &call, qsizetype) -> QString {
        // Throwing from the answer stands for a provider failure, as opposed to a reply whose
        // content is refused.
        if (momentIndex(call) == 0)
            throw ScenarioError::invalid(u"Quota dépassé."_s);
        return draftedReply(10);
    };
    QElapsedTimer elapsed;
    elapsed.start();
    const Outcome failed = draft(
        failing,
        plan(JSONArray{toDraft(u"Un"_s, 10), toDraft(u"Deux"_s, 10), toDraft(u"Trois"_s, 10)}));
    EXPECT_EQ(failed.error, u"Quota dépassé."_s);
    // On a loaded machine a sibling may still be preparing its request when the first fails:
    // it then never reaches the model. Every one that did is stopped.
    EXPECT_GE(failing.calls.size(), 1);
    EXPECT_LE(failing.calls.size(), 3);
    // Every call but the failing one counts as cancelled: with three calls, two. None may be in
    // flight once the drafting has returned, which shows that it leaves no request behind.
    EXPECT_EQ(failing.cancelled, int(failing.calls.size()) - 1);
    EXPECT_EQ(failing.inFlight, 0);
    EXPECT_LT(elapsed.elapsed(), 5000);
}

// Thirty moments with random delays and random failures, seeded: whatever the order of
// completion, the result is in plan order and never more than `limit` requests run at once;
// with a failure, drafting fails with it and no request is left running.
TEST(PlanDrafting, ThirtyMomentsWithRandomDelaysAndFailures)
{
    for (const quint32 seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        // All the random values are drawn here, before the drafting starts and in a fixed order,
        // so a seed gives the same case whatever the timing. The failing index is drawn even when
        // it goes unused, which keeps the delays independent of that choice.
        const int limit = QList<int>{1, 3, 6}[random.bounded(3)];
        const bool withFailure = random.bounded(2) == 1;
        const int failing = int(random.bounded(30));
        QList<int> delays;
        for (int i = 0; i < 30; ++i)
            delays.append(int(random.bounded(1, 25)));
        test::ScriptedModel model;
        model.delayMs = [&](const test::ScriptedModel::Call &call, qsizetype) {
            return delays[momentIndex(call)];
        };
        model.answer = [&](const test::ScriptedModel::Call &call, qsizetype) -> QString {
            const qsizetype index = momentIndex(call);
            if (withFailure && index == failing)
                throw ScenarioError::invalid(u"Connexion perdue."_s);
            return draftedReply(10, u"Objectifs %1"_s.arg(index));
        };
        JSONArray sessions;
        for (int i = 0; i < 30; ++i)
            sessions.append(toDraft(u"M%1"_s.arg(i), 10));
        const Outcome outcome = draft(model, plan(sessions), limit);
        // Holds with and without a failure. Reaching the limit is checked further down for
        // complete runs alone, because an early failure can end a run before all the places are
        // filled.
        EXPECT_LE(model.maxInFlight, limit);
        EXPECT_EQ(model.inFlight, 0);
        if (withFailure) {
            EXPECT_EQ(outcome.error, u"Connexion perdue."_s);
            EXPECT_LE(model.calls.size(), 30);
            // A failed run has no drafted scenario, so the checks on its moments do not apply.
            continue;
        }
        ASSERT_TRUE(outcome.drafted) << outcome.error.toStdString();
        EXPECT_EQ(model.maxInFlight, limit);
        const JSONArray written = outcome.drafted->scenario.value(u"sessions"_s).toArray();
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(written[i].toObject().value(u"objectives"_s),
                      JSONValue(u"Objectifs %1"_s.arg(i)));
        EXPECT_EQ(outcome.progress.last().finished.size(), 30);
    }
}

// The fourth argument, 0, allows no parallel drafts, yet a plan in the model's answer must still
// be drafted, one request at a time. The turn then returns the finished plan as its proposal.
TEST(PlanDrafting, TheTurnDraftsAPlanEvenWithoutParallelDrafts)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // Call 0 is the turn's own request and is answered with the plan; the later calls are drafting
    // requests. Their replies last 20 and 15 minutes, as planned, so neither is sent back.
    model.answer = [](const test::ScriptedModel::Call &call, qsizetype index) {
        if (index == 0)
            return QString::fromUtf8(
                JSONValue(JSONObject{{u"kind"_s, u"plan"_s},
                                     {u"message"_s, u"Voici le plan"_s},
                                     {u"scenario"_s, plan(JSONArray{toDraft(u"Ouverture"_s, 20),
                                                                    JSONObject{{u"id"_s, u"m2"_s}},
                                                                    toDraft(u"Clôture"_s, 15)})}})
                    .toJson({false}));
        return draftedReply(momentIndex(call) == 0 ? 20 : 15);
    };
    QList<AssistantProgress> progress;
    const AssistantReply reply = test::runTask(AssistantConversation::reply(
        test::referenceScenario(), {}, QString(), 0,
        [&](const AssistantProgress &value) { progress.append(value); }, model.generate()));
    EXPECT_EQ(model.maxInFlight, 1);
    EXPECT_EQ(reply.message, u"Voici le plan"_s);
    ASSERT_TRUE(reply.proposal);
    const QList<Moment> moments = reply.proposal->moments();
    ASSERT_EQ(moments.size(), 3);
    EXPECT_EQ(moments[0][u"title"_s], u"Ouverture"_s);
    // The kept moment stays between the two drafted ones under its own id.
    EXPECT_EQ(moments[1].id(), u"m2"_s);
    EXPECT_EQ(moments[2].duration(), 15);
    // Only the two drafted moments count as progress; the kept one does not.
    EXPECT_EQ(progress.last().finished.size(), 2);
}

// A provider failure while drafting ends the turn with that failure: it is not a refusal of the
// plan for the model to correct.
TEST(PlanDrafting, AProviderFailureWhileDraftingEndsTheTurn)
{
    L10n::Scope fr(u"fr"_s);
    test::ScriptedModel model;
    // The plan is accepted as the first answer, then the single drafting request fails.
    model.answer = [](const test::ScriptedModel::Call &, qsizetype index) -> QString {
        if (index == 0)
            return QString::fromUtf8(
                JSONValue(JSONObject{{u"kind"_s, u"plan"_s},
                                     {u"message"_s, u"Plan"_s},
                                     {u"scenario"_s, plan(JSONArray{toDraft(u"Un"_s, 10)})}})
                    .toJson({false}));
        throw ScenarioError::invalid(u"Le service est indisponible."_s);
    };
    try {
        test::runTask(AssistantConversation::reply(test::referenceScenario(), {}, QString(), 6, {},
                                                   model.generate()));
        // Without this line, a turn that swallowed the failure would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const ScenarioError &error) {
        EXPECT_EQ(error.message(), u"Le service est indisponible."_s);
    }
    // One call for the plan and one for the draft. A third would mean that the failure had been
    // given to the model as something to correct.
    EXPECT_EQ(model.calls.size(), 2);
}

namespace {

// Kept outside the test because a Qt message handler is a plain function pointer and cannot
// capture a local variable.
QStringList g_logged;

// Keeps the lines of the assistant's category and drops all the others for as long as it is
// installed.
void keepLine(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "lumetra.assistant") == 0)
        g_logged.append(message);
}

} // namespace

// The request lines number the turn's requests after the drafted ones; the closing line counts
// both, and is written on every way out of the turn.
TEST(PlanDrafting, TheLogCountsDraftingRequestsWithTheTurns)
{
    L10n::Scope fr(u"fr"_s);
    // The category's info lines have to be enabled before the turn runs, or the handler would
    // receive none of them.
    QLoggingCategory::setFilterRules(u"lumetra.assistant.info=true"_s);
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    test::ScriptedModel model;
    // The drafted plan names a school system no catalogue lists: it is refused once, and the
    // turn asks again.
    JSONObject refusedPlan = plan(JSONArray{toDraft(u"Un"_s, 10), toDraft(u"Deux"_s, 10)});
    refusedPlan.insert(u"meta"_s, JSONObject{{u"schoolSystem"_s, u"inconnu"_s}});
    // The answers follow the number of the call: 0 is the plan, 1 and 2 are its two drafts, 3 is
    // the corrected proposal. Both drafts are finished before the turn asks again, so 3 is certain
    // to be the correction.
    model.answer = [refusedPlan](const test::ScriptedModel::Call &call, qsizetype index) {
        if (index == 0)
            return QString::fromUtf8(JSONValue(JSONObject{{u"kind"_s, u"plan"_s},
                                                          {u"message"_s, u"Plan"_s},
                                                          {u"scenario"_s, refusedPlan}})
                                         .toJson({false}));
        if (index == 3)
            return QString::fromUtf8(
                JSONValue(
                    JSONObject{{u"kind"_s, u"proposal"_s},
                               {u"message"_s, u"Corrigé"_s},
                               {u"scenario"_s,
                                JSONObject{{u"meta"_s, JSONObject{{u"schoolSystem"_s, u"fr"_s}}}}}})
                    .toJson({false}));
        Q_UNUSED(call);
        return draftedReply(10);
    };
    const AssistantReply reply = test::runTask(AssistantConversation::reply(
        test::referenceScenario(), {}, QString(), 6, {}, model.generate()));
    EXPECT_EQ(reply.message, u"Corrigé"_s);
    // A second turn, cancelled before it starts, covers the way out by cancellation: it throws
    // without asking the model for anything, but must still write its closing line.
    CancelToken cancel;
    cancel.cancel();
    EXPECT_THROW(test::runTask(AssistantConversation::reply(
                     test::referenceScenario(), {}, QString(), 6, {}, model.generate(), &cancel)),
                 CancellationError);
    // Put back before the checks, so that whatever is logged from here on goes to the usual
    // handler.
    qInstallMessageHandler(previous);

    QStringList requests, closing;
    for (const QString &line : std::as_const(g_logged)) {
        // Only the stable start of each line is kept: the first two words of a request line, and
        // the text before the first comma of a closing line.
        if (line.startsWith(u"Requête"_s))
            requests.append(line.section(u' ', 0, 1));
        if (line.startsWith(u"Réponse de l’assistant"_s))
            closing.append(line.section(u',', 0, 0));
    }
    // The two drafts take numbers 2 and 3, so the turn's second request is number 4. The closing
    // count is 1 + 2 + 1 = 4 for the first turn and 0 for the cancelled one, which adds no request
    // line.
    EXPECT_EQ(requests, QStringList({u"Requête 1"_s, u"Requête 4"_s}));
    EXPECT_EQ(closing, QStringList({u"Réponse de l’assistant : 4 requête(s)"_s,
                                    u"Réponse de l’assistant : 0 requête(s)"_s}));
    // The drafting reports its two moments in a single line of its own, not in one line per
    // request.
    EXPECT_EQ(g_logged.filter(u"Plan : 2 moment(s) rédigé(s) en parallèle"_s).size(), 1);
}
