/*
 * Makes the secret store fail with code 7 inside an English scope and compares the error text,
 * number included, then a provider label.
 */
#include "ai/clients/AIConfiguration.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(AIClientsTranslation, MessagesReadInEnglish)
{
    ASSERT_TRUE(L10n::hasEnglishTable());
    L10n::Scope english(u"en"_s);
    test::MemorySecretStore memory;
    memory.failWith = 7;
    CredentialStore::setSecretStore(&memory);
    try {
        CredentialStore::read(u"x"_s);
        ADD_FAILURE();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), u"Could not read the system keyring (7)."_s);
    }
    // The store lives on this test's stack, so it is withdrawn before it disappears.
    CredentialStore::setSecretStore(nullptr);
    EXPECT_EQ(AIProvider(AIProvider::compatible).label(), u"Other compatible service"_s);
}
