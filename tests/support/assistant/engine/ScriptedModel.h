#pragma once

#include "assistant/engine/AssistantPlanDrafting.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/TestWake.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <functional>

namespace lumetra::test {

// The model as an injected generate function: `answer` gives each call's reply (or throws), after
// `delayMs` when set. A cancelled call ends with CancellationError at once, as a real request does.
struct ScriptedModel
{
    struct Call
    {
        QString system;
        QString user;
    };

    std::function<QString(const Call &call, qsizetype index)> answer;
    std::function<int(const Call &call, qsizetype index)> delayMs;

    QList<Call> calls;
    int inFlight = 0;
    int maxInFlight = 0;
    int cancelled = 0;

    AssistantConversation::Generate generate()
    {
        return [this](QString system, QString user, CancelToken *cancel) {
            return run(std::move(system), std::move(user), cancel);
        };
    }

    // Replies given in order, one per call.
    void replies(QStringList texts)
    {
        answer = [texts](const Call &, qsizetype index) {
            return index < texts.size() ? texts[index] : QString();
        };
    }

private:
    QCoro::Task<QString> run(QString system, QString user, QPointer<CancelToken> cancel)
    {
        const qsizetype index = calls.size();
        calls.append(Call{std::move(system), std::move(user)});
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        const int delay = delayMs ? delayMs(calls[index], index) : 0;
        if (delay > 0) {
            Wake wake;
            QTimer::singleShot(delay, wake.context(), [&wake] { wake.notify(); });
            if (cancel)
                QObject::connect(cancel, &CancelToken::cancelled, wake.context(),
                                 [&wake] { wake.notify(); });
            co_await wake.next();
        }
        --inFlight;
        if (cancel && cancel->isCancelled()) {
            ++cancelled;
            throw CancellationError();
        }
        co_return answer(calls[index], index);
    }
};

// Runs `run`, a turn against the scripted model, and gives how it failed: a ScenarioError's
// message,
// "(cancelled)", or nothing when it ended normally. Other exceptions go through.
template <typename Run> QString failureOf(Run &&run)
{
    try {
        run();
    } catch (const ScenarioError &error) {
        return error.message();
    } catch (const CancellationError &) {
        return QStringLiteral("(cancelled)");
    }
    return {};
}

} // namespace lumetra::test
