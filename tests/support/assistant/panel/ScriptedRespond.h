/*
 * Parks assistant calls in coroutines until the test settles them by index. run records a call in
 * calls, then loops over the stored replies, the stored failures and its cancel token, sleeping on
 * the shared Wake between looks. answer and fail store a result under an index and fire that Wake,
 * so a call that finds nothing of its own goes back to sleep.
 */
#pragma once

#include "assistant/panel/AssistantModel.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/TestWake.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <qcoro/qcorotask.h>

#include <exception>

namespace lumetra::test {

// The engine's turn as a script: each call waits until the test answers or fails it, and ends
// with CancellationError as soon as its request is cancelled.
class ScriptedRespond
{
public:
    struct Call
    {
        Scenario scenario;
        QList<AssistantTurn> history;
        AIConfiguration configuration;
        QString key;
        AssistantModel::Progress progress;
        QPointer<CancelToken> cancel;
        bool cancelled = false;
    };

    // The returned function captures this, so the script must outlive it and the calls it started.
    AssistantModel::Respond respond()
    {
        return
            [this](Scenario scenario, QList<AssistantTurn> history, AIConfiguration configuration,
                   QString key, AssistantModel::Progress progress, CancelToken *cancel) {
                return run(std::move(scenario), std::move(history), std::move(configuration),
                           std::move(key), std::move(progress), cancel);
            };
    }

    // Results may come in any order, even before their call: with answer(0) already stored, the
    // first call returns without waiting.
    void answer(qsizetype index, AssistantReply reply)
    {
        m_replies.insert(index, std::move(reply));
        m_wake.notify();
    }
    void fail(qsizetype index, std::exception_ptr error)
    {
        m_failures.insert(index, std::move(error));
        m_wake.notify();
    }

    QList<Call> calls;
    // Calls still waiting for their answer.
    int running = 0;

private:
    QCoro::Task<AssistantReply> run(Scenario scenario, QList<AssistantTurn> history,
                                    AIConfiguration configuration, QString key,
                                    AssistantModel::Progress progress, CancelToken *cancel)
    {
        // Taken before the append, so it is the call's place in calls. Entries must stay in place
        // while a token can still signal, since the handler below uses this index.
        const qsizetype index = calls.size();
        ++running;
        // Lowers the count on return and on either throw.
        const auto done = qScopeGuard([this] { --running; });
        calls.append(Call{std::move(scenario), std::move(history), std::move(configuration),
                          std::move(key), std::move(progress), cancel});
        // The token may be destroyed while the call sleeps; the pointer then turns null, which
        // counts as cancelled.
        QPointer<CancelToken> token(cancel);
        QObject::connect(cancel, &CancelToken::cancelled, m_wake.context(), [this, index] {
            calls[index].cancelled = true;
            m_wake.notify();
        });
        for (;;) {
            // Looked at before the token, so a reply already stored wins over a cancellation.
            if (m_replies.contains(index))
                co_return m_replies.take(index);
            if (m_failures.contains(index))
                std::rethrow_exception(m_failures.take(index));
            if (!token || token->isCancelled())
                throw CancellationError();
            co_await m_wake.next();
        }
    }

    QHash<qsizetype, AssistantReply> m_replies;
    QHash<qsizetype, std::exception_ptr> m_failures;
    // Every waiting call looks again at its answers when it fires.
    Wake m_wake;
};

} // namespace lumetra::test
