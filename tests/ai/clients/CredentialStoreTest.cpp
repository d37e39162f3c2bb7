/*
 * Runs one contract for saving, reading and deleting secrets against two backends: an in-memory
 * store, and libsecret with a file as its keyring. The backend is a static choice in
 * CredentialStore, so each test selects its own before the first call. The in-memory test also
 * injects failures and checks the message for each operation.
 */
#include "ai/clients/CredentialStore.h"

#include "model/UserError.h"
#include "platform/SecretStore.h"
#include "support/MemorySecretStore.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

template <typename F> QString errorOf(F &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        return error.message();
    }
    return u"<no error>"_s;
}

// Both backends must keep the same contract.
void exerciseContract(const QString &prefix)
{
    // The prefix keeps the entries of the two backends apart.
    const QString account = prefix + u"openai:https://api.openai.com/v1"_s;
    EXPECT_EQ(CredentialStore::read(account), QString());
    // Saving an empty string means delete, and deleting an absent entry is not an error.
    EXPECT_NO_THROW(CredentialStore::save(QString(), account));
    CredentialStore::save(u"first"_s, account);
    CredentialStore::save(u"sk-é second"_s, account);
    EXPECT_EQ(CredentialStore::read(account), u"sk-é second"_s);
    // Spaces are a real value; only the empty string deletes.
    CredentialStore::save(u"   "_s, account);
    EXPECT_EQ(CredentialStore::read(account), u"   "_s);
    CredentialStore::save(QString(), account);
    EXPECT_EQ(CredentialStore::read(account), QString());
}

} // namespace

TEST(CredentialStore, InMemoryContractAndFailures)
{
    MemorySecretStore memory;
    CredentialStore::setSecretStore(&memory);
    exerciseContract(u"mem-"_s);

    CredentialStore::save(u"kept"_s, u"a"_s);
    // One item shows that the contract run removed its own entry.
    ASSERT_EQ(memory.items.size(), 1);
    EXPECT_EQ(memory.items.begin().key().first, u"eu.lumetra.mac.ai"_s);

    // These bytes are not valid UTF-8: the store succeeds but decoding fails, hence code 0.
    memory.items[{u"eu.lumetra.mac.ai"_s, u"bad"_s}] = QByteArray("\xff\xfe");
    EXPECT_EQ(errorOf([] { CredentialStore::read(u"bad"_s); }),
              u"Lecture du trousseau du système impossible (0)."_s);
    memory.failWith = 4;
    EXPECT_EQ(errorOf([] { CredentialStore::read(u"a"_s); }),
              u"Lecture du trousseau du système impossible (4)."_s);
    EXPECT_EQ(errorOf([] { CredentialStore::save(u"x"_s, u"a"_s); }),
              u"Enregistrement dans le trousseau du système impossible (4)."_s);
    EXPECT_EQ(errorOf([] { CredentialStore::save(QString(), u"a"_s); }),
              u"Suppression de la clé impossible (4)."_s);
    // The store is a local variable, so the pointer must be dropped before it goes out of scope.
    CredentialStore::setSecretStore(nullptr);
}

TEST(CredentialStore, RealSecretServiceThroughLibsecret)
{
    // Never the user's keyring: libsecret's file backend inside the test home.
    if (qEnvironmentVariable("SECRET_BACKEND") != u"file"_s ||
        qEnvironmentVariableIsEmpty("SECRET_FILE_TEST_PATH")) {
        qputenv("SECRET_BACKEND", "file");
        qputenv("SECRET_FILE_TEST_PATH", QFile::encodeName(homeFolder() + u"/keyring"_s));
        qputenv("SECRET_FILE_TEST_PASSWORD", "lumetra-tests");
    }
    CredentialStore::setSecretStore(nullptr);
    exerciseContract(u"real-"_s);
}
