/*
 * Turns a plan whose moments have only an outline into a scenario with written moments. drafted()
 * checks the plan's entries, encodes what all requests share, then starts runMoment() for a few
 * moments at a time. Each runMoment() wraps draftMoment(), which asks the model, has
 * checkedMoment() check the reply on another thread and tries once more after a refusal. Outcomes
 * come back through a shared Group, whose queue and waiter have no lock, so deliver() and next()
 * must stay on one thread. The first failure cancels the group, and drafted() rethrows it only
 * once no moment is running.
 */
#include "assistant/engine/AssistantPlanDrafting.h"

#include "assistant/engine/AssistantContext.h"
#include "assistant/engine/AssistantPrompt.h"
#include "assistant/engine/AssistantReplyText.h"
#include "assistant/engine/AssistantTools.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "platform/OffThread.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <cmath>
#include <coroutine>
#include <deque>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantConversation {

Q_DECLARE_LOGGING_CATEGORY(lcAssistant)

namespace {

[[noreturn]] void refuse(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

// One plan entry that has an outline. It is copied into the coroutine, so it holds values and no
// pointers into the plan.
struct MomentToDraft
{
    // Index in the plan's sessions, not among the moments to draft: if the second of three entries
    // is kept, the third has position 2 here but index 1 in the group.
    qsizetype position = 0;
    JSONObject entry;
    QString title;
    // Empty when the entry's id matches no moment of the working scenario.
    std::optional<Moment> current;
    double duration = 0;
};

struct MomentResult
{
    qsizetype position = 0;
    JSONObject moment;
    qint64 requests = 0;
};

// The results of the moments being drafted, handed one at a time to the drafting coroutine.
struct Group
{
    // runMoment() fills either result or failure, so a reader tests failure first and may then
    // dereference result.
    struct Outcome
    {
        qsizetype index = 0;
        std::optional<MomentResult> result;
        std::exception_ptr failure;
    };
    std::deque<Outcome> done;
    // Room for one waiting coroutine; a second wait would overwrite the first handle.
    std::coroutine_handle<> waiter;
    // Also the context of the queued wake-ups; lives as long as the group.
    CancelToken cancel;
    // Moments started and not yet delivered. At zero with an empty queue, no wake-up will come.
    int running = 0;

    // Takes the waiter out before waking it, so two outcomes delivered before the loop runs cause
    // one wake-up and the second just waits in the queue. The wake-up is queued because a direct
    // resume would run drafted() inside the coroutine that is still delivering.
    void deliver(Outcome outcome)
    {
        done.push_back(std::move(outcome));
        --running;
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {}))
            QMetaObject::invokeMethod(
                &cancel, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    struct Next
    {
        Group *group;
        // Skips the suspension when an outcome is already queued, since its delivery is past and
        // would wake nobody.
        bool await_ready() const noexcept { return !group->done.empty(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { group->waiter = handle; }
        void await_resume() const noexcept {}
    };
    Next next() { return Next{this}; }
};

// The checks of one drafted moment, off the main thread; throws ScenarioError for a refusal.
JSONObject checkedMoment(const QString &reply, const MomentToDraft &draft, const Scenario &working,
                         const Scenario &reference, bool firstAttempt)
{
    // Qualified because the variable being declared hides the function of the same name.
    const JSONObject object = AssistantConversation::object(reply);
    const JSONValue *activities = object.find(u"activities"_s);
    if (!activities || !activities->array() || activities->array()->isEmpty())
        refuse(u"Renvoie activities, la liste complète des activités de ce moment."_s);
    // Starts from the plan entry, so fields such as its title survive; only the three planning
    // fields are dropped.
    JSONObject moment = draft.entry;
    moment.remove(u"outline"_s);
    moment.remove(u"duration"_s);
    moment.remove(u"tools"_s);
    for (const QString &key : {u"objectives"_s, u"intentions"_s}) {
        // A missing or non-text value leaves whatever the plan entry held.
        if (const JSONValue *value = object.find(key); value && value->string())
            moment.insert(key, *value);
    }
    moment.insert(u"activities"_s, *activities);

    // The moment is checked alone, as a scenario of one session, so siblings still being drafted
    // play no part.
    Scenario single = AssistantTools::completed(
        JSONObject{{u"sessions"_s, JSONArray{JSONValue(moment)}}}, working);
    JSONObject meta = single.meta();
    meta.insert(u"name"_s, draft.title);
    single.fields.insert(u"meta"_s, meta);
    const Scenario valid = AssistantTools::validated(single, reference);
    const QList<Moment> moments = valid.moments();
    const Moment written = moments.isEmpty() ? Moment() : moments.first();
    for (const Activity &activity : written.activities())
        AssistantTools::requireComplete(activity);
    // The planned length binds the first attempt only. For 55 planned minutes, 54.6 passes and
    // 54.5 is refused; the second attempt may have either, if the other checks pass.
    if (firstAttempt && std::abs(written.duration() - draft.duration) >= 0.5)
        throw ScenarioError::invalid(
            L10n::fmt(u"Les activités durent %@ min au lieu des %@ min prévues pour ce moment."_s,
                      written.duration(), draft.duration));
    // Returns the short form built above; the completed and validated copies serve the checks
    // only.
    return moment;
}

QCoro::Task<MomentResult> draftMoment(MomentToDraft draft, QByteArray sharedPrefix, QString system,
                                      Scenario working, Scenario reference, Generate generate,
                                      QPointer<CancelToken> cancel)
{
    Pairs extra{{u"moment_index"_s, JSONValue(qint64(draft.position))}};
    if (draft.current)
        extra.emplace_back(u"current_moment"_s, draft.current->fields);
    // Two rounds at most: a first refusal adds previous_attempt and loops, a second one throws.
    // Only a ScenarioError from the check leads to a retry; errors from generate or from building
    // the request leave at once.
    for (qint64 attempt = 1;; ++attempt) {
        auto finishing = offThread(
            [sharedPrefix, extra] { return finishObject(sharedPrefix, extra, maxExchangeBytes); });
        OffThread<QString> finished = co_await finishing;
        const QString request = finished.take();
        // A sibling's failure may have ended the group while this request was being prepared.
        if (!cancel || cancel->isCancelled())
            throw CancellationError();
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<QString> call = generate(system, request, cancel.data());
        const QString reply = co_await std::move(call);
        qCInfo(lcAssistant).noquote() << QString::asprintf(
            "Moment %ld, essai %ld : %.*f s, %ld octets envoyés, %ld reçus",
            long(draft.position + 1), long(attempt), 1, double(timer.elapsed()) / 1000.0,
            long(utf8Size(system) + utf8Size(request)), long(utf8Size(reply)));
        // Cancelled during the request: the reply is dropped unchecked.
        if (!cancel || cancel->isCancelled())
            throw CancellationError();
        QString refusal;
        try {
            auto checking = offThread([reply, draft, working, reference, attempt] {
                return checkedMoment(reply, draft, working, reference, attempt == 1);
            });
            OffThread<JSONObject> checked = co_await checking;
            MomentResult result{draft.position, checked.take(), attempt};
            co_return result;
        } catch (const ScenarioError &error) {
            refusal = error.message();
        }
        if (attempt > 1)
            throw ScenarioError::invalid(
                L10n::fmt(u"La rédaction du moment « %@ » a échoué : %@"_s, draft.title, refusal));
        extra.emplace_back(
            u"previous_attempt"_s,
            JSONObject{{u"reply"_s, firstCharacters(reply, previousAttemptCharacters)},
                       {u"error"_s, refusal}});
    }
}

// Runs one moment and hands its outcome to the group, whatever happens.
QCoro::Task<void> runMoment(std::shared_ptr<Group> group, qsizetype index, MomentToDraft draft,
                            QByteArray sharedPrefix, QString system, Scenario working,
                            Scenario reference, Generate generate)
{
    Group::Outcome outcome;
    outcome.index = index;
    try {
        QCoro::Task<MomentResult> drafting = draftMoment(
            std::move(draft), std::move(sharedPrefix), std::move(system), std::move(working),
            std::move(reference), std::move(generate), &group->cancel);
        outcome.result = co_await std::move(drafting);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // Has to run once for each start, or the loop in drafted() would wait for this moment forever.
    group->deliver(std::move(outcome));
}

} // namespace

QCoro::Task<Drafted> drafted(JSONObject plan, Scenario working, Scenario reference,
                             QList<AssistantTurn> history, QString profile, int limit,
                             Progress progress, Generate generate, CancelToken *cancel)
{
    const JSONValue *sessionsValue = plan.find(u"sessions"_s);
    if (!sessionsValue || !sessionsValue->array() || sessionsValue->array()->isEmpty())
        refuse(u"Le plan doit contenir sessions, la liste de ses moments."_s);
    const JSONArray sessions = *sessionsValue->array();

    // The first moment wins when ids repeat.
    QHash<QString, Moment> existing;
    for (const Moment &moment : working.moments()) {
        if (!existing.contains(moment.id()))
            existing.insert(moment.id(), moment);
    }

    // Gets one summary per session, in the same order, so moment_index points to the same place in
    // the summary as in the plan.
    JSONArray summaries;
    std::vector<MomentToDraft> toDraft;
    for (qsizetype position = 0; position < sessions.size(); ++position) {
        const JSONObject *entry = sessions.at(position).object();
        if (!entry)
            refuse(u"Chaque moment du plan doit être un objet."_s);
        const QString id = recordId(*entry);
        const auto found = existing.constFind(id);
        const std::optional<Moment> current =
            found == existing.constEnd() ? std::nullopt : std::optional(*found);
        // A title in the entry wins even when blank; a moment to draft is then refused below
        // rather than given its old title.
        QString title;
        if (const JSONValue *value = entry->find(u"title"_s))
            title = value->toString();
        else if (current)
            title = (*current)[u"title"_s];
        const QString outline = JSONRecord{*entry}[u"outline"_s].trimmed();
        if (outline.isEmpty()) {
            // Minutes come from the entry's own activities, else from the existing moment, else
            // stay 0.
            double minutes = 0;
            if (entry->contains(u"activities"_s))
                minutes = Moment(*entry).duration();
            else if (current)
                minutes = current->duration();
            summaries.append(
                JSONObject{{u"title"_s, title}, {u"minutes"_s, minutes}, {u"written"_s, true}});
            continue;
        }
        const std::optional<double> duration = entry->value(u"duration"_s).number();
        if (title.trimmed().isEmpty() || !duration || !std::isfinite(*duration) || *duration <= 0 ||
            *duration > maxMomentMinutes)
            refuse(u"Chaque moment à rédiger indique title, duration (minutes, nombre positif) et "
                   "outline."_s);
        JSONObject summary{
            {u"title"_s, title}, {u"duration"_s, *duration}, {u"outline"_s, outline}};
        if (const JSONValue *tools = entry->find(u"tools"_s))
            summary.insert(u"tools"_s, *tools);
        summaries.append(summary);
        toDraft.push_back(MomentToDraft{position, *entry, title, current, *duration});
    }
    // Nothing to draft: the plan goes back untouched, with no request, no progress call and no
    // look at cancel.
    if (toDraft.empty()) {
        Drafted unchanged{plan, 0};
        co_return unchanged;
    }
    if (qsizetype(toDraft.size()) > maxDraftedMoments)
        throw ScenarioError::invalid(
            L10n::fmt(u"Le plan compte plus de %lld moments à rédiger : regroupe-les."_s,
                      qint64(maxDraftedMoments)));

    // The plan's meta is laid over the working one key by key; a value it gives replaces the old
    // one whole.
    JSONObject meta = working.meta();
    const JSONValue planMeta = plan.value(u"meta"_s);
    if (const JSONObject *members = planMeta.object()) {
        for (const auto &[key, value] : *members)
            meta.insert(key, value);
    }
    const JSONObject planSummary{{u"meta"_s, meta}, {u"sessions"_s, summaries}};
    // Encoded once, as every moment's request begins with these same bytes and adds only its own
    // fields.
    auto encoding = offThread([history, planSummary] {
        return encodePrefix({{u"conversation"_s, conversation(history)}, {u"plan"_s, planSummary}},
                            maxExchangeBytes);
    });
    OffThread<QByteArray> encoded = co_await encoding;
    const QByteArray sharedPrefix = encoded.take();
    const QString system = AssistantPrompt::drafting() + AssistantPrompt::profile(profile);

    AssistantProgress reported;
    for (const MomentToDraft &draft : toDraft)
        reported.moments.append(draft.title);
    if (progress)
        progress(reported);
    QElapsedTimer timer;
    timer.start();

    // The group's own stop: the caller's cancel and the first failure both end every request.
    auto group = std::make_shared<Group>();
    QPointer<CancelToken> caller(cancel);
    if (cancel) {
        // A connection misses a signal emitted before it was made, so the token is checked first.
        cancel->check();
        QObject::connect(cancel, &CancelToken::cancelled, &group->cancel, &CancelToken::cancel);
    }
    std::vector<QCoro::Task<void>> tasks;
    tasks.reserve(toDraft.size());
    const auto start = [&](size_t index) {
        // Counted before the call: a QCoro task starts running at once and could deliver before
        // the call returns.
        ++group->running;
        tasks.push_back(runMoment(group, qsizetype(index), toDraft[index], sharedPrefix, system,
                                  working, reference, generate));
    };
    size_t started = 0;
    // A limit of zero or less counts as one. With five moments and a limit of 3, moments 0 to 2
    // start here and each success below starts the next.
    while (started < toDraft.size() && started < size_t(std::max(limit, 1)))
        start(started++);

    JSONArray written = sessions;
    qint64 requests = 0;
    std::exception_ptr failure;
    while (group->running > 0 || !group->done.empty()) {
        co_await group->next();
        while (!group->done.empty()) {
            Group::Outcome outcome = std::move(group->done.front());
            group->done.pop_front();
            // After the first failure the rest is only drained, so the cancellations it causes in
            // the siblings do not replace it.
            if (failure)
                continue;
            if (outcome.failure) {
                failure = outcome.failure;
                group->cancel.cancel();
                continue;
            }
            written.mutableAt(outcome.result->position) = outcome.result->moment;
            requests += outcome.result->requests;
            reported.finished.insert(int(outcome.index));
            if (progress)
                progress(reported);
            if (started < toDraft.size())
                start(started++);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // The last moment may have been written before the caller's cancel took effect; the result is
    // dropped all the same.
    if (caller && caller->isCancelled())
        throw CancellationError();

    qCInfo(lcAssistant).noquote() << QString::asprintf(
        "Plan : %ld moment(s) rédigé(s) en parallèle en %.*f s, %ld requête(s)",
        long(toDraft.size()), 1, double(timer.elapsed()) / 1000.0, long(requests));
    plan.insert(u"sessions"_s, written);
    Drafted result{plan, requests};
    co_return result;
}

} // namespace lumetra::AssistantConversation
