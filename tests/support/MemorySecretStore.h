/*
 * Keeps secrets in one hash keyed by service and account together, which a test can fill or
 * inspect directly between calls.
 */
#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPair>

#include <optional>

namespace lumetra::test {

// Secrets kept in memory; `failWith` makes every call answer that status.
class MemorySecretStore : public SecretStore
{
public:
    int read(const QString &service, const QString &account, QByteArray &data) override
    {
        if (failWith)
            return *failWith;
        const auto it = items.constFind({service, account});
        // A missing entry leaves `data` as the caller passed it.
        if (it == items.constEnd())
            return kSecretNotFound;
        data = *it;
        return kSuccess;
    }
    int write(const QString &service, const QString &account, const QByteArray &data) override
    {
        if (failWith)
            return *failWith;
        // Writing the same pair again replaces its value, so one item remains.
        items.insert({service, account}, data);
        return kSuccess;
    }
    int remove(const QString &service, const QString &account) override
    {
        if (failWith)
            return *failWith;
        return items.remove({service, account}) ? kSuccess : kSecretNotFound;
    }

    QHash<QPair<QString, QString>, QByteArray> items;
    // The calls test whether a status is set, not its value, so even 0 is returned and `items`
    // stays untouched.
    std::optional<int> failWith;
};

} // namespace lumetra::test
