#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumetra {

// The closed list of model providers the assistant can reach.
class AIProvider
{
public:
    enum Case : quint8 {
        ollama,
        lmstudio,
        chatgpt,
        claude,
        antigravity,
        grok,
        openai,
        mistral,
        anthropic,
        gemini,
        compatible,
    };

    constexpr AIProvider(Case value)
        : m_case(value)
    {
    }

    static const QList<AIProvider> &allCases();
    // Exact, case-sensitive match of a raw value.
    static std::optional<AIProvider> fromRawValue(const QString &rawValue);
    // Unknown raw values behave as `compatible` everywhere.
    static AIProvider resolved(const QString &rawValue);

    Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;
    bool isLocal() const;
    bool requiresKey() const;
    bool supportsEffort() const { return isAccountConnection(); }
    bool isAccountConnection() const;
    bool usesACP() const;
    QString defaultEndpoint() const;
    std::optional<QUrl> setupURL() const;

    friend bool operator==(AIProvider a, AIProvider b) { return a.m_case == b.m_case; }

private:
    Case m_case = ollama;
};

inline size_t qHash(AIProvider provider, size_t seed = 0)
{
    return qHash(provider.rawValue(), seed);
}

class AIEffort
{
public:
    enum Case : quint8 { low, medium, high };

    constexpr AIEffort(Case value)
        : m_case(value)
    {
    }

    static const QList<AIEffort> &allCases();
    static std::optional<AIEffort> fromRawValue(const QString &rawValue);

    Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // How many times longer than a low-effort request this one may run.
    double patience() const;

    friend bool operator==(AIEffort a, AIEffort b) { return a.m_case == b.m_case; }

private:
    Case m_case = low;
};

inline size_t qHash(AIEffort effort, size_t seed = 0) { return qHash(effort.rawValue(), seed); }

} // namespace lumetra
