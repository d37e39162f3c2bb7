#pragma once

#include "ai/clients/AIProvider.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumetra {

// One of the accounts signed in for a provider that keeps several.
struct AIAccountInfo
{
    QString id;
    std::optional<QString> email;
    bool connected = false;
    // The account may use its subscription plan.
    bool canUsePlan = false;

    bool operator==(const AIAccountInfo &) const = default;
};

// What the assistant knows of the accounts when it judges whether a request can go now.
struct AIAccountFacts
{
    bool chatGPTSigningIn = false;
    // The selected ChatGPT account's right to use its plan; none without a selected account.
    std::optional<bool> chatGPTCanUsePlan;
    bool claudeEnabled = false;
    bool claudeAccountPresent = false;
    QSet<AIProvider> subscriptionServices;
    QSet<AIProvider> connectedSubscriptions;

    bool operator==(const AIAccountFacts &) const = default;
};

// The line under the assistant's composer while requests use the teacher's subscription.
struct AISubscriptionLine
{
    QString text;
    // Where the teacher manages what the subscription is used for.
    QUrl usagePage;

    bool operator==(const AISubscriptionLine &) const = default;
};

// The teacher's accounts as the assistant's views see them, whatever the provider. The account
// code implements it. Main-thread object.
class AIAccountStatus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AIAccountFacts facts() const = 0;
    // The account chosen for `provider` when it keeps several; none otherwise.
    virtual std::optional<AIAccountInfo> selectedAccount(AIProvider provider) const = 0;
    // An account operation (sign-in, model listing, account switch, disconnection) runs.
    virtual bool busy() const = 0;
    // Reloads the models of the configured account provider when its account is usable, which
    // also brings the account state up to date; otherwise only clears the last outcome.
    virtual void prepare() = 0;
    // None when requests to `provider` use no subscription of the teacher's own.
    virtual std::optional<AISubscriptionLine> subscriptionLine(AIProvider provider) const = 0;

signals:
    // What any of the above reads may have changed.
    void changed();
};

} // namespace lumetra
