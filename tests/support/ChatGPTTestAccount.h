#pragma once

#include "ai/accounts/ChatGPTAuth.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

namespace lumetra::test {

// A ChatGPT account object over a vault of its own, with no network behind it: the given
// registrations signed in with tokens valid for an hour, the first one selected, or none.
struct ChatGPTTestAccount
{
    explicit ChatGPTTestAccount(bool signedIn,
                                const QStringList &clientIDs = {QStringLiteral("client")})
        : settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat)
        , stored(signedIn ? vault(clientIDs) : QString())
        , auth(
              &settings, ChatGPTOAuthClient(NetworkSession{&network, nullptr, 1.0}),
              [this](const QString &) { return stored; },
              [this](const QString &text, const QString &) { stored = text; })
    {
    }

    static QString vault(const QStringList &clientIDs)
    {
        ChatGPTVault vault;
        for (const QString &clientID : clientIDs)
            vault.store(credential(clientID));
        vault.selectedClientID = clientIDs.first();
        return QString::fromUtf8(vault.encode());
    }

    static ChatGPTCredential credential(const QString &clientID)
    {
        ChatGPTCredential credential;
        credential.clientID = clientID;
        credential.subject = QStringLiteral("sub");
        credential.accessToken = QStringLiteral("access-token");
        credential.refreshToken = QStringLiteral("refresh");
        credential.scopes = {QStringLiteral("chatgpt.tokens.use.direct"),
                             QStringLiteral("resource.invoke")};
        credential.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
        return credential;
    }

    QTemporaryDir dir;
    QSettings settings;
    QNetworkAccessManager network;
    QString stored;
    ChatGPTAuth auth;
};

} // namespace lumetra::test
