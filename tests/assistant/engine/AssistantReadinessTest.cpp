/*
 * Pins down three answers computed from an assistant configuration: whether it is ready given the
 * account facts, whether its texts are said to stay on this computer, and under which name its
 * model appears. Configurations come from one local helper, and the first two tests walk tables of
 * cases, tracing the row so that a failure names it. The account facts are plain values filled in
 * by hand, with no account behind them.
 */
#include "assistant/engine/AssistantReadiness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// An empty endpoint is replaced by the provider's default, so an empty address cannot be tested
// through this helper.
AIConfiguration configuration(AIProvider provider, const QString &endpoint = {},
                              const QString &model = u"m"_s)
{
    return {provider.rawValue(), endpoint.isEmpty() ? provider.defaultEndpoint() : endpoint, model,
            AIEffort::medium};
}

} // namespace

TEST(AssistantReadiness, EachKindOfServiceNeedsItsOwnAccountState)
{
    AIAccountFacts none;
    AIAccountFacts plan;
    plan.chatGPTCanUsePlan = true;
    // Copied from the usable plan so that only the sign-in flag differs: the refusal below can
    // then come from nothing but the sign-in in progress.
    AIAccountFacts signingIn = plan;
    signingIn.chatGPTSigningIn = true;
    AIAccountFacts noPlan;
    noPlan.chatGPTCanUsePlan = false;
    AIAccountFacts claude;
    claude.claudeEnabled = true;
    claude.claudeAccountPresent = true;
    // The account stays present; only the switch is off, which must be enough to refuse.
    AIAccountFacts claudeOff = claude;
    claudeOff.claudeEnabled = false;
    AIAccountFacts grokBoth;
    grokBoth.subscriptionServices = {AIProvider::grok};
    grokBoth.connectedSubscriptions = {AIProvider::grok};
    // The service is chosen but absent from the connected set. Together with grokBoth this shows
    // that both sets must hold the provider.
    AIAccountFacts grokChosenOnly;
    grokChosenOnly.subscriptionServices = {AIProvider::grok};

    struct Case
    {
        const char *name;
        AIConfiguration configuration;
        AIAccountFacts facts;
        bool ready;
    };
    // A model made of spaces counts as missing. The unknown provider is written as a raw aggregate
    // because the helper only accepts an AIProvider. The last row gives antigravity the facts of
    // grok, so membership has to be looked up for the provider in use, not merely found non-empty.
    const Case cases[] = {
        {"local model", configuration(AIProvider::ollama), none, true},
        {"local model without a model", configuration(AIProvider::ollama, {}, u" "_s), none, false},
        {"plain http to another machine", configuration(AIProvider::ollama, u"http://10.0.0.2"_s),
         none, false},
        {"unknown provider counts as compatible",
         {u"inconnu"_s, u"https://llm.exemple.fr/v1"_s, u"m"_s, AIEffort::low},
         none,
         true},
        {"chatgpt with plan", configuration(AIProvider::chatgpt), plan, true},
        {"chatgpt while signing in", configuration(AIProvider::chatgpt), signingIn, false},
        {"chatgpt without plan", configuration(AIProvider::chatgpt), noPlan, false},
        {"chatgpt without account", configuration(AIProvider::chatgpt), none, false},
        {"claude", configuration(AIProvider::claude), claude, true},
        {"claude switched off", configuration(AIProvider::claude), claudeOff, false},
        {"grok chosen and connected", configuration(AIProvider::grok), grokBoth, true},
        {"grok chosen only", configuration(AIProvider::grok), grokChosenOnly, false},
        {"antigravity with grok's facts", configuration(AIProvider::antigravity), grokBoth, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssistantReadiness::ready(c.configuration, c.facts), c.ready);
    }
}

// Only a loopback address literal stays on this computer; a name such as "localhost" may
// resolve anywhere.
TEST(AssistantReadiness, PrivacyLineJudgesTheAddressNotTheHostName)
{
    struct Case
    {
        AIConfiguration configuration;
        bool local;
    };
    // The first row relies on the default ollama endpoint being a loopback literal. Text that is
    // no address at all falls on the cautious side and is announced as transmitted.
    const Case cases[] = {
        {configuration(AIProvider::ollama), true},
        {configuration(AIProvider::compatible, u"https://127.0.0.1:8443/v1"_s), true},
        {configuration(AIProvider::lmstudio, u"http://[::1]:1234/v1"_s), true},
        {configuration(AIProvider::ollama, u"http://localhost:11434"_s), false},
        {configuration(AIProvider::ollama, u"https://gpu.exemple.fr"_s), false},
        {configuration(AIProvider::ollama, u"pas une adresse"_s), false},
        {configuration(AIProvider::chatgpt), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configuration.endpoint.toStdString());
        EXPECT_EQ(AssistantReadiness::processedOnThisComputer(c.configuration), c.local);
        const QString label = c.configuration.resolvedProvider().label();
        // A second argument holding only whitespace counts as absent, so the line opens with
        // "Scénario" and does not mention a context.
        EXPECT_EQ(AssistantReadiness::panelPrivacyLine(c.configuration, u" \n\t"_s),
                  c.local
                      ? u"Scénario, échanges et documents joints · traités sur cet ordinateur."_s
                      : u"Scénario, échanges et documents joints · transmis à "_s + label + u"."_s);
        EXPECT_EQ(AssistantReadiness::fieldPrivacyLine(c.configuration),
                  c.local ? u"Texte et contexte pédagogique · traités sur cet ordinateur."_s
                          : u"Texte et contexte pédagogique · transmis à "_s + label + u"."_s);
    }
    // With real text the opening changes to "Contexte, scénario". Only the start is compared,
    // since the loop already covers the endings.
    EXPECT_TRUE(AssistantReadiness::panelPrivacyLine(configuration(AIProvider::ollama),
                                                     u"Professeur de SVT"_s)
                    .startsWith(u"Contexte, scénario, échanges et documents joints · "_s));
}

TEST(AssistantReadiness, ModelNameIsTheListedNameElseTheId)
{
    // The id is the fallback in three situations: an empty list, a matching entry whose name is
    // empty, and a list that holds only other ids.
    const AIConfiguration c = configuration(AIProvider::ollama, {}, u"llama3"_s);
    EXPECT_EQ(AssistantReadiness::modelName(c, {}), u"llama3"_s);
    EXPECT_EQ(AssistantReadiness::modelName(c, {{u"llama3"_s, {}, u"Llama 3"_s}}), u"Llama 3"_s);
    EXPECT_EQ(AssistantReadiness::modelName(c, {{u"llama3"_s, {}, {}}}), u"llama3"_s);
    EXPECT_EQ(AssistantReadiness::modelName(c, {{u"autre"_s, {}, u"Autre"_s}}), u"llama3"_s);
}
