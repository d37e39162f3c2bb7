#pragma once

#include "ai/accounts/ChatGPTVault.h"
#include "ai/accounts/OAuthServiceError.h"
#include "ai/clients/AIModel.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/RunTask.h"

#include <QDateTime>
#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace lumetra::test {

inline AIModel model(const QString &id) { return AIModel{id, std::nullopt, std::nullopt}; }

inline QStringList ids(const QList<AIModel> &models)
{
    QStringList result;
    for (const AIModel &m : models)
        result.append(m.id);
    return result;
}

// Resumes when the gate opens or the caller cancels; a cancelled call then takes `stopTime` to
// end, as a child process does while it is being stopped, and throws the cancellation.
inline QCoro::Task<void> held(std::shared_ptr<CancelToken> gate, QPointer<CancelToken> token,
                              std::chrono::milliseconds stopTime = {})
{
    if (gate && !gate->isCancelled() && !(token && token->isCancelled())) {
        CancelToken either;
        QObject::connect(gate.get(), &CancelToken::cancelled, &either, &CancelToken::cancel);
        if (token)
            QObject::connect(token, &CancelToken::cancelled, &either, &CancelToken::cancel);
        co_await qCoro(&either, &CancelToken::cancelled);
    }
    if (token && token->isCancelled()) {
        if (stopTime.count() > 0)
            co_await QCoro::sleepFor(stopTime);
        throw CancellationError();
    }
}

// A ChatGPT registration signed in for another hour, with the plan's scope when `canUsePlan`.
inline ChatGPTCredential registration(const QString &id, bool canUsePlan,
                                      std::optional<QString> email = std::nullopt)
{
    using namespace Qt::StringLiterals;
    QStringList scopes{u"resource.invoke"_s};
    if (canUsePlan)
        scopes.append(u"chatgpt.tokens.use.direct"_s);
    return ChatGPTCredential{id,
                             u"sub-"_s + id,
                             email ? email : std::optional(id + u"@example.test"_s),
                             u"at-"_s + id,
                             u"rt-"_s + id,
                             std::nullopt,
                             scopes,
                             QDateTime::currentDateTimeUtc().addSecs(3600)};
}

// How a task ended: "cancelled", a UserError's message, or "no error".
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const CancellationError &) {
        return QStringLiteral("cancelled");
    } catch (const UserError &error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

// Expects `call` to throw an OAuthServiceError of `status` and `code`, or, where `status` is 0, a
// UserError with `message`.
template <typename Call>
void expectFailure(Call call, int status, const std::optional<QString> &code,
                   const QString &message)
{
    try {
        call();
        ADD_FAILURE();
    } catch (const OAuthServiceError &error) {
        EXPECT_EQ(error.status(), status);
        EXPECT_EQ(error.code(), code);
    } catch (const UserError &error) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(error.message(), message);
    }
}

// The stored vault text of these registrations, the first one selected.
inline QString vaultOf(const QList<ChatGPTCredential> &registrations)
{
    ChatGPTVault vault;
    for (const ChatGPTCredential &c : registrations)
        vault.store(c);
    if (!registrations.isEmpty())
        vault.selectedClientID = registrations.first().clientID;
    return QString::fromUtf8(vault.encode());
}

} // namespace lumetra::test
