/*
 * Holds the ChatGPT accounts in a vault and presents them through plain getters, with changed()
 * announcing each update. The coroutines signIn(), bearerToken() and signOut() work on that vault
 * and reach the network through one client. The getters return copies of vault data rebuilt by
 * publish(), so they follow the vault only once a change has gone through it. Storage, browser and
 * clock can be replaced from outside.
 */
#pragma once

#include "ai/accounts/ChatGPTOAuthClient.h"
#include "ai/accounts/ChatGPTVault.h"
#include "platform/OAuthRefreshFlight.h"
#include "platform/SignInBrowser.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

// Owns the teacher's ChatGPT sign-ins: browser sign-in, the vault, the registration in use, one
// token refresh at a time, sign-out with revocation. Main-thread object.
class ChatGPTAuth : public QObject
{
    Q_OBJECT
public:
    using Read = std::function<QString(const QString &account)>;
    using Write = std::function<void(const QString &text, const QString &account)>;

    // A token with this many seconds or fewer left is refreshed before use.
    static constexpr int refreshMarginSeconds = 60;

    // Empty read or write functions fall back to CredentialStore. The settings object is not owned
    // and must outlive this one.
    ChatGPTAuth(QSettings *defaults, ChatGPTOAuthClient client, Read read = {}, Write write = {},
                QObject *parent = nullptr);
    ~ChatGPTAuth() override;

    const QList<ChatGPTAccountInfo> &accounts() const { return m_accounts; }
    const std::optional<ChatGPTAccountInfo> &activeAccount() const { return m_activeAccount; }
    bool signingIn() const { return m_signingIn; }
    const std::optional<QString> &storageError() const { return m_storageError; }

    QString hostID();
    // `cancel` stops this sign-in alone (the browser wait included); without one, the client's
    // own session token does.
    QCoro::Task<void> signIn(bool useSavedAccount, bool reconsent,
                             QPointer<CancelToken> cancel = {});
    void selectAccount(const QString &clientID);
    QCoro::Task<QString> bearerToken();
    // Returns a notice when the remote revocation could not be confirmed, and nothing otherwise.
    QCoro::Task<std::optional<QString>> signOut();
    void handleAPIError(const std::exception_ptr &error, const std::optional<QString> &clientID);

    // The default browser unless replaced; tests drive the sign-in page themselves.
    void setBrowser(std::unique_ptr<SignInBrowser> browser) { m_browser = std::move(browser); }
    // An empty function brings back the system's UTC clock.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    void changed();

private:
    using Refresh = OAuthRefreshFlight<ChatGPTCredential>;

    void publish();
    void persist(const std::optional<ChatGPTVault> &next = std::nullopt);
    void clearCurrentTokens();
    void persistCleared(const QString &clientID);
    QCoro::Task<ChatGPTCredential> runRefresh(std::shared_ptr<Refresh> refresh,
                                              ChatGPTCredential credential, QString refreshToken);
    QCoro::Task<ChatGPTCredential>
    verifiedRefresh(ChatGPTOAuthClient client, ChatGPTCredential credential, QString refreshToken);
    static QCoro::Task<QByteArray> keys(ChatGPTOAuthClient client, ChatGPTDiscovery discovery);
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTimeUtc(); }

    QList<ChatGPTAccountInfo> m_accounts;
    std::optional<ChatGPTAccountInfo> m_activeAccount;
    // Also true during a sign-out.
    bool m_signingIn = false;
    std::optional<QString> m_storageError;
    ChatGPTVault m_vault;
    QSettings *m_defaults = nullptr;
    Read m_read;
    Write m_write;
    ChatGPTOAuthClient m_client;
    // Empty when no refresh is shared. Waiting callers hold their own pointer, so resetting this
    // one does not destroy the refresh under them.
    std::shared_ptr<Refresh> m_refreshTask;
    // Renewed on sign-in, account selection and sign-out. Code that waits compares it with the
    // value it saw before.
    QUuid m_sessionVersion = QUuid::createUuid();
    std::unique_ptr<SignInBrowser> m_browser = std::make_unique<DesktopBrowser>();
    std::function<QDateTime()> m_now;
};

} // namespace lumetra
