// The changes a request in flight cannot outlive, and what the panel must do after each.
#include "assistant/engine/AssistantRunGuard.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Takes the provider's default endpoint, so two configurations built here can differ only by
// provider and model.
AIConfiguration configuration(AIProvider provider, const QString &model = u"m"_s)
{
    return {provider.rawValue(), provider.defaultEndpoint(), model, AIEffort::medium};
}

// Stands in for the account service. Tests write to its two public fields between calls to the
// guard, and the guard sees the new values, so the object has to be declared before the guard and
// outlive it.
class Accounts : public AIAccountStatus
{
public:
    AIAccountFacts facts() const override { return known; }
    // Only ChatGPT can have a selected account here; other providers get nullopt whatever the
    // fields hold.
    std::optional<AIAccountInfo> selectedAccount(AIProvider provider) const override
    {
        return provider == AIProvider::chatgpt ? chatGPT : std::nullopt;
    }
    bool busy() const override { return false; }
    // Does nothing: the tests read the wish to prepare an account from the reaction's
    // prepareAccount flag instead of watching for this call.
    void prepare() override {}
    std::optional<AISubscriptionLine> subscriptionLine(AIProvider) const override
    {
        return std::nullopt;
    }

    AIAccountFacts known;
    std::optional<AIAccountInfo> chatGPT;
};

// One flag fills both of the last two fields, so a disconnected account in these tests has both
// false at once.
AIAccountInfo account(const QString &id, bool connected)
{
    return AIAccountInfo{id, std::nullopt, connected, connected};
}

} // namespace

TEST(AssistantRunGuard, AChatGPTRequestEndsWithItsSignInOrItsAccount)
{
    struct Case
    {
        const char *name;
        AIProvider provider;
        bool signingInBefore, signingInAfter;
        std::optional<AIAccountInfo> before, after;
        bool stop;
    };
    const AIAccountInfo ana = account(u"ana"_s, true);
    // Losing the connection of the same account stops the request, while gaining it does not:
    // compare the "disconnected" and "refreshed" rows. The last row changes both the sign-in and
    // the account, yet stops nothing because the request runs on another service.
    const Case cases[] = {
        {"a sign-in starts", AIProvider::chatgpt, false, true, ana, ana, true},
        {"a sign-in goes on", AIProvider::chatgpt, true, true, ana, ana, false},
        {"another account", AIProvider::chatgpt, false, false, ana, account(u"bea"_s, true), true},
        {"the same account disconnected", AIProvider::chatgpt, false, false, ana,
         account(u"ana"_s, false), true},
        {"the same account refreshed", AIProvider::chatgpt, false, false, account(u"ana"_s, false),
         ana, false},
        {"the account signed out", AIProvider::chatgpt, false, false, ana, std::nullopt, true},
        {"nothing changed", AIProvider::chatgpt, false, false, ana, ana, false},
        {"another service in use", AIProvider::ollama, false, true, ana, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts;
        accounts.known.chatGPTSigningIn = c.signingInBefore;
        accounts.chatGPT = c.before;
        const AIConfiguration used = configuration(c.provider);
        // The guard takes its reference state when it is built, so the "before" values must be set
        // above this line and the "after" values below it.
        AssistantRunGuard guard(accounts, used, false);
        accounts.known.chatGPTSigningIn = c.signingInAfter;
        accounts.chatGPT = c.after;
        EXPECT_EQ(guard.accountsChanged(used).stop, c.stop);
        // What was seen is the new reference: the same change again stops nothing.
        EXPECT_FALSE(guard.accountsChanged(used).stop);
    }
}

// One guard lives through the whole test, and each step starts from the state the previous one
// left in it. Reordering the calls changes the expected reactions.
TEST(AssistantRunGuard, ServiceChangesStopPrepareAndTurnReadiness)
{
    Accounts accounts;
    accounts.chatGPT = account(u"ana"_s, true);
    accounts.known.chatGPTCanUsePlan = false;
    const AIConfiguration local = configuration(AIProvider::ollama);
    AssistantRunGuard guard(accounts, local, true);
    EXPECT_TRUE(guard.ready(local));

    // Another model of the same service: the request stops, no account to prepare.
    AssistantRunGuard::Reaction reaction =
        guard.configurationChanged(configuration(AIProvider::ollama, u"other"_s));
    EXPECT_TRUE(reaction.stop);
    EXPECT_FALSE(reaction.prepareAccount);
    // The local service was ready before and still is. becameReady reports a passage from not
    // ready to ready, not the state itself.
    EXPECT_FALSE(reaction.becameReady);

    // ChatGPT without a plan: its account is prepared, the panel is no longer ready.
    const AIConfiguration chatGPT = configuration(AIProvider::chatgpt);
    reaction = guard.configurationChanged(chatGPT);
    EXPECT_TRUE(reaction.stop);
    EXPECT_TRUE(reaction.prepareAccount);
    EXPECT_FALSE(guard.ready(chatGPT));
    EXPECT_FALSE(guard.subscriptionPlanUsable());
    // The previous call recorded this configuration, so announcing it again is no change.
    EXPECT_FALSE(guard.configurationChanged(chatGPT).stop);

    // The plan becomes usable on the same account: ready once, without stopping anything.
    accounts.known.chatGPTCanUsePlan = true;
    // The facts are read at the time of the call: the answer is already true although the guard
    // has not been told of a change yet.
    EXPECT_TRUE(guard.subscriptionPlanUsable());
    reaction = guard.accountsChanged(chatGPT);
    EXPECT_TRUE(reaction.becameReady);
    EXPECT_FALSE(reaction.stop);
    // accountsChanged has already reported and recorded the passage to ready, so a second
    // notification must stay silent.
    EXPECT_FALSE(guard.readinessMayChange(chatGPT).becameReady);
}

// The stub keeps claudeEnabled true throughout, so the stop follows from the value handed to
// claudeEnabledChanged. Repeating false stops nothing, because the first call has become the
// reference.
TEST(AssistantRunGuard, SwitchingClaudeOffStopsOnlyAClaudeRequest)
{
    Accounts accounts;
    accounts.known.claudeEnabled = true;
    accounts.known.claudeAccountPresent = true;
    const AIConfiguration claude = configuration(AIProvider::claude);
    AssistantRunGuard onClaude(accounts, claude, true);
    AssistantRunGuard onLocal(accounts, configuration(AIProvider::ollama), true);
    EXPECT_TRUE(onClaude.claudeEnabledChanged(false, claude).stop);
    EXPECT_FALSE(onClaude.claudeEnabledChanged(false, claude).stop);
    EXPECT_FALSE(onLocal.claudeEnabledChanged(false, configuration(AIProvider::ollama)).stop);
}

TEST(AssistantRunGuard, AnAgentServiceThatStopsBeingUsableStopsItsRequest)
{
    Accounts accounts;
    accounts.known.subscriptionServices = {AIProvider::grok};
    accounts.known.connectedSubscriptions = {AIProvider::grok};
    const AIConfiguration grok = configuration(AIProvider::grok);
    AssistantRunGuard guard(accounts, grok, false);
    // Without a ready start, the stop expected below would not show a loss of readiness, hence the
    // fatal assertion.
    ASSERT_TRUE(guard.ready(grok));
    accounts.known.connectedSubscriptions.clear();
    EXPECT_TRUE(guard.readinessMayChange(grok).stop);
}
