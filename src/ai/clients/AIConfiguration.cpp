/*
 * Turns a stored provider configuration into the URLs its requests go to, or into a ScenarioError
 * whose message the user can read. Both URL builders first turn away the providers served by a
 * command-line agent or Claude Code, then pass the endpoint through one shared address check, and
 * only then append the provider's path. The two yes/no questions run the same code and read a
 * UserError as "no", so they cannot disagree with the real request.
 */
#include "ai/clients/AIConfiguration.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Anything but Antigravity gets the Grok name, so callers check usesACP() first, which admits just
// these two.
QString agentName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"Antigravity CLI"_s : u"Grok Build"_s;
}

QUrl parsedBase(const QString &endpoint)
{
    // Spaces around a pasted address are forgiven, but strict parsing leaves a malformed one
    // invalid instead of repairing it.
    const QUrl url(endpoint.trimmed(), QUrl::StrictMode);
    return url;
}

} // namespace

bool isThisComputerHost(const QString &host)
{
    return host == u"localhost"_s || host == u"127.0.0.1"_s || host == u"::1"_s ||
           host == u"[::1]"_s;
}

QUrl appendingPathComponent(const QUrl &base, const QString &component)
{
    QUrl url = base;
    QString path = url.path();
    // Both "/v1" and "/v1/" with "models" give "/v1/models"; the component must not start with a
    // slash.
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + component);
    return url;
}

QUrl AIConfiguration::baseURL() const
{
    const AIProvider kind = resolvedProvider();
    // The comparison is exact and untrimmed, so even an added space or final slash is refused for
    // an account provider.
    if (kind.isAccountConnection() && endpoint != kind.defaultEndpoint())
        throw ScenarioError::invalid(
            L10n::tr(u"L’adresse d’une connexion par compte ne peut pas être personnalisée."_s));
    const QUrl url = parsedBase(endpoint);
    const QString scheme = url.scheme();
    const QString host = url.host();
    const bool accepted =
        url.isValid() && !host.isEmpty() && url.userName().isEmpty() && url.password().isEmpty() &&
        !url.hasQuery() && !url.hasFragment() &&
        (scheme == u"https"_s || (scheme == u"http"_s && isThisComputerHost(host)));
    if (!accepted)
        throw ScenarioError::invalid(
            L10n::fmt(u"Utilisez une adresse HTTPS, ou HTTP pour un serveur sur %@."_s,
                      L10n::tr(u"cet ordinateur"_s)));
    return url;
}

bool AIConfiguration::isOnThisMac() const
{
    try {
        return isThisComputerHost(baseURL().host());
    } catch (const UserError &) {
        return false;
    }
}

bool AIConfiguration::isReady() const
{
    const AIProvider kind = resolvedProvider();
    // requestURL() always throws for these providers, so a chosen model is the whole test here.
    if (kind == AIProvider::claude || kind.usesACP())
        return !model.trimmed().isEmpty();
    try {
        requestURL();
        return true;
    } catch (const UserError &) {
        return false;
    }
}

QUrl AIConfiguration::requestURL() const
{
    const AIProvider kind = resolvedProvider();
    if (kind.usesACP())
        throw ScenarioError::invalid(L10n::fmt(u"Les demandes passent par %@."_s, agentName(kind)));
    if (kind == AIProvider::claude)
        throw ScenarioError::invalid(L10n::tr(u"Les demandes Claude passent par Claude Code."_s));
    // The address is checked before the model, so a configuration lacking both reports the
    // address.
    const QUrl base = baseURL();
    if (model.trimmed().isEmpty())
        throw ScenarioError::invalid(
            L10n::tr(u"Choisissez un modèle dans les réglages de l’assistant."_s));
    if (kind == AIProvider::ollama)
        return appendingPathComponent(base, u"api/chat"_s);
    if (kind == AIProvider::chatgpt)
        return appendingPathComponent(base, u"responses"_s);
    return appendingPathComponent(base, u"chat/completions"_s);
}

QUrl AIConfiguration::modelsURL() const
{
    const AIProvider kind = resolvedProvider();
    if (kind.usesACP())
        throw ScenarioError::invalid(
            L10n::fmt(u"Les modèles sont fournis par %@."_s, agentName(kind)));
    if (kind == AIProvider::claude)
        throw ScenarioError::invalid(L10n::tr(u"La connexion Claude est gérée par Claude Code."_s));
    // No model is needed here, which lets the list load before one is chosen.
    const QUrl base = baseURL();
    return appendingPathComponent(base, kind == AIProvider::ollama ? u"api/tags"_s : u"models"_s);
}

} // namespace lumetra
