/*
 * Checks how a list of ChatGPT registrations behaves in memory and as stored JSON, from a single
 * credential up to the trip through the secret store. Credentials come from one helper that builds
 * their texts from the client ID, so an expected value can be read off the ID. Whole vaults are
 * compared with ==, which makes decoding what was encoded the main check. The last test swaps the
 * process-wide secret store for a local object and has to detach it before that object goes out of
 * scope.
 */
#include "ai/accounts/ChatGPTVault.h"

#include "ai/clients/CredentialStore.h"
#include "model/JSONValue.h"
#include "model/UserError.h"
#include "support/MemorySecretStore.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// For the ID "one" this gives the subject "sub-one" and the access token "at-one". The default
// scopes are the pair that allows plan use, and the expiry carries 250 ms so that a stored form
// rounded to whole seconds would fail the round trips.
ChatGPTCredential credential(const QString &clientID,
                             QStringList scopes = {u"resource.invoke"_s,
                                                   u"chatgpt.tokens.use.direct"_s})
{
    return ChatGPTCredential{clientID,
                             u"sub-"_s + clientID,
                             clientID + u"@example.test"_s,
                             u"at-"_s + clientID,
                             u"rt-"_s + clientID,
                             u"id-"_s + clientID,
                             std::move(scopes),
                             QDateTime(QDate(2027, 3, 1), QTime(10, 0, 0, 250), Qt::UTC)};
}

QStringList ids(const ChatGPTVault &vault)
{
    QStringList result;
    for (const ChatGPTCredential &c : vault.registrations)
        result.append(c.clientID);
    return result;
}

} // namespace

TEST(ChatGPTVault, AccountSummary)
{
    struct Case
    {
        const char *what;
        std::optional<QString> accessToken;
        QStringList scopes;
        bool connected;
        bool canUsePlan;
    };
    const Case cases[] = {
        {"both scopes",
         u"at"_s,
         {u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s},
         true,
         true},
        {"reversed, repeated, among others",
         u"at"_s,
         {u"openid"_s, u"chatgpt.tokens.use.direct"_s, u"x"_s, u"resource.invoke"_s,
          u"resource.invoke"_s},
         true,
         true},
        {"one scope missing", u"at"_s, {u"openid"_s, u"resource.invoke"_s}, true, false},
        {"empty token",
         u""_s,
         {u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s},
         false,
         false},
        {"no token",
         std::nullopt,
         {u"resource.invoke"_s, u"chatgpt.tokens.use.direct"_s},
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChatGPTCredential cred = credential(u"a"_s, c.scopes);
        // The helper fills in a token, so the missing and the empty one are put in here. Both
        // count as not connected, and then the two scopes alone do not allow plan use.
        cred.accessToken = c.accessToken;
        EXPECT_EQ(cred.info(),
                  (ChatGPTAccountInfo{u"a"_s, u"a@example.test"_s, c.connected, c.canUsePlan}));
    }
}

TEST(ChatGPTVault, StoreMovesToTheEndAndClearingKeepsTheRegistration)
{
    ChatGPTVault vault;
    for (const QString &id : {u"one"_s, u"two"_s, u"three"_s})
        vault.store(credential(id));
    vault.selectedClientID = u"one"_s;
    ChatGPTCredential refreshed = credential(u"one"_s);
    refreshed.accessToken = u"at-new"_s;
    // Storing a known client ID drops the old entry and appends the new one: one, two, three
    // becomes two, three, one. The selection is held as an ID, not a position, so it still finds
    // the moved entry.
    vault.store(refreshed);
    EXPECT_EQ(ids(vault), (QStringList{u"two"_s, u"three"_s, u"one"_s}));
    ASSERT_TRUE(vault.selected());
    EXPECT_EQ(vault.selected()->accessToken, u"at-new"_s);

    vault.clearTokens(u"one"_s);
    const ChatGPTCredential &cleared = *vault.selected();
    EXPECT_EQ(cleared.info(), (ChatGPTAccountInfo{u"one"_s, u"one@example.test"_s, false, false}));
    EXPECT_EQ(cleared.subject, u"sub-one"_s);
    const JSONValue written = JSONValue::parse(vault.encode());
    const JSONObject last = written.toObject().value(u"registrations"_s).toArray().at(2).toObject();
    // Cleared tokens leave no key at all rather than a null, while scopes stays as an empty array
    // because decoding refuses a registration without it.
    EXPECT_EQ(last.keys(),
              (QStringList{u"clientID"_s, u"email"_s, u"expiresAt"_s, u"scopes"_s, u"subject"_s}));
    EXPECT_TRUE(last.value(u"scopes"_s).toArray().isEmpty());
    // Decoding needs expiresAt too, so clearing writes a date far in the past: 730487 days of
    // 86400 s before 2001-01-01 UTC.
    EXPECT_EQ(last.value(u"expiresAt"_s).number(), -63114076800.0);
    EXPECT_EQ(ChatGPTVault::decode(vault.encode()), vault);

    // A selection may name an ID that has no registration. Lookup then gives null, yet the ID
    // survives encoding.
    vault.selectedClientID = u"gone"_s;
    EXPECT_EQ(vault.selected(), nullptr);
    EXPECT_EQ(ChatGPTVault::decode(vault.encode()).selectedClientID, u"gone"_s);
}

TEST(ChatGPTVault, DecodesTheStoredForm)
{
    const ChatGPTVault decoded = ChatGPTVault::decode(
        "{\"registrations\":[{\"clientID\":\"c\",\"subject\":\"s\",\"email\":null,\"scopes\":[],"
        "\"expiresAt\":1.5,\"future\":true}],\"pendingClientID\":\"p\",\"selectedClientID\":null}");
    ASSERT_EQ(decoded.registrations.size(), 1);
    EXPECT_EQ(decoded.registrations[0].email, std::nullopt);
    // Times are seconds counted from 2001-01-01 00:00 UTC, so 1.5 is one second and 500 ms after
    // it.
    EXPECT_EQ(decoded.registrations[0].expiresAt,
              QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));
    EXPECT_EQ(decoded.pendingClientID, u"p"_s);
    EXPECT_EQ(decoded.selectedClientID, std::nullopt);
    EXPECT_FALSE(decoded.encode().contains("future"));

    // No text at all means an empty vault, but an object without registrations is refused below.
    EXPECT_EQ(ChatGPTVault::decode(""), ChatGPTVault());
    EXPECT_EQ(ChatGPTVault::decode("{\"registrations\":[]}"), ChatGPTVault());

    const QByteArray unreadable[] = {
        "{}",
        "[]",
        "not json",
        "{\"registrations\":[{\"clientID\":\"c\",\"subject\":\"s\",\"expiresAt\":1}]}",
        "{\"registrations\":[{\"clientID\":\"c\",\"subject\":\"s\",\"scopes\":[]}]}",
        "{\"registrations\":[{\"clientID\":\"c\",\"subject\":\"s\",\"scopes\":[],"
        "\"expiresAt\":\"2027-01-01\"}]}",
        "{\"registrations\":[{\"subject\":\"s\",\"scopes\":[],\"expiresAt\":1}]}",
        "{\"registrations\":[],\"selectedClientID\":3}",
    };
    for (const QByteArray &text : unreadable) {
        SCOPED_TRACE(text.constData());
        EXPECT_THROW(ChatGPTVault::decode(text), UserError);
    }
}

TEST(ChatGPTVault, SavedAndLoadedThroughTheKeyring)
{
    test::MemorySecretStore memory;
    CredentialStore::setSecretStore(&memory);
    EXPECT_EQ(ChatGPTVault::load(), ChatGPTVault());

    // Seeded: vaults of varying shape survive the keyring round trip unchanged.
    QRandomGenerator random(26);
    for (int round = 0; round < 50; ++round) {
        ChatGPTVault vault;
        const int count = int(random.bounded(4));
        for (int i = 0; i < count; ++i) {
            // Up to three stores draw from c0, c1 and c2, so IDs repeat and replacement is
            // exercised as well.
            ChatGPTCredential c = credential(u"c"_s + QString::number(random.bounded(3)));
            if (random.bounded(2))
                c.email.reset();
            if (random.bounded(2))
                c.idToken.reset();
            // Adds up to about 11.6 days in steps of 1 ms, so the stored seconds must give back
            // the exact millisecond.
            c.expiresAt = c.expiresAt.addMSecs(qint64(random.bounded(1'000'000'000)));
            vault.store(c);
            if (random.bounded(3) == 0)
                vault.clearTokens(c.clientID);
        }
        if (random.bounded(2))
            vault.selectedClientID = u"c1"_s;
        if (random.bounded(2))
            vault.pendingClientID = u"p é"_s;
        vault.save();
        EXPECT_EQ(ChatGPTVault::load(), vault);
    }
    EXPECT_TRUE(memory.items.contains({QString::fromUtf16(CredentialStore::kService),
                                       QString::fromUtf16(ChatGPTVault::kAccount)}));
    CredentialStore::setSecretStore(nullptr);
}
