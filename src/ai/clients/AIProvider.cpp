/*
 * Answers what the rest of the program asks about a provider from one static table, indexed by the
 * enum value, plus a few predicates that sort providers into local, key-based and account-based
 * groups. Stored text becomes a provider by searching the list of cases for an equal raw value,
 * and text that matches none falls back to the compatible provider. The effort levels follow the
 * same raw-value pattern without a table.
 */
#include "ai/clients/AIProvider.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// One provider's fixed data. Where translated is set, the label is the French source text handed
// to L10n::tr; otherwise it is shown as it stands. Only setupURL may be null.
struct Row
{
    const char16_t *rawValue;
    const char16_t *label;
    bool translated;
    const char16_t *defaultEndpoint;
    const char16_t *setupURL;
};

// In declaration order of AIProvider::Case.
const Row kRows[] = {
    {u"ollama", u"Ollama", false, u"http://127.0.0.1:11434", u"https://ollama.com/download"},
    {u"lmstudio", u"LM Studio", false, u"http://127.0.0.1:1234/v1", u"https://lmstudio.ai/"},
    {u"chatgpt", u"ChatGPT", false, u"https://api.openai.com/v1",
     u"https://chatgpt.com/settings/usage"},
    {u"claude", u"Claude (via Claude Code)", true, u"https://claude.ai",
     u"https://code.claude.com/docs/en/quickstart"},
    {u"antigravity", u"Gemini / Antigravity", false, u"https://antigravity.google",
     u"https://antigravity.google/docs/cli/tutorial"},
    {u"grok", u"Grok", false, u"https://grok.com", u"https://docs.x.ai/build/overview"},
    {u"openai", u"OpenAI", false, u"https://api.openai.com/v1",
     u"https://platform.openai.com/api-keys"},
    {u"mistral", u"Mistral", false, u"https://api.mistral.ai/v1",
     u"https://console.mistral.ai/api-keys"},
    {u"anthropic", u"Claude (clé API)", true, u"https://api.anthropic.com/v1",
     u"https://console.anthropic.com/settings/keys"},
    {u"gemini", u"Gemini (clé API)", true,
     u"https://generativelanguage.googleapis.com/v1beta/openai",
     u"https://aistudio.google.com/apikey"},
    {u"compatible", u"Autre service compatible", true, u"https://", nullptr},
};

// The enum value is the array index, so a new case needs its row at the same position in kRows; a
// row out of place would give every later provider its neighbour's data.
const Row &row(AIProvider::Case value) { return kRows[value]; }

} // namespace

const QList<AIProvider> &AIProvider::allCases()
{
    // fromRawValue() searches this list, so a case left out of it could not be read back from
    // storage and would resolve to compatible.
    static const QList<AIProvider> all = {ollama, lmstudio, chatgpt,   claude, antigravity, grok,
                                          openai, mistral,  anthropic, gemini, compatible};
    return all;
}

std::optional<AIProvider> AIProvider::fromRawValue(const QString &rawValue)
{
    for (AIProvider provider : allCases()) {
        // The match is exact and case-sensitive: "openai" is found, "OpenAI" is not.
        if (provider.rawValue() == rawValue)
            return provider;
    }
    return std::nullopt;
}

AIProvider AIProvider::resolved(const QString &rawValue)
{
    return fromRawValue(rawValue).value_or(compatible);
}

QString AIProvider::rawValue() const { return QString::fromUtf16(row(m_case).rawValue); }

QString AIProvider::label() const
{
    const Row &r = row(m_case);
    const QString text = QString::fromUtf16(r.label);
    return r.translated ? L10n::tr(text) : text;
}

bool AIProvider::isLocal() const { return m_case == ollama || m_case == lmstudio; }

bool AIProvider::requiresKey() const
{
    // The compatible provider is in none of these groups: it is not local, needs no key and has no
    // account.
    return m_case == openai || m_case == mistral || m_case == anthropic || m_case == gemini;
}

bool AIProvider::isAccountConnection() const
{
    return m_case == chatgpt || m_case == claude || m_case == antigravity || m_case == grok;
}

// A subset of the account connections: ChatGPT and Claude also sign in with an account but do not
// use ACP.
bool AIProvider::usesACP() const { return m_case == antigravity || m_case == grok; }

QString AIProvider::defaultEndpoint() const
{
    return QString::fromUtf16(row(m_case).defaultEndpoint);
}

std::optional<QUrl> AIProvider::setupURL() const
{
    const char16_t *url = row(m_case).setupURL;
    // The compatible provider has no setup page, so callers get no value rather than an empty URL.
    if (!url)
        return std::nullopt;
    return QUrl(QString::fromUtf16(url));
}

const QList<AIEffort> &AIEffort::allCases()
{
    static const QList<AIEffort> all = {low, medium, high};
    return all;
}

std::optional<AIEffort> AIEffort::fromRawValue(const QString &rawValue)
{
    // Unlike a provider, an unknown effort has no fallback here; the caller must handle the empty
    // result.
    for (AIEffort effort : allCases()) {
        if (effort.rawValue() == rawValue)
            return effort;
    }
    return std::nullopt;
}

QString AIEffort::rawValue() const
{
    switch (m_case) {
    case low:
        return u"low"_s;
    case medium:
        return u"medium"_s;
    case high:
        // High leaves the switch for the final return, which also gives every path a value.
        break;
    }
    return u"high"_s;
}

double AIEffort::patience() const
{
    switch (m_case) {
    case low:
        return 1.0;
    case medium:
        return 1.5;
    case high:
        return 2.0;
    }
    // Reached only by a value outside the three cases, which then counts like low.
    return 1.0;
}

} // namespace lumetra
