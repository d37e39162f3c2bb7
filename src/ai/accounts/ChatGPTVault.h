#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// The summary of one registration that views list.
struct ChatGPTAccountInfo
{
    QString id;
    std::optional<QString> email;
    bool connected = false;
    bool canUsePlan = false;

    bool operator==(const ChatGPTAccountInfo &) const = default;
};

// One registration: the OAuth client issued for this installation and one account's tokens.
struct ChatGPTCredential
{
    QString clientID;
    QString subject;
    std::optional<QString> email;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<QString> idToken;
    QStringList scopes;
    QDateTime expiresAt;

    bool operator==(const ChatGPTCredential &) const = default;

    ChatGPTAccountInfo info() const;
    // The first instant of the year 1, the expiry of cleared tokens.
    static QDateTime distantPast();
};

// Every ChatGPT registration of this computer, stored whole as one JSON text in one item of the
// system keyring.
struct ChatGPTVault
{
    static constexpr auto kAccount = u"chatgpt.oauth.registrations";

    QList<ChatGPTCredential> registrations;
    std::optional<QString> selectedClientID;
    std::optional<QString> pendingClientID;

    bool operator==(const ChatGPTVault &) const = default;

    // The first registration named by selectedClientID; none when it names none.
    const ChatGPTCredential *selected() const;
    // Replaces every registration of the same client and appends the credential at the end.
    void store(const ChatGPTCredential &credential);
    // Drops the tokens and keeps the registration listed, with its subject and e-mail.
    void clearTokens(const QString &clientID);

    QByteArray encode() const;
    // The empty text is the empty vault; a missing required key or a wrong type throws.
    static ChatGPTVault decode(const QByteArray &json);

    // Through the credential store; the tokens never reach a file or a log.
    static ChatGPTVault load();
    void save() const;
};

} // namespace lumetra
