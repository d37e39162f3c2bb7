/*
 * Runs the life of ChatGPT sign-ins: it loads the saved vault, signs in through the browser, hands
 * out bearer tokens, refreshes them and signs out. Changes to the vault are made on a copy,
 * written through m_write and only then adopted and announced with changed(). Since the coroutines
 * can interleave at each co_await, m_signingIn keeps sign-in and sign-out apart, m_refreshTask
 * lets callers share one refresh, and m_sessionVersion tells a waiting caller that the session it
 * started with is gone.
 */
#include "ai/accounts/ChatGPTAuth.h"

#include "ai/accounts/ChatGPTIdentity.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/ChatGPTSignInAttempt.h"
#include "ai/accounts/OAuthServiceError.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "platform/OAuthSignIn.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

// Repeated spaces yield no empty scopes, and an empty text gives an empty list.
QStringList scopesOf(const QString &scope) { return scope.split(u' ', Qt::SkipEmptyParts); }

// A lifetime beyond any real token's is cut to ten years, so that its milliseconds always fit.
QDateTime expiry(const QDateTime &from, double seconds)
{
    // That is 315360000 seconds. A usual lifetime of 3600 seconds is untouched and adds 3600000
    // ms.
    constexpr double longest = 10.0 * 365 * 24 * 3600;
    return from.addMSecs(qint64(std::min(seconds, longest) * 1000.0));
}

const QString kHostIDKey = u"ai.chatgpt.hostID"_s;
const QString kExpired = u"Votre connexion ChatGPT a expiré. Connectez-vous à nouveau."_s;
const QString kStorageCleared =
    u"Les jetons ont été retirés de la session, mais le trousseau du système n’a pas pu être mis à jour."_s;

} // namespace

// Loads the vault at once through m_read. A failed read or decode does not throw: it leaves the
// vault and the account list empty and sets storageError(), so the object can still be built and
// the failure shown.
ChatGPTAuth::ChatGPTAuth(QSettings *defaults, ChatGPTOAuthClient client, Read read, Write write,
                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_read(read ? std::move(read) : Read(&CredentialStore::read))
    , m_write(write ? std::move(write) : Write(&CredentialStore::save))
    , m_client(std::move(client))
{
    const QString readFailure =
        u"La connexion ChatGPT enregistrée n’a pas pu être lue dans le trousseau du système."_s;
    QString text;
    try {
        text = m_read(QString::fromUtf16(ChatGPTVault::kAccount));
    } catch (const UserError &) {
        m_storageError = L10n::tr(readFailure);
        return;
    }
    // Empty text means that nothing has been saved yet, which is not an error.
    if (!text.isEmpty()) {
        try {
            m_vault = ChatGPTVault::decode(text.toUtf8());
        } catch (const UserError &) {
            m_storageError = L10n::tr(readFailure);
            return;
        }
    }
    publish();
}

// Cancels a refresh still under way. The token reaches its network calls because runRefresh() puts
// it in the client it uses.
ChatGPTAuth::~ChatGPTAuth()
{
    if (m_refreshTask)
        m_refreshTask->cancel().cancel();
}

// Rebuilds what accounts() and activeAccount() return from m_vault, so the vault must be up to
// date before this is called. Listeners of changed() then read the new state.
void ChatGPTAuth::publish()
{
    m_accounts.clear();
    for (const ChatGPTCredential &credential : m_vault.registrations)
        m_accounts.append(credential.info());
    const ChatGPTCredential *selected = m_vault.selected();
    m_activeAccount = selected ? std::optional(selected->info()) : std::nullopt;
    emit changed();
}

// Writes first and adopts second: if the write throws, m_vault and the published accounts stay as
// they were. Without an argument the current vault is saved again.
void ChatGPTAuth::persist(const std::optional<ChatGPTVault> &next)
{
    const ChatGPTVault value = next.value_or(m_vault);
    m_write(QString::fromUtf8(value.encode()), QString::fromUtf16(ChatGPTVault::kAccount));
    m_vault = value;
    m_storageError.reset();
    publish();
}

// The identifier is created once and kept in the settings, so later sign-ins send the same one. A
// stored value without the expected prefix is replaced.
QString ChatGPTAuth::hostID()
{
    const QString stored = m_defaults->value(kHostIDKey).toString();
    if (stored.startsWith(u"urn:uuid:"_s))
        return stored;
    const QString fresh =
        u"urn:uuid:"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_defaults->setValue(kHostIDKey, fresh);
    return fresh;
}

// Unlike persist(), this drops the tokens from memory even when the write fails, so they can no
// longer be used in this session. The error is still passed on to the caller.
void ChatGPTAuth::persistCleared(const QString &clientID)
{
    ChatGPTVault next = m_vault;
    next.clearTokens(clientID);
    try {
        persist(next);
    } catch (const UserError &) {
        m_vault = next;
        publish();
        // Set after publish(), which has already sent changed() once; the second signal lets
        // listeners see the error.
        m_storageError = L10n::tr(kStorageCleared);
        emit changed();
        throw;
    }
}

void ChatGPTAuth::clearCurrentTokens()
{
    const ChatGPTCredential *selected = m_vault.selected();
    if (!selected)
        return;
    // The argument refers into m_vault itself. persistCleared() must therefore be done with it
    // before the vault is replaced.
    persistCleared(selected->clientID);
}

QCoro::Task<QByteArray> ChatGPTAuth::keys(ChatGPTOAuthClient client, ChatGPTDiscovery discovery)
{
    HttpRequest request;
    request.request.setUrl(discovery.jwks_uri);
    const OAuthReply reply = co_await client.data(request);
    co_return reply.body;
}

// Goes from discovery through the browser round trip, the code exchange and the identity check to
// the stored credential. A failure is caught and kept until the flag is lowered and announced,
// then thrown again, so no exit leaves m_signingIn set.
QCoro::Task<void> ChatGPTAuth::signIn(bool useSavedAccount, bool reconsent,
                                      QPointer<CancelToken> cancel)
{
    const QPointer<CancelToken> stop = cancel ? cancel : m_client.sessionConfiguration.cancel;
    if (m_signingIn)
        fail(u"Une connexion ChatGPT est déjà en cours."_s);
    m_signingIn = true;
    emit changed();
    std::exception_ptr failure;
    try {
        std::optional<ChatGPTCredential> saved;
        std::optional<QString> preset;
        // A saved credential fixes both the client ID to reuse and the account that must come
        // back. Without one, the pending ID of an unfinished sign-in is reused; when
        // useSavedAccount is false, neither applies.
        if (useSavedAccount) {
            if (const ChatGPTCredential *selected = m_vault.selected())
                saved = *selected;
            preset = m_vault.pendingClientID;
        }
        const ChatGPTDiscovery discovery = co_await m_client.discovery();
        ChatGPTSignInAttempt attempt;
        attempt.state = ChatGPTProtocol::randomValue();
        attempt.nonce = ChatGPTProtocol::randomValue();
        attempt.verifier = ChatGPTProtocol::randomValue();
        // The lambda runs once the redirect address is known, because that address goes into the
        // authorization URL. It captures by reference, which holds because attempt, saved and
        // discovery live in this coroutine's frame during the wait.
        const OAuthSignIn::Redirect redirect = co_await OAuthSignIn::browserRoundTrip(
            attempt.state,
            [&](const QUrl &redirectURI) {
                attempt.redirectURI = redirectURI;
                attempt.hostID = hostID();
                attempt.clientID = saved ? std::optional(saved->clientID) : preset;
                attempt.expiresAt = now().addSecs(ChatGPTSignInAttempt::lifetimeSeconds);
                const QUrl url =
                    attempt.authorizationURL(discovery.authorization_endpoint,
                                             saved ? saved->idToken : std::nullopt, reconsent);
                // The last chance to stop before a browser page opens.
                if (stop)
                    stop->check();
                if (!m_browser->open(url))
                    fail(u"Impossible d’ouvrir le navigateur pour connecter ChatGPT."_s);
            },
            stop);
        const QUrl &redirectURI = redirect.redirectURI;
        const auto [code, clientID] = attempt.callback(redirect.callback, now());
        // The client ID is saved before the code is exchanged. If a later step fails, the next
        // sign-in with useSavedAccount set can take it up again instead of starting without one.
        if (!saved) {
            ChatGPTVault next = m_vault;
            next.pendingClientID = clientID;
            persist(next);
        }
        QMap<QString, QString> form;
        form.insert(u"grant_type"_s, u"authorization_code"_s);
        form.insert(u"client_id"_s, clientID);
        form.insert(u"code"_s, code);
        // The verifier shows the token endpoint that the code is redeemed by the attempt that
        // asked for it, and the redirect address must be the same one used in the authorization
        // request.
        form.insert(u"code_verifier"_s, attempt.verifier);
        form.insert(u"redirect_uri"_s, QString::fromUtf8(redirectURI.toEncoded()));
        form.insert(u"resource"_s, QString::fromUtf8(ChatGPTProtocol::apiResource().toEncoded()));
        const ChatGPTTokens tokens = co_await m_client.tokens(discovery.token_endpoint, form);
        if (!tokens.id_token)
            fail(u"ChatGPT n’a pas renvoyé d’identité vérifiable."_s);
        const QByteArray jwks = co_await keys(m_client, discovery);
        const ChatGPTIdentity identity = ChatGPTIdentity::verify(
            *tokens.id_token, jwks, discovery.issuer, clientID, attempt.nonce, now());
        // Without this check, signing in again with another account would store that account's
        // tokens under the registration the user had chosen.
        if (saved && identity.subject != saved->subject)
            fail(
                u"Ce compte ne correspond pas à la connexion choisie. Utilisez « Autre compte »."_s);
        // There is no co_await from here to the end of the block, so a sign-in that passes this
        // check is stored without interruption.
        if (stop)
            stop->check();
        ChatGPTCredential credential{clientID,
                                     identity.subject,
                                     identity.email,
                                     tokens.access_token,
                                     tokens.refresh_token,
                                     tokens.id_token,
                                     scopesOf(tokens.scope),
                                     expiry(now(), tokens.expires_in)};
        // Copied afresh, because a token refresh may have changed the vault during the waits
        // above.
        ChatGPTVault next = m_vault;
        next.store(credential);
        next.selectedClientID = clientID;
        next.pendingClientID.reset();
        persist(next);
        if (m_refreshTask)
            m_refreshTask->cancel().cancel();
        m_refreshTask.reset();
        // A bearerToken() call still waiting on the old refresh finds a different version and
        // throws CancellationError instead of storing its result.
        m_sessionVersion = QUuid::createUuid();
        m_browser->bringBack();
    } catch (...) {
        failure = std::current_exception();
    }
    m_signingIn = false;
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}

// Refused during a sign-in or sign-out; an unknown client ID is ignored. Known ones drop the
// running refresh and renew the session version, so a token requested for the former account is
// not handed out after the switch.
void ChatGPTAuth::selectAccount(const QString &clientID)
{
    if (m_signingIn)
        fail(u"Attendez la fin de la connexion ChatGPT en cours."_s);
    const bool known =
        std::any_of(m_vault.registrations.cbegin(), m_vault.registrations.cend(),
                    [&](const ChatGPTCredential &c) { return c.clientID == clientID; });
    if (!known)
        return;
    if (m_refreshTask)
        m_refreshTask->cancel().cancel();
    m_refreshTask.reset();
    m_sessionVersion = QUuid::createUuid();
    ChatGPTVault next = m_vault;
    next.selectedClientID = clientID;
    persist(next);
}

// Builds the refreshed credential without touching the vault; bearerToken() decides whether it may
// still be stored.
QCoro::Task<ChatGPTCredential> ChatGPTAuth::verifiedRefresh(ChatGPTOAuthClient client,
                                                            ChatGPTCredential credential,
                                                            QString refreshToken)
{
    const ChatGPTDiscovery discovery = co_await client.discovery();
    const ChatGPTTokens tokens =
        co_await client.refresh(credential.clientID, refreshToken, discovery);
    ChatGPTCredential next = credential;
    // A refresh need not return an identity token. When it does, there is no nonce to compare, as
    // no browser round trip took place, but the subject must still be the same.
    if (tokens.id_token) {
        const QByteArray jwks = co_await keys(client, discovery);
        const ChatGPTIdentity identity = ChatGPTIdentity::verify(
            *tokens.id_token, jwks, discovery.issuer, credential.clientID, std::nullopt, now());
        if (identity.subject != credential.subject)
            fail(u"L’identité du compte ChatGPT a changé. Reconnectez-vous."_s);
        next.idToken = tokens.id_token;
    }
    next.accessToken = tokens.access_token;
    // The service may replace the refresh token or leave it out; in the latter case the former one
    // stays in use.
    if (tokens.refresh_token)
        next.refreshToken = tokens.refresh_token;
    next.scopes = scopesOf(tokens.scope);
    next.expiresAt = expiry(now(), tokens.expires_in);
    co_return next;
}

QCoro::Task<ChatGPTCredential> ChatGPTAuth::runRefresh(std::shared_ptr<Refresh> refresh,
                                                       ChatGPTCredential credential,
                                                       QString refreshToken)
{
    // Works on a copy of the client, so that cancelling this refresh does not affect other calls
    // made through m_client. The shared pointer held by this coroutine keeps the cancel token
    // alive meanwhile.
    ChatGPTOAuthClient client = m_client;
    client.sessionConfiguration.cancel = &refresh->cancel();
    ChatGPTCredential result = co_await verifiedRefresh(client, credential, refreshToken);
    // Turns a result that arrives after cancellation into an error.
    refresh->cancel().check();
    co_return result;
}

// Returns the stored token while it has enough life left, and otherwise joins or starts the shared
// refresh. After the wait it checks the session again before it stores or returns anything.
QCoro::Task<QString> ChatGPTAuth::bearerToken()
{
    const ChatGPTCredential *selected = m_vault.selected();
    if (!selected || !selected->info().canUsePlan)
        fail(
            u"Connectez ChatGPT et autorisez l’utilisation de votre abonnement dans les réglages."_s);
    // With 61 seconds left the token is used as it is; with exactly 60 it is refreshed.
    if (now().msecsTo(selected->expiresAt) > qint64(refreshMarginSeconds) * 1000)
        co_return *selected->accessToken;
    const QUuid version = m_sessionVersion;
    std::shared_ptr<Refresh> refresh = m_refreshTask;
    if (!refresh) {
        if (!selected->refreshToken) {
            clearCurrentTokens();
            fail(kExpired);
        }
        refresh = Refresh::create();
        // Registered before the launch, so that a caller arriving during the refresh joins it. Two
        // refreshes at once could each spend the same refresh token.
        m_refreshTask = refresh;
        refresh->launch(runRefresh(refresh, *selected, *selected->refreshToken));
    }
    std::exception_ptr failure;
    try {
        co_await refresh->join();
        if (refresh->error())
            std::rethrow_exception(refresh->error());
        if (m_sessionVersion != version)
            throw CancellationError();
        // The shared refresh runs under its own cancel token, so the client's token has to be
        // checked here.
        if (m_client.sessionConfiguration.cancel)
            m_client.sessionConfiguration.cancel->check();
        // Callers that shared the refresh each come through here and store the same credential
        // again.
        ChatGPTVault next = m_vault;
        next.store(*refresh->result());
        persist(next);
        m_refreshTask.reset();
        // The reference stays valid after m_refreshTask is reset because the local shared pointer
        // still owns the result.
        const ChatGPTCredential &stored = *refresh->result();
        if (!stored.info().canUsePlan || !stored.accessToken)
            fail(u"L’utilisation de votre abonnement ChatGPT n’est pas autorisée. Reconnectez-vous "
                 u"pour l’activer."_s);
        co_return *stored.accessToken;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure from a replaced session must not clear the tokens of the account now in use. The
    // refresh is dropped only if no other caller has already started a new one.
    if (m_sessionVersion == version) {
        if (m_refreshTask == refresh)
            m_refreshTask.reset();
        try {
            std::rethrow_exception(failure);
        } catch (const OAuthServiceError &error) {
            // Only a fatal service error removes the tokens. After a network failure or a
            // cancellation they stay, so a later call can try again.
            if (error.isFatal())
                clearCurrentTokens();
        } catch (...) {
        }
    }
    std::rethrow_exception(failure);
}

// Uses the same flag as signIn(), so neither a sign-in nor an account change can start meanwhile.
// Remote revocation is attempted first, but its failure only yields a notice: the local tokens are
// cleared either way.
QCoro::Task<std::optional<QString>> ChatGPTAuth::signOut()
{
    if (m_signingIn)
        fail(u"Une connexion ChatGPT est déjà en cours."_s);
    m_signingIn = true;
    emit changed();
    std::shared_ptr<Refresh> pending = std::exchange(m_refreshTask, {});
    m_sessionVersion = QUuid::createUuid();
    std::optional<ChatGPTCredential> current;
    if (const ChatGPTCredential *selected = m_vault.selected())
        current = *selected;
    if (pending) {
        // The running refresh is awaited rather than cancelled, because it may bring a new refresh
        // token, and that is the one to revoke. The new session version already keeps its waiting
        // callers from storing it.
        co_await pending->join();
        if (pending->result())
            current = pending->result();
    }
    std::optional<QString> notice;
    if (current && current->refreshToken) {
        try {
            const ChatGPTDiscovery discovery = co_await m_client.discovery();
            co_await m_client.revoke(current->clientID, *current->refreshToken, discovery);
        } catch (const CancellationError &) {
            notice =
                L10n::tr(u"Déconnexion locale effectuée. La révocation distante n’a pas été "
                         u"confirmée ; vous pouvez retirer l’accès dans les réglages ChatGPT."_s);
        } catch (const std::exception &) {
            notice =
                L10n::tr(u"Déconnexion locale effectuée. La révocation distante n’a pas été "
                         u"confirmée ; vous pouvez retirer l’accès dans les réglages ChatGPT."_s);
        }
    }
    if (current) {
        try {
            persistCleared(current->clientID);
        } catch (...) {
            // The flag is lowered by hand on this path too, or later sign-ins would be refused.
            m_signingIn = false;
            emit changed();
            throw;
        }
    }
    m_signingIn = false;
    emit changed();
    co_return notice;
}

// Clears the tokens when an API call shows that they no longer work. An error tied to a client ID
// that is no longer selected is ignored, while one without an ID counts for the current selection.
void ChatGPTAuth::handleAPIError(const std::exception_ptr &error,
                                 const std::optional<QString> &clientID)
{
    if (clientID && m_vault.selectedClientID != clientID)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const OAuthServiceError &serviceError) {
        if (serviceError.status() == 401 || serviceError.isFatal()) {
            try {
                clearCurrentTokens();
            } catch (const UserError &) {
            }
        }
    } catch (...) {
    }
}

} // namespace lumetra
