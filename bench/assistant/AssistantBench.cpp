// Completion and validation of a proposal, and the analysis, on a scenario of 300 moments of 20
// activities. Goals: completion and validation 20 ms, analysis 5 ms.
#include "assistant/engine/AssistantContext.h"
#include "assistant/engine/AssistantTools.h"
#include "model/L10n.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Times the assistant's work on a proposal against one large open scenario of 300 × 20 = 6,000
// activities. The builders make that scenario and two kinds of proposal as plain JSON, one tied to
// it by ids and one without any. Each benchmark prepares its inputs before its loop, so building
// them is not measured. The combined completion and validation figures are then split by
// benchmarks that time each half alone, and two steps of validation are timed separately.
constexpr int kMoments = 300;
constexpr int kActivities = 20;

// Six entries, matching the `% 6` in `activity`; a shorter list would be read past its end.
const char *const types[] = {"read",    "investigate", "practice",
                             "produce", "discuss",     "collaborate"};

// Every value follows from the moment index `m` and the activity index `a`, so runs are
// comparable. For m = 2, a = 7: id `a-2-7`, type index 9 % 6 = 3 (`produce`), duration 5 + 3 × 5 =
// 20, level 1 + 2 = 3. Activities 0, 5, 10 and 15 of a moment are `formative`, the others `none`.
JSONObject activity(int m, int a)
{
    return JSONObject{
        {u"id"_s, u"a-%1-%2"_s.arg(m).arg(a)},
        {u"title"_s, u"Activité %1"_s.arg(a)},
        {u"type"_s, QString::fromLatin1(types[(m + a) % 6])},
        {u"duration"_s, 5 + (a % 4) * 5},
        {u"description"_s, u"Les élèves comparent deux documents et relèvent les différences."_s},
        {u"instructions"_s, u"Lisez les deux documents. Notez trois différences. Comparez avec "
                            "votre voisin."_s},
        {u"teachingMode"_s, u"guided"_s},
        {u"groupMode"_s, u"subgroups"_s},
        {u"syncMode"_s, u"sync"_s},
        {u"locationMode"_s, u"onsite"_s},
        {u"evaluationMode"_s, a % 5 == 0 ? u"formative"_s : u"none"_s},
        {u"notes"_s, u""_s},
        {u"tools"_s, JSONArray{u"digcomp-1.1"_s, u"crcn-2.1"_s}},
        {u"aias"_s, JSONObject{{u"version"_s, u"2.1"_s},
                               {u"status"_s, u"specified"_s},
                               {u"level"_s, 1 + a % 5}}},
    };
}

// Rebuilt by each benchmark that needs it, always with the same content. The ids `m-…`, `a-…-…`
// and `o-…` are what `rewriteById` refers to, so their patterns must change in both places
// together.
Scenario openScenario()
{
    JSONArray sessions;
    for (int m = 0; m < kMoments; ++m) {
        JSONArray activities;
        for (int a = 0; a < kActivities; ++a)
            activities.append(activity(m, a));
        // `m % 3` is zero for every third moment, so 100 of the 300 have empty objectives and the
        // data holds both filled and empty ones.
        sessions.append(JSONObject{{u"id"_s, u"m-%1"_s.arg(m)},
                                   {u"title"_s, u"Moment %1"_s.arg(m)},
                                   {u"objectives"_s, m % 3 ? u"Observer"_s : u""_s},
                                   {u"intentions"_s, u""_s},
                                   {u"notes"_s, u""_s},
                                   {u"notesExpanded"_s, false},
                                   {u"activities"_s, std::move(activities)}});
    }
    JSONArray sliders;
    for (int i = 0; i < 10; ++i)
        sliders.append(JSONObject{{u"id"_s, u"o-%1"_s.arg(i)},
                                  {u"category"_s, u"comprendre"_s},
                                  {u"categoryLabel"_s, u"Comprendre"_s},
                                  {u"verb"_s, u"expliquer"_s},
                                  {u"text"_s, u"Expliquer %1"_s.arg(i)}});
    return Scenario(JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Grand scénario"_s},
                                                      {u"schoolSystem"_s, u"fr"_s},
                                                      {u"schoolLevel"_s, u"5e"_s},
                                                      {u"sliders"_s, std::move(sliders)}}},
                               {u"sessions"_s, std::move(sessions)}});
}

// The model rewrites every activity by id, changing its instructions, and adds one outcome.
JSONObject rewriteById()
{
    // Moments and activities are named by id and carry only what changes. Titles, types and
    // durations are left out, so completion has to work from the open scenario for all 6,000
    // activities.
    JSONArray sessions;
    for (int m = 0; m < kMoments; ++m) {
        JSONArray activities;
        for (int a = 0; a < kActivities; ++a)
            activities.append(JSONObject{{u"id"_s, u"a-%1-%2"_s.arg(m).arg(a)},
                                         {u"instructions"_s, u"Nouvelle consigne %1"_s.arg(a)}});
        sessions.append(
            JSONObject{{u"id"_s, u"m-%1"_s.arg(m)}, {u"activities"_s, std::move(activities)}});
    }
    // The ten outcomes already there are listed by id alone; the one appended after them has no
    // id, which marks it as new and brings the list to eleven.
    JSONArray sliders;
    for (int i = 0; i < 10; ++i)
        sliders.append(JSONObject{{u"id"_s, u"o-%1"_s.arg(i)}});
    sliders.append(JSONObject{{u"category"_s, u"analyser"_s},
                              {u"verb"_s, u"Comparer"_s},
                              {u"text"_s, u"Comparer deux documents"_s}});
    return JSONObject{{u"meta"_s, JSONObject{{u"sliders"_s, std::move(sliders)}}},
                      {u"sessions"_s, std::move(sessions)}};
}

// The model writes the whole scenario anew, in the concise form, without ids.
JSONObject newScenario()
{
    JSONArray sessions;
    for (int m = 0; m < kMoments; ++m) {
        JSONArray activities;
        for (int a = 0; a < kActivities; ++a) {
            // Starts from the full activity and strips it, so both forms share the same texts,
            // types and durations. A field added to `activity` also appears here unless its key
            // joins the list below.
            JSONObject concise = activity(m, a);
            for (const QString &key : {u"id"_s, u"groupMode"_s, u"syncMode"_s, u"locationMode"_s,
                                       u"notes"_s, u"tools"_s})
                concise.remove(key);
            // The level alone, as a bare number from 1 to 5, where the full form has an object
            // with version, status and level.
            concise.insert(u"aias"_s, 1 + a % 5);
            activities.append(std::move(concise));
        }
        sessions.append(JSONObject{{u"title"_s, u"Moment %1"_s.arg(m)},
                                   {u"objectives"_s, u"Observer"_s},
                                   {u"activities"_s, std::move(activities)}});
    }
    return JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"Nouveau"_s}}},
                      {u"sessions"_s, std::move(sessions)}};
}

// Shared by both kinds of proposal, so their figures differ only by the proposal. The language
// scope lives until the function returns and covers the first validation as well as the loop.
void completeAndValidate(benchmark::State &state, const JSONObject &proposal)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario open = openScenario();
    // Catalogues load once per process, before the first turn.
    AssistantTools::validated(open, open);
    for (auto _ : state) {
        // Completion feeds validation directly, as one measured step. `result` is destroyed at the
        // end of each pass, so freeing the scenario counts in the time too.
        Scenario result =
            AssistantTools::validated(AssistantTools::completed(proposal, open), open);
        // Keeps the compiler from dropping work whose result is otherwise unused.
        benchmark::DoNotOptimize(result);
    }
}

void BM_CompleteAndValidateRewriteById(benchmark::State &state)
{
    // The proposal is built once, before the call, and outlives the loop that reads it by
    // reference.
    completeAndValidate(state, rewriteById());
}

void BM_CompleteAndValidateNewScenario(benchmark::State &state)
{
    completeAndValidate(state, newScenario());
}

void BM_Analysis(benchmark::State &state)
{
    const Scenario open = openScenario();
    for (auto _ : state) {
        JSONValue analysis = AssistantTools::analysis(open);
        benchmark::DoNotOptimize(analysis);
    }
}

// Not a goal of its own: the context every request encodes, for scale.
void BM_Context(benchmark::State &state)
{
    const Scenario open = openScenario();
    // A single short turn, so the figure reflects the size of the scenario and not a long
    // conversation.
    const QList<AssistantTurn> history{
        {AssistantTurn::Role::user, u"Réécris les consignes."_s, std::nullopt}};
    for (auto _ : state) {
        QString context = AssistantConversation::context(open, history, {});
        benchmark::DoNotOptimize(context);
    }
}

// Where the time of the two goals goes.
void completionOnly(benchmark::State &state, const JSONObject &proposal)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario open = openScenario();
    // Same first validation as in `completeAndValidate`, although the loop only completes: both
    // then start from the same loaded state and their times can be compared.
    AssistantTools::validated(open, open);
    for (auto _ : state) {
        Scenario result = AssistantTools::completed(proposal, open);
        benchmark::DoNotOptimize(result);
    }
}

void BM_CompletionOnlyRewriteById(benchmark::State &state) { completionOnly(state, rewriteById()); }

void BM_CompletionOnlyNewScenario(benchmark::State &state) { completionOnly(state, newScenario()); }

void BM_ValidationOnly(benchmark::State &state)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario open = openScenario();
    // Completed once outside the loop, so only validation is timed. The candidate is the rewrite
    // by id, so compare this with `BM_CompleteAndValidateRewriteById`, not with the new scenario.
    const Scenario candidate = AssistantTools::completed(rewriteById(), open);
    AssistantTools::validated(open, open);
    for (auto _ : state) {
        Scenario result = AssistantTools::validated(candidate, open);
        benchmark::DoNotOptimize(result);
    }
}

// The two steps of validation that belong to the model: the strict reader and the size count.
void BM_StrictReading(benchmark::State &state)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario open = openScenario();
    for (auto _ : state) {
        // Wrapping the fields in a `JSONValue` happens on each pass and is part of the time.
        Scenario result = Scenario::decode(JSONValue(open.fields), true);
        benchmark::DoNotOptimize(result);
    }
}

void BM_SizeCount(benchmark::State &state)
{
    const Scenario open = openScenario();
    for (auto _ : state) {
        // Counts against the same document limit the model defines, again with the wrapping
        // included.
        qsizetype size = JSONValue(open.fields).jsonSize({}, Scenario::maxDocumentBytes);
        benchmark::DoNotOptimize(size);
    }
}

// These lines register the functions before `main` starts; a benchmark without one is never run.
// Milliseconds match the unit of the goals.
BENCHMARK(BM_CompleteAndValidateRewriteById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompleteAndValidateNewScenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Context)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionOnlyRewriteById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionOnlyNewScenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidationOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictReading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SizeCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The catalogues are resources of the application.
    QCoreApplication app(argc, argv);
    // Takes the library's own flags, such as the filter, out of the arguments, so it must come
    // before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
