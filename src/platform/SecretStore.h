#pragma once

#include <QByteArray>
#include <QString>

namespace lumetra {

// Generic secrets by service and account. Status 0 is success; kSecretNotFound means no item.
class SecretStore
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kSecretNotFound = 1;

    virtual ~SecretStore() = default;
    virtual int read(const QString &service, const QString &account, QByteArray &data) = 0;
    // Creates the item or replaces its data.
    virtual int write(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual int remove(const QString &service, const QString &account) = 0;
};

// The Secret Service through qtkeychain, with its plain-file fallback off.
class KeychainSecretStore : public SecretStore
{
public:
    int read(const QString &service, const QString &account, QByteArray &data) override;
    int write(const QString &service, const QString &account, const QByteArray &data) override;
    int remove(const QString &service, const QString &account) override;
};

} // namespace lumetra
