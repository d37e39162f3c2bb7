/*
 * Runs one assistant turn as a loop over model replies. Each pass encodes the working scenario,
 * the history and the exchanges so far into a context, sends it to the generator, parses the reply
 * as one JSON object and branches on its kind. Tool results, refusals and protocol errors are
 * appended to the exchanges, so the next request shows them to the model. A message or a validated
 * proposal ends the turn normally; otherwise it ends with an exception. The scenario received at
 * the start is kept unchanged for validation, while the working copy takes over refused proposals
 * that could be completed.
 */
#include "assistant/engine/AssistantConversationTurn.h"

#include "ai/clients/AIClient.h"
#include "assistant/engine/AssistantContext.h"
#include "assistant/engine/AssistantPrompt.h"
#include "assistant/engine/AssistantReplyText.h"
#include "assistant/engine/AssistantTools.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "platform/OffThread.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantConversation {

Q_LOGGING_CATEGORY(lcAssistant, "lumetra.assistant")

namespace {

// Reached when a refused proposal or a tool call arrives on the last step, where no further
// request could use the feedback.
[[noreturn]] void throwStepLimit()
{
    throw ScenarioError::invalid(
        L10n::tr(u"L’assistant n’a pas terminé sa proposition dans le nombre d’étapes prévu. "
                 "Précisez votre demande ou demandez une modification plus courte."_s));
}

// The guarded pointer becomes null when the token is destroyed, so hadCancel is needed to tell a
// destroyed token, treated here as cancelled, from a caller that passed none.
void check(const QPointer<CancelToken> &cancel, bool hadCancel)
{
    if (hadCancel && (!cancel || cancel->isCancelled()))
        throw CancellationError();
}

// One entry of the turn's transcript: what the model sent, paired with what it is told in return.
JSONObject exchange(JSONValue assistant, JSONValue result)
{
    return JSONObject{{u"assistant"_s, std::move(assistant)}, {u"result"_s, std::move(result)}};
}

// Writes the closing line on every way out of the turn.
struct ClosingLog
{
    // A reference, so the destructor prints the count reached at the end and not the zero it
    // started from. The counter must outlive this object.
    const qint64 &requests;
    QElapsedTimer started;
    ~ClosingLog()
    {
        qCInfo(lcAssistant).noquote()
            << QString::asprintf("Réponse de l’assistant : %ld requête(s), %.*f s au total",
                                 long(requests), 1, double(started.elapsed()) / 1000.0);
    }
};

// Drafting's model calls, marked so that their failures end the turn instead of counting as a
// refusal of the plan (the provider's errors are ScenarioErrors too).
QCoro::Task<QString> marked(Generate generate, std::shared_ptr<bool> failed, QString system,
                            QString user, CancelToken *cancel)
{
    try {
        // The call itself sits inside the try, so an exception thrown before the first suspension
        // sets the flag just like one raised while waiting.
        QCoro::Task<QString> request = generate(std::move(system), std::move(user), cancel);
        co_return co_await std::move(request);
    } catch (...) {
        *failed = true;
        throw;
    }
}

} // namespace

// The result also decides whether plans are offered, since reply() tests for more than 1. The
// local test comes first, so a local configuration gives 0 whatever the provider tests below would
// say.
int parallelDrafts(const AIConfiguration &configuration)
{
    const AIProvider provider = configuration.resolvedProvider();
    if (provider.isLocal() || configuration.isOnThisMac())
        return 0;
    if (provider == AIProvider::claude || provider.usesACP())
        return 3;
    return 6;
}

QString summary(const Scenario &scenario)
{
    return L10n::fmt(u"Proposition prête : %@, %lld moments, %@ min."_s, scenario.name(),
                     qint64(scenario.moments().size()), scenario.duration());
}

QCoro::Task<AssistantReply> reply(Scenario scenario, QList<AssistantTurn> history, QString profile,
                                  int parallelDrafts, Progress progress, Generate generate,
                                  CancelToken *cancel)
{
    const QString system =
        AssistantPrompt::conversation(parallelDrafts > 1) + AssistantPrompt::profile(profile);
    qint64 requests = 0;
    // Declared after the counter it refers to, hence destroyed before it. The timer has to be
    // started at once, because the destructor reads it on every exit, exceptions included.
    ClosingLog closing{requests, {}};
    closing.started.start();
    const QPointer<CancelToken> token(cancel);
    const bool hadCancel = cancel != nullptr;
    // Stays as the scenario was when the turn began. Validation and tools receive it beside the
    // working copy, which a refused proposal may replace.
    const Scenario reference = scenario;
    Scenario working = scenario;
    QList<JSONValue> exchanges;
    qint64 step = 0;
    // Never reset, so a turn forgives a single unreadable reply, however many good ones come
    // between.
    bool unreadableRetryUsed = false;
    bool refusalPending = false;
    // A reply of kind plan is handled even when plans were not offered, so drafting needs a limit
    // of at least 1: 0 becomes 1, while 6 stays 6.
    const int limit = parallelDrafts > 1 ? parallelDrafts : 1;

    check(token, hadCancel);
    // There is no loop condition: each branch that continues must itself refuse to do so at step
    // maxSteps. With maxSteps at 6 the steps run from 0 to 6, seven replies at most. Every
    // continue also passes through the cancellation check before the next request.
    for (;; ++step, check(token, hadCancel)) {
        // The worker gets its own copies of the scenario, history and exchanges, so it shares none
        // of the loop's variables.
        auto encoding = offThread([working, history, exchanges] {
            return AssistantConversation::context(working, history, exchanges);
        });
        OffThread<QString> encoded = co_await encoding;
        const QString context = encoded.take();
        QElapsedTimer timer;
        timer.start();
        QCoro::Task<QString> request = generate(system, context, token.data());
        const QString raw = co_await std::move(request);
        // Counted once the reply is in, so a request that throws is left out of the closing total.
        ++requests;
        qCInfo(lcAssistant).noquote()
            << QString::asprintf("Requête %ld : %.*f s, %ld octets envoyés, %ld reçus",
                                 long(requests), 1, double(timer.elapsed()) / 1000.0,
                                 long(utf8Size(system) + utf8Size(context)), long(utf8Size(raw)));
        // Discards a reply that arrived after the turn was cancelled, before any of it is
        // interpreted.
        check(token, hadCancel);

        std::optional<JSONObject> parsed;
        QString unreadable;
        try {
            auto parsing = offThread([raw] { return AssistantConversation::object(raw); });
            OffThread<JSONObject> read = co_await parsing;
            parsed = read.take();
        } catch (const ScenarioError &error) {
            // On step 6 there is no later step to retry in, so the parsing error leaves the turn
            // unchanged, as it does for a second unreadable reply.
            if (unreadableRetryUsed || step > maxSteps - 1)
                throw;
            unreadable = error.message();
        }
        if (!parsed) {
            // Only the start of the text is quoted back, which keeps a long unreadable reply from
            // swelling every later context.
            exchanges.append(exchange(
                JSONObject{{u"texte_illisible"_s, firstCharacters(raw, unreadableCharacters)}},
                JSONObject{{u"error"_s, QString(unreadable + u' ' +
                                                L10n::tr(u"Renvoie un seul objet JSON conforme "
                                                         "au protocole, sans texte autour."_s))}}));
            unreadableRetryUsed = true;
            continue;
        }
        const JSONObject object = std::move(*parsed);

        // A scenario sent bare, without the kind envelope, is accepted as a proposal and given a
        // generated summary as its text. This branch is outside the refusal handling below, so an
        // error from completion or validation ends the turn instead of being fed back.
        if (!object.isEmpty() && !object.contains(u"kind"_s) && object.contains(u"meta"_s) &&
            object.contains(u"sessions"_s)) {
            auto checking = offThread([object, working, reference] {
                return AssistantTools::validated(AssistantTools::completed(object, working),
                                                 reference);
            });
            OffThread<Scenario> checked = co_await checking;
            const Scenario proposal = checked.take();
            AssistantReply result{summary(proposal), proposal};
            co_return result;
        }
        const JSONValue *kindValue = object.find(u"kind"_s);
        if (!kindValue)
            throwInvalidExchange();
        const QString kind = kindValue->toString();

        if (kind == u"message"_s) {
            const QString text = message(object);
            // A message following a refusal is held back once, because the user has seen neither
            // the refusal nor the rejected proposal. Clearing the flag lets a second message
            // through, unless another proposal is refused in between. Tool calls leave the flag
            // set, and on step 6 the message is delivered as it is.
            if (refusalPending && step < maxSteps) {
                exchanges.append(exchange(
                    object,
                    JSONObject{{u"error"_s,
                                L10n::tr(u"L’enseignant n’a reçu ni ce message ni la proposition "
                                         "rejetée. Fournis maintenant la proposition corrigée "
                                         "(kind=proposal avec scenario), ou ta question s’il "
                                         "manque vraiment une information."_s)}}));
                refusalPending = false;
                continue;
            }
            AssistantReply result{text, std::nullopt};
            co_return result;
        }

        if (kind == u"proposal"_s || kind == u"plan"_s) {
            const QString text = message(object);
            const bool plan = kind == u"plan"_s;
            std::optional<Scenario> candidate;
            // Tells the handler below whether candidate came out of completed(). Only then may it
            // replace the working copy; a failure before that point leaves nothing usable to
            // adopt.
            bool candidateCompleted = false;
            QString refusal;
            // Shared because each wrapped model call holds it in its own coroutine, and the
            // handler reads it after drafting has thrown.
            auto draftingFailed = std::make_shared<bool>(false);
            try {
                const JSONValue *proposed = object.find(u"scenario"_s);
                if (plan) {
                    if (!proposed || !proposed->object())
                        throw ScenarioError::invalid(
                            L10n::tr(u"Le plan doit contenir scenario, avec meta et sessions."_s));
                    Generate marking = [generate, draftingFailed](QString system, QString user,
                                                                  CancelToken *cancel) {
                        return marked(generate, draftingFailed, std::move(system), std::move(user),
                                      cancel);
                    };
                    QCoro::Task<Drafted> drafting =
                        drafted(*proposed->object(), working, reference, history, profile, limit,
                                progress, std::move(marking), token.data());
                    const Drafted written = co_await std::move(drafting);
                    // Drafting makes its own model calls, so they are added here to keep the
                    // closing total right.
                    requests += written.requests;
                    auto completing = offThread([object = written.scenario, working] {
                        return AssistantTools::completed(object, working);
                    });
                    OffThread<Scenario> completed = co_await completing;
                    candidate = completed.take();
                    candidateCompleted = true;
                } else if (!proposed) {
                    // A proposal without a scenario offers the working copy as it stands, for
                    // example the one adopted from an earlier refusal.
                    candidate = working;
                } else if (const JSONObject *value = proposed->object()) {
                    auto completing = offThread([object = *value, working] {
                        return AssistantTools::completed(object, working);
                    });
                    OffThread<Scenario> completed = co_await completing;
                    candidate = completed.take();
                    candidateCompleted = true;
                } else {
                    throw ScenarioError::invalid(
                        L10n::tr(u"Le scénario proposé doit être un objet JSON."_s));
                }
                // Validation comes after candidateCompleted is set, so a scenario that is complete
                // but invalid can still be kept and corrected piece by piece.
                auto validating = offThread([candidate, reference] {
                    return AssistantTools::validated(*candidate, reference);
                });
                OffThread<Scenario> validated = co_await validating;
                const Scenario proposal = validated.take();
                AssistantReply result{text, proposal};
                co_return result;
            } catch (const ScenarioError &error) {
                // A failed model call is not the plan's fault and asking for a corrected plan
                // would not help, so the error leaves the turn.
                if (*draftingFailed)
                    throw;
                refusal = error.message();
            }

            if (progress)
                progress(AssistantProgress{});
            QString next = L10n::tr(u"La proposition refusée est maintenant scenario, avec ses "
                                    "identifiants. Corrige seulement l’erreur : renvoie par leur "
                                    "id les éléments concernés, sans réécrire le reste."_s);
            JSONObject shown = object;
            if (candidateCompleted) {
                // The next context is built from this copy, so the model can correct it by id. The
                // exchange then carries a short placeholder, as repeating the whole scenario there
                // would send it twice.
                working = *candidate;
                shown.insert(u"scenario"_s, L10n::tr(u"(devenu scenario)"_s));
            } else if (plan) {
                // The plan was refused before it became a scenario, so the default advice about
                // correcting elements by id would refer to something the model cannot find.
                next = L10n::tr(u"Corrige le plan, ou fournis la proposition complète "
                                "(kind=proposal) en rédigeant toi-même ses moments."_s);
            }
            exchanges.append(exchange(shown, JSONObject{{u"error"_s, refusal}, {u"next"_s, next}}));
            if (step == maxSteps)
                throwStepLimit();
            refusalPending = true;
            continue;
        }

        if (kind == u"tool"_s) {
            if (step == maxSteps)
                throwStepLimit();
            const QList<ToolCall> calls = toolCalls(object);
            // The whole batch is refused and none of it runs: 13 calls give one error, and the
            // reply still uses up a step.
            if (calls.size() > maxToolCallsPerReply) {
                exchanges.append(exchange(
                    object, JSONObject{{u"error"_s, L10n::fmt(u"Regroupe au plus %lld appels par "
                                                              "tour."_s,
                                                              qint64(maxToolCallsPerReply))}}));
                continue;
            }
            JSONArray results;
            for (const ToolCall &call : calls) {
                try {
                    results.append(
                        AssistantTools::run(call.name, call.arguments, working, reference));
                } catch (const ScenarioError &error) {
                    // A failing call yields an error in its own place and the others still run, so
                    // results stay aligned with the calls.
                    results.append(JSONObject{{u"error"_s, error.message()}});
                }
            }
            // The answer mirrors the request: an array when the model used calls, otherwise the
            // lone result. The second form relies on toolCalls() returning at least one call.
            exchanges.append(
                exchange(object, object.contains(u"calls"_s) ? JSONValue(results) : results.at(0)));
            continue;
        }
        throwInvalidExchange();
    }
}

QCoro::Task<AssistantReply> reply(Scenario scenario, QList<AssistantTurn> history, QString profile,
                                  AIConfiguration configuration, QString key,
                                  NetworkSession session, Progress progress)
{
    const int drafts = parallelDrafts(configuration);
    Generate generate = [configuration, key, session](QString system, QString user,
                                                      CancelToken *cancel) {
        // Each request works on its own copy of the session, carrying the token passed for that
        // call, so drafts running side by side do not overwrite each other's.
        NetworkSession request = session;
        request.cancel = cancel;
        return AIClient::generate(std::move(system), std::move(user), configuration, key, request);
    };
    // The integer drafts argument selects the overload above. The session stays in this
    // coroutine's frame until the turn has finished.
    QCoro::Task<AssistantReply> turn =
        reply(std::move(scenario), std::move(history), std::move(profile), drafts,
              std::move(progress), std::move(generate), session.cancel.data());
    co_return co_await std::move(turn);
}

} // namespace lumetra::AssistantConversation
