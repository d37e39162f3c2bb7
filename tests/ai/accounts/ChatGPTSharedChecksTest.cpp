// What the ChatGPT sign-in gained from the checks it shares with the web-service sign-in.
#include "ai/accounts/ChatGPTOAuthClient.h"
#include "ai/accounts/ChatGPTSignInAttempt.h"
#include "model/UserError.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// A fixed instant, so the expiry checks do not depend on the machine's clock.
const QDateTime created = QDateTime::fromSecsSinceEpoch(1'800'000'000);

// Folds both results into one string to compare: "code client" on success, the error message on
// refusal. The callback arrives 5 seconds after creation, and the attempt has a saved client, so a
// URL without client_id yields "app-7".
QString outcome(const QString &url)
{
    const ChatGPTSignInAttempt attempt{u"st-1"_s,
                                       u"no-1"_s,
                                       u"verifier"_s,
                                       QUrl(u"http://127.0.0.1:50123/auth/callback"_s),
                                       u"urn:uuid:x"_s,
                                       u"app-7"_s,
                                       created.addSecs(ChatGPTSignInAttempt::lifetimeSeconds)};
    try {
        const auto [code, client] = attempt.callback(QUrl(url), created.addSecs(5));
        return code + u' ' + client;
    } catch (const UserError &error) {
        return error.message();
    }
}

} // namespace

// The first URL is the accepted control. The second differs from it only by "u:p@", which is
// enough to refuse the address although host, port and path match.
TEST(ChatGPTSharedChecks, CallbacksWithCredentialsOrBareParametersAreRefused)
{
    const QString invalid = u"Le retour de connexion est invalide ou a expiré. Recommencez."_s;
    const QString mismatch = u"Le retour ne correspond pas à cette connexion. Recommencez."_s;
    EXPECT_EQ(outcome(u"http://127.0.0.1:50123/auth/callback?code=c&state=st-1"_s), u"c app-7"_s);
    EXPECT_EQ(outcome(u"http://u:p@127.0.0.1:50123/auth/callback?code=c&state=st-1"_s), invalid);
    // A bare "client_id" once fell back to the saved client identifier.
    EXPECT_EQ(outcome(u"http://127.0.0.1:50123/auth/callback?code=c&state=st-1&client_id"_s),
              mismatch);
}

// No server is involved: names under .test are reserved and do not resolve in public DNS. The
// expected message therefore has to come from a check of the URL, made before anything is sent.
TEST(ChatGPTSharedChecks, TokensAreNeverPostedWithoutTLS)
{
    const ChatGPTOAuthClient client(NetworkSession{});
    try {
        test::runTask(
            client.tokens(QUrl(u"http://auth.example.test/oauth/token"_s), {{u"code"_s, u"c"_s}}));
        ADD_FAILURE();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), u"La configuration de connexion ChatGPT n’est pas reconnue."_s);
    }
}
