/*
 * Keeps one site session in memory, mirrors it in the secret store and hands out access tokens
 * from it. `signIn` replaces the session, `bearerToken` refreshes it when needed, and `invalidate`
 * and `signOut` drop its tokens but keep the user. Waits interleave on shared state: `m_epoch`
 * changes whenever a session is replaced or dropped, so a resumed caller can tell, and `m_flight`
 * lets several callers share one refresh. A settings flag marks stored tokens that must not be
 * used again. After every wait the owner is checked before a member is touched.
 */
#include "site/account/SiteAccountAuth.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/SecretStore.h"
#include "site/account/SiteAuthError.h"
#include "site/account/SiteSyncError.h"

#include <QPointer>
#include <QSettings>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

// The first two locate the session in the secret store; the third is the settings flag saying that
// tokens found there are given up.
const QString service = QString::fromLatin1(SiteAccountAuth::keyringService);
const QString account = QString::fromLatin1(SiteAccountAuth::keyringAccount);
const QString reconnection = QString::fromLatin1(SiteAccountAuth::reconnectionKey);

QString thisComputer() { return L10n::tr(u"cet ordinateur"_s); }

// The owner (the account model) may be gone when a wait ends: nothing of it may be touched then.
void ensureAlive(const QPointer<SiteAccountAuth> &self)
{
    // Called right after a `co_await`, it unwinds the coroutine before the next member access.
    if (!self)
        throw CancellationError();
}

// Tells failures after which the tokens are of no more use from the rest. Anything else, such as a
// failed connection, answers false, so the tokens stay and a later call can try again.
bool endsSession(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SiteAuthError &error) {
        return error.kind() == Kind::reconnect || error.kind() == Kind::identityChanged;
    } catch (const SiteSyncError &error) {
        return error.kind() == SiteSyncError::Kind::unauthorized;
    } catch (...) {
        return false;
    }
}

// The tokens of a reply, or none when the reply is not usable; its refresh token is then
// still the caller's to revoke.
std::optional<SiteOAuthTokens> tokensOf(const SiteOAuthTokenResponse &reply, const QDateTime &now)
{
    try {
        return reply.tokens(now);
    } catch (const SiteAuthError &) {
        return std::nullopt;
    }
}

} // namespace

QString StoredSiteSession::accountKey(const QUrl &issuer, qint64 userID)
{
    // The user number alone would not do: user 42 of two issuers must give two keys, so the text
    // is the issuer followed by `#user:42`.
    return SiteSyncAPI::accountKey(issuer.toString(QUrl::FullyEncoded) + u"#user:"_s +
                                   QString::number(userID));
}

QString StoredSiteSession::accountKey() const { return accountKey(issuer, user.id); }

QByteArray StoredSiteSession::encode() const
{
    JSONObject object{{u"issuer"_s, issuer.toString(QUrl::FullyEncoded)},
                      {u"user"_s, user.toJSON()}};
    // A session without tokens leaves the entry out; `decode` reads a missing or null entry as no
    // tokens.
    if (tokens)
        object.insert(u"tokens"_s, tokens->toJSON());
    return JSONValue(object).toJson({.pretty = false});
}

StoredSiteSession StoredSiteSession::decode(const QByteArray &bytes)
{
    try {
        const JSONValue value = JSONValue::parse(bytes);
        const JSONObject *object = value.object();
        const JSONValue *issuer = object ? object->find(u"issuer"_s) : nullptr;
        const JSONValue *user = object ? object->find(u"user"_s) : nullptr;
        if (!issuer || !issuer->string() || !user)
            throw SiteAuthError(Kind::invalidResponse);
        StoredSiteSession session{QUrl(*issuer->string(), QUrl::StrictMode),
                                  SiteUser::fromJSON(*user), std::nullopt};
        if (const JSONValue *tokens = object->find(u"tokens"_s); tokens && !tokens->isNull())
            session.tokens = SiteOAuthTokens::fromJSON(*tokens);
        return session;
    } catch (const UserError &) {
        // Errors raised while parsing become one kind, so the constructor has a single type to
        // catch.
        throw SiteAuthError(Kind::invalidResponse);
    }
}

SiteAccountAuth::SiteAccountAuth(SiteOAuthClient client, QSettings *settings, SecretStore *secrets,
                                 Authorize authorize, Clock now, QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_settings(settings)
    , m_secrets(secrets)
    , m_authorize(std::move(authorize))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
    QByteArray bytes;
    const int status = m_secrets->read(service, account, bytes);
    // Nothing stored is the normal signed-out state and gives no message, unlike a failed read.
    if (status == SecretStore::kSecretNotFound) {
        publish();
        return;
    }
    try {
        if (status != SecretStore::kSuccess)
            throw SiteAuthError(Kind::keychain);
        StoredSiteSession session = StoredSiteSession::decode(bytes);
        // A session from another issuer, with a user number below 1 or with malformed tokens is
        // handled like one that cannot be read.
        if (session.issuer != m_client.configuration().issuer || session.user.id < 1 ||
            (session.tokens && !session.tokens->validFormat()))
            throw SiteAuthError(Kind::invalidResponse);
        const bool abandoned = m_settings->value(reconnection, false).toBool();
        // Tokens that were given up or have expired are dropped, but the user stays, so the
        // account is known though not connected. `this->now()` is needed because the constructor's
        // parameter hides the method.
        if (session.tokens && (abandoned || session.tokens->refreshExpiresAt <= this->now()))
            session.tokens.reset();
        m_stored = !abandoned;
        // Assigned only after every check, so a failure above leaves no session at all.
        m_session = std::move(session);
    } catch (const SiteAuthError &) {
        m_storageMessage = L10n::tr(
            u"La session du site n’a pas pu être lue dans le trousseau du système. Reconnectez-vous."_s);
    }
    publish();
}

SiteAccountAuth::~SiteAccountAuth() = default;

void SiteAccountAuth::publish()
{
    m_user = m_session ? std::optional(m_session->user) : std::nullopt;
    // Connected depends on the refresh token alone; an expired access token can still be renewed.
    // Both fields are derived here, so changes to `m_session` must be followed by `publish`.
    m_connected = m_session && m_session->tokens && m_session->tokens->refreshExpiresAt > now();
    emit changed();
}

void SiteAccountAuth::persist(const StoredSiteSession &session)
{
    if (m_secrets->write(service, account, session.encode()) != SecretStore::kSuccess) {
        // The store may still hold older tokens after a failed write; the flag makes the next
        // start discard them. On success the flag is cleared. Setting `m_stored` to true is left
        // to the caller.
        m_settings->setValue(reconnection, true);
        m_stored = false;
        const SiteAuthError error(Kind::keychain);
        m_storageMessage = error.message();
        emit changed();
        throw error;
    }
    m_settings->setValue(reconnection, false);
    m_storageMessage.clear();
}

void SiteAccountAuth::dropTokens()
{
    // A new epoch tells callers waiting in `bearerToken` that their session is gone.
    m_epoch = QUuid::createUuid();
    // Only lets go of the refresh: it runs on for those who still hold it.
    m_flight.reset();
    if (m_session)
        m_session->tokens.reset();
    m_needsPersistence = false;
    // Set before the store is rewritten, so the old tokens are not taken up again if that write
    // fails or never happens. A successful `persist` afterwards clears it.
    m_settings->setValue(reconnection, true);
    m_stored = false;
}

void SiteAccountAuth::invalidate()
{
    // A session already without tokens has nothing left to drop; doing it again would only
    // cancel the refreshes and sign-ins that replaced them.
    if (!m_session || !m_session->tokens)
        return;
    dropTokens();
    // Rewrites the session without tokens. On failure `persist` has already recorded the flag and
    // the message, so the exception is dropped here.
    try {
        persist(*m_session);
        m_stored = true;
    } catch (const SiteAuthError &) {
    }
    publish();
}

QCoro::Task<void> SiteAccountAuth::revokeQuietly(QString refreshToken)
{
    // Failure is ignored because the local state does not depend on the answer.
    try {
        co_await m_client.revoke(refreshToken);
    } catch (...) {
    }
}

QCoro::Task<void> SiteAccountAuth::signIn()
{
    // Refused during a refresh too, not only during another sign-in or sign-out.
    if (m_signingIn || m_signingOut || m_flight)
        throw SiteAuthError(Kind::busy);
    m_signingIn = true;
    const QPointer<SiteAccountAuth> self(this);
    // The refresh token received but not yet part of the session. As long as it is set, a failure
    // leads to its revocation below.
    std::optional<QString> issued;
    // A `co_await` is not allowed inside a catch block, so the failure is carried out of it and
    // the revocation is done afterwards.
    std::exception_ptr failure;
    try {
        const SiteOAuthGrant grant = co_await m_authorize(m_client.configuration());
        ensureAlive(self);
        const SiteOAuthTokenResponse reply = co_await m_client.exchange(grant);
        issued = reply.refresh_token;
        ensureAlive(self);
        const std::optional<SiteOAuthTokens> tokens = tokensOf(reply, now());
        if (!tokens)
            throw SiteAuthError(Kind::invalidResponse);
        const SiteUser user = co_await m_client.user(tokens->access);
        ensureAlive(self);
        // An invalidation of the old session during the wait does not concern this one: the
        // teacher has just signed in, and only a sign-out (refused meanwhile) would end it.
        const StoredSiteSession next{m_client.configuration().issuer, user, tokens};
        // Stored before `m_session` changes: if the write throws, the old session stays in memory
        // and the new token is revoked.
        persist(next);
        const std::optional<StoredSiteSession> previous = std::exchange(m_session, next);
        m_stored = true;
        m_epoch = QUuid::createUuid();
        m_needsPersistence = false;
        // A refresh of the old session started during the wait must never land on this one;
        // its runner revokes what it brings back.
        m_flight.reset();
        // The session owns the token from here on, so a later failure must not revoke it.
        issued.reset();
        publish();
        // The replaced session's token is revoked only if it differs, since otherwise the new
        // session would lose its own.
        if (previous && previous->tokens && previous->tokens->refresh != tokens->refresh)
            co_await revokeQuietly(previous->tokens->refresh);
        ensureAlive(self);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && issued && !issued->isEmpty() && self)
        co_await revokeQuietly(*issued);
    // With the owner gone even `m_signingIn` must not be written.
    if (!self)
        throw CancellationError();
    m_signingIn = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SiteAccountAuth::revokeWith(SiteOAuthClient client, QString refreshToken)
{
    // Holds its own client, so it can run after the owner is gone.
    co_await client.revoke(refreshToken);
}

QCoro::Task<StoredSiteSession> SiteAccountAuth::runRefresh(std::shared_ptr<Flight> flight,
                                                           SiteOAuthClient client,
                                                           StoredSiteSession from, Clock now)
{
    // Works only on its arguments, taken by value, and touches no member, so it can finish without
    // the owner. A failure here passes unchanged to the waiters, and `endsSession` judges it.
    const SiteOAuthTokenResponse reply = co_await client.refresh(from.tokens->refresh);
    // Every waiter has stored the result or given it up once the flight ends; a token nobody
    // keeps is revoked then.
    if (!reply.refresh_token.isEmpty())
        flight->setRelease(
            [client, token = reply.refresh_token] { return revokeWith(client, token); });
    const std::optional<SiteOAuthTokens> tokens = tokensOf(reply, now());
    if (!tokens)
        throw SiteAuthError(Kind::reconnect);
    SiteUser user;
    try {
        user = co_await client.user(tokens->access);
    } catch (...) {
        throw SiteAuthError(Kind::reconnect);
    }
    // A refresh must not turn the session into that of another user.
    if (user.id != from.user.id)
        throw SiteAuthError(Kind::identityChanged);
    co_return StoredSiteSession{from.issuer, user, tokens};
}

QCoro::Task<QString> SiteAccountAuth::bearerToken(QString accountKey)
{
    // The key was fixed when the API object was made; a different user may have signed in since.
    if (m_signingOut || !m_session || m_session->accountKey() != accountKey)
        throw SiteSyncError(SiteSyncError::Kind::wrongAccount);
    if (!m_session->tokens || m_session->tokens->refreshExpiresAt <= now()) {
        invalidate();
        throw SiteAuthError(Kind::reconnect);
    }
    // An earlier refresh reached memory but not the store. The write is tried again before any
    // token is given out, and throws again if it still fails.
    if (m_needsPersistence) {
        persist(*m_session);
        m_needsPersistence = false;
        m_stored = true;
    }
    // A copy: QCoro's return_value moves from any lvalue it is given, members included.
    if (now().secsTo(m_session->tokens->accessExpiresAt) > refreshMarginSeconds)
        co_return QString(m_session->tokens->access);

    // Both are noted before the wait, to recognise afterwards whether the session is still the
    // same.
    const QUuid epoch = m_epoch;
    const QString refreshToken = m_session->tokens->refresh;
    // Only a refresh of this very token may be joined: one started for tokens that have been
    // replaced since would bring back a session that is no longer ours.
    if (!m_flight || m_flight->startedFor() != refreshToken) {
        m_flight = Flight::create(refreshToken);
        m_flight->launch(runRefresh(m_flight, m_client, *m_session, m_now));
    }
    // A pointer of its own, because `m_flight` may be reset or replaced during the wait.
    const std::shared_ptr<Flight> flight = m_flight;
    const QPointer<SiteAccountAuth> self(this);
    co_await flight->join();
    // The flight revokes what nobody claimed.
    ensureAlive(self);

    std::exception_ptr failure = flight->error();
    if (!failure) {
        try {
            if (m_epoch != epoch || m_signingOut)
                throw CancellationError();
            // Say two callers wait on token A and the refresh brings B. The first to resume
            // installs B and claims it; the second finds B here, skips this block and returns the
            // new access token.
            if (m_session && m_session->tokens && m_session->tokens->refresh == refreshToken) {
                m_session = flight->result();
                // Claimed before the write, so the flight does not revoke a token the session now
                // uses, even if storing it fails.
                flight->claim();
                m_needsPersistence = true;
                m_stored = false;
                publish();
            }
            // Also reached by a later waiter when the first one's write failed, which gives the
            // write another try.
            if (m_needsPersistence && m_session) {
                persist(*m_session);
                m_needsPersistence = false;
                m_stored = true;
            }
            if (m_flight == flight)
                m_flight.reset();
            if (!m_session || !m_session->tokens)
                throw SiteAuthError(Kind::reconnect);
            co_return QString(m_session->tokens->access);
        } catch (...) {
            // Failures from this block get the same treatment below as those of the refresh
            // itself.
            failure = std::current_exception();
        }
    }
    // With another epoch the failure belongs to a session already replaced or dropped. The first
    // waiter's `invalidate` changes the epoch, so the others only rethrow.
    if (m_epoch == epoch) {
        if (m_flight == flight)
            m_flight.reset();
        if (endsSession(failure))
            invalidate();
    }
    std::rethrow_exception(failure);
}

void SiteAccountAuth::handleUnauthorized(const QString &token, const QString &accountKey)
{
    // A late refusal of an old token must not end the session: if A was refused after B replaced
    // it, nothing happens. During a refresh the outcome is left to that refresh.
    if (!m_session || m_session->accountKey() != accountKey || !m_session->tokens ||
        m_session->tokens->access != token || m_flight)
        return;
    invalidate();
}

QCoro::Task<QString> SiteAccountAuth::signOut()
{
    // The result is a text for the user; it stays empty when both the local and the remote part
    // succeed.
    if (m_signingIn || m_signingOut)
        co_return SiteAuthError(Kind::busy).message();
    m_signingOut = true;
    const QPointer<SiteAccountAuth> self(this);
    // Flight and refresh token are taken first, because `dropTokens` clears both.
    const std::shared_ptr<Flight> flight = m_flight;
    std::optional<QString> revoked;
    if (m_session && m_session->tokens)
        revoked = m_session->tokens->refresh;
    // The tokens are gone locally before the first wait, so no caller gets one while the site is
    // being contacted.
    dropTokens();
    QString message;
    if (m_session) {
        try {
            persist(*m_session);
            m_stored = true;
        } catch (const SiteAuthError &) {
            message = L10n::fmt(u"Les jetons sont désactivés sur %@, mais le trousseau du système "
                                u"n’a pas pu être mis à jour."_s,
                                thisComputer());
        }
    }
    publish();
    if (flight) {
        // A running refresh may bring a newer token, which is then the one to revoke. If it fails,
        // the old one noted above is still revoked.
        co_await flight->join();
        if (!self)
            co_return message;
        if (const std::optional<StoredSiteSession> &result = flight->result()) {
            // Claiming keeps the flight from revoking the same token a second time.
            flight->claim();
            revoked = result->tokens ? std::optional(result->tokens->refresh) : std::nullopt;
        }
    }
    if (revoked) {
        try {
            co_await m_client.revoke(*revoked);
        } catch (...) {
            if (!self)
                co_return message;
            // The local sign-out stands; this only replaces the message, including one about the
            // store.
            message = L10n::fmt(u"Déconnexion effectuée sur %@. La révocation distante n’a pas pu "
                                u"être confirmée ; vous pouvez retirer l’accès depuis votre profil "
                                u"sur le site."_s,
                                thisComputer());
        }
    }
    if (!self)
        co_return message;
    m_signingOut = false;
    co_return message;
}

SiteSyncAPI SiteAccountAuth::api(const QString &accountKey)
{
    // Coroutines of their own with their arguments by value: a capturing lambda coroutine would
    // read its captures from a closure that may be gone when it resumes.
    struct Hooks
    {
        static QCoro::Task<QString> token(QPointer<SiteAccountAuth> self, QString key)
        {
            // The API object may outlive the owner; a request made then fails as for a wrong
            // account.
            if (!self)
                throw SiteSyncError(SiteSyncError::Kind::wrongAccount);
            co_return co_await self->bearerToken(key);
        }
        static QCoro::Task<void> refused(QPointer<SiteAccountAuth> self, QString key, QString token)
        {
            if (self)
                self->handleUnauthorized(token, key);
            co_return;
        }
    };
    // The hooks hold a guarded pointer instead of `this`, so they can tell when the owner is gone.
    const QPointer<SiteAccountAuth> self(this);
    return m_client.api([self, accountKey] { return Hooks::token(self, accountKey); },
                        [self, accountKey](QString token) {
                            return Hooks::refused(self, accountKey, std::move(token));
                        });
}

} // namespace lumetra
