/*
 * Keeps the assistant's choices in memory and mirrors them in QSettings under per-provider keys,
 * so switching provider brings back that provider's own endpoint, model and effort. The
 * constructor reads the switches, then the current configuration, then its models, since a stored
 * list counts only when its stamp matches the configuration's connection key. Edits of endpoint
 * and model run through update(), which writes, announces the new configuration and rebuilds the
 * list of ready ones. Change signals go out only when the held value really differs.
 * restoreForCreation() walks the ready list and switches to the first entry usable at once.
 */
#include "ai/accounts/AISettingsStore.h"

#include "ai/clients/CredentialStore.h"
#include "model/JSONValue.h"

#include <QTextBoundaryFinder>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

const QString kProviderKey = u"ai.provider"_s;
const QString kTeacherProfileKey = u"ai.teacherProfile"_s;
const QString kClaudeEnabledKey = u"ai.claude.enabled"_s;

// The parts are joined by dots, and a field may hold a dot itself, as "models.account" does.
// Another format would no longer find the settings already saved.
QString providerKey(AIProvider provider, QStringView field)
{
    return u"ai."_s + provider.rawValue() + u'.' + field;
}

QString providerKey(const AIConfiguration &configuration, QStringView field)
{
    return u"ai."_s + configuration.provider + u'.' + field;
}

bool isSubscriptionAgent(AIProvider provider)
{
    return provider == AIProvider::antigravity || provider == AIProvider::grok;
}

// The first `limit` characters as the user sees them (grapheme clusters).
QString firstCharacters(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Cutting at a cluster boundary never splits a letter from its accent. With limit 2 and "e", a
    // combining accent, "b", "c", the boundaries are 2 and 3, so the first three code units are
    // kept. Text that ends before the limit is reached is returned whole.
    while (finder.toNextBoundary() != -1) {
        if (++count == limit)
            return text.left(finder.position());
    }
    return text;
}

// Decides from switches and saved keys alone, without contacting a service. The key is read only
// for the four key-based providers, so the others cause no keyring access here.
bool usableAtOnce(const AIConfiguration &candidate, bool chatGPTAvailable, bool claudeEnabled,
                  const QSet<AIProvider> &subscriptions, const AISettingsStore::ReadKey &readKey)
{
    const AIProvider provider = candidate.resolvedProvider();
    switch (provider.value()) {
    case AIProvider::antigravity:
    case AIProvider::grok:
        return subscriptions.contains(provider);
    case AIProvider::chatgpt:
        return chatGPTAvailable;
    case AIProvider::claude:
        return claudeEnabled;
    case AIProvider::openai:
    case AIProvider::mistral:
    case AIProvider::anthropic:
    case AIProvider::gemini:
        try {
            return !readKey(AISettingsStore::connectionKey(candidate)).isEmpty();
        } catch (const std::exception &) {
            // A keyring that cannot be read only rules out this candidate; the search goes on with
            // the next one.
            return false;
        }
    case AIProvider::ollama:
    case AIProvider::lmstudio:
    case AIProvider::compatible:
        return true;
    }
    return false;
}

} // namespace

// The settings object is not owned and is used for the whole life of the store, so it must be
// non-null and outlive it.
AISettingsStore::AISettingsStore(QSettings *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_teacherProfile = m_defaults->value(kTeacherProfileKey).toString();
    m_claudeEnabled = m_defaults->value(kClaudeEnabledKey).toBool();
    for (AIProvider agent : {AIProvider::antigravity, AIProvider::grok}) {
        if (m_defaults->value(providerKey(agent, u"enabled")).toBool())
            m_subscriptionServices.insert(agent);
    }
    const std::optional<AIProvider> stored =
        AIProvider::fromRawValue(m_defaults->value(kProviderKey).toString());
    // A missing or unknown stored provider falls back to Ollama. The configuration must be loaded
    // before the models, whose stamp is compared with it, and before the ready list, which starts
    // with it.
    m_configuration = load(stored.value_or(AIProvider::ollama), *m_defaults);
    m_models = loadModels(m_configuration, *m_defaults);
    refreshSavedConfigurations();
}

QString AISettingsStore::connectionKey(const AIConfiguration &configuration)
{
    const QString &endpoint = configuration.endpoint;
    const auto trimmed = [](QChar c) { return c == u'/' || c == u' '; };
    qsizetype begin = 0;
    qsizetype end = endpoint.size();
    while (begin < end && trimmed(endpoint.at(begin)))
        ++begin;
    while (end > begin && trimmed(endpoint.at(end - 1)))
        --end;
    return configuration.provider + u':' + QStringView(endpoint).sliced(begin, end - begin);
}

AIConfiguration AISettingsStore::load(AIProvider provider, const QSettings &defaults)
{
    const QVariant endpoint = defaults.value(providerKey(provider, u"endpoint"));
    const QString effort = defaults.value(providerKey(provider, u"effort")).toString();
    AIConfiguration configuration;
    configuration.provider = provider.rawValue();
    // The default endpoint stands in only when nothing was stored; an endpoint saved as empty text
    // stays empty.
    configuration.endpoint = endpoint.isValid() ? endpoint.toString() : provider.defaultEndpoint();
    configuration.model = defaults.value(providerKey(provider, u"model")).toString();
    // An absent or unknown effort text reads as low.
    configuration.effort = effort == u"high"_s     ? AIEffort::high
                           : effort == u"medium"_s ? AIEffort::medium
                                                   : AIEffort::low;
    return configuration;
}

QList<AIModel> AISettingsStore::loadModels(const AIConfiguration &configuration,
                                           const QSettings &defaults)
{
    const QVariant account = defaults.value(providerKey(configuration, u"models.account"));
    // The stamp ties the list to the address it was fetched from. After a change of endpoint the
    // old list may still be in the defaults, but it no longer matches and is ignored.
    if (!account.isValid() || account.toString() != connectionKey(configuration))
        return {};
    const QVariant data = defaults.value(providerKey(configuration, u"models"));
    if (!data.isValid())
        return {};
    QList<AIModel> models;
    try {
        const JSONValue parsed = JSONValue::parse(data.toByteArray());
        const JSONArray *array = parsed.array();
        if (!array)
            return {};
        for (const JSONValue &entry : *array) {
            std::optional<AIModel> model = AIModel::fromJSON(entry);
            // All or nothing: one entry that cannot be read discards the whole list, so a partial
            // one is never shown.
            if (!model)
                return {};
            models.append(std::move(*model));
        }
    } catch (const std::exception &) {
        return {};
    }
    return models;
}

void AISettingsStore::setConfiguration(const AIConfiguration &configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    emit configurationChanged(m_configuration);
}

void AISettingsStore::setModels(const QList<AIModel> &models)
{
    if (models == m_models)
        return;
    m_models = models;
    emit modelsChanged(m_models);
}

// The current configuration comes from memory and the others from the defaults. Any change to
// m_configuration or to a stored endpoint or model must be followed by this call, or the ready
// list goes stale.
void AISettingsStore::refreshSavedConfigurations()
{
    QList<AIConfiguration> candidates{m_configuration};
    for (AIProvider provider : AIProvider::allCases()) {
        if (provider.rawValue() != m_configuration.provider)
            candidates.append(load(provider, *m_defaults));
    }
    QList<AIConfiguration> ready;
    for (const AIConfiguration &candidate : candidates) {
        if (candidate.isReady())
            ready.append(candidate);
    }
    m_savedConfigurations = ready;
}

void AISettingsStore::selectProvider(AIProvider provider)
{
    if (provider.rawValue() == m_configuration.provider)
        return;
    m_defaults->setValue(kProviderKey, provider.rawValue());
    const AIConfiguration next = load(provider, *m_defaults);
    const QList<AIModel> nextModels = loadModels(next, *m_defaults);
    // Models first, so that a view following the configuration already sees its list.
    const bool modelsChange = nextModels != m_models;
    // Assigned directly because setModels() would emit at once, before the configuration has
    // changed. Listeners get configurationChanged first, then modelsChanged if the lists differ.
    m_models = nextModels;
    setConfiguration(next);
    if (modelsChange)
        emit modelsChanged(m_models);
    refreshSavedConfigurations();
}

// Writes under the provider currently selected, so a caller changing provider must do that first.
void AISettingsStore::update(const QString &endpoint, const QString &model)
{
    m_defaults->setValue(providerKey(m_configuration, u"endpoint"), endpoint);
    m_defaults->setValue(providerKey(m_configuration, u"model"), model);
    AIConfiguration next = m_configuration;
    next.endpoint = endpoint;
    next.model = model;
    setConfiguration(next);
    refreshSavedConfigurations();
}

void AISettingsStore::selectModel(const QString &model)
{
    update(m_configuration.endpoint, model.trimmed());
}

void AISettingsStore::setEndpoint(const QString &endpoint)
{
    if (endpoint == m_configuration.endpoint)
        return;
    // The old list and model belong to the previous address, so both are dropped. The stored list
    // is left in place, and its stamp decides whether a later load may use it.
    setModels({});
    update(endpoint, QString());
}

void AISettingsStore::selectEffort(AIEffort effort)
{
    if (effort == m_configuration.effort)
        return;
    m_defaults->setValue(providerKey(m_configuration, u"effort"), effort.rawValue());
    AIConfiguration next = m_configuration;
    next.effort = effort;
    setConfiguration(next);
    refreshSavedConfigurations();
}

void AISettingsStore::setTeacherProfile(const QString &text)
{
    // The comparison uses the shortened text, so typing past the limit neither writes nor signals
    // again.
    const QString kept = firstCharacters(text, teacherProfileLimit);
    if (kept == m_teacherProfile)
        return;
    m_teacherProfile = kept;
    m_defaults->setValue(kTeacherProfileKey, kept);
    emit teacherProfileChanged(m_teacherProfile);
}

void AISettingsStore::acceptModels(const QList<AIModel> &models, const AIConfiguration &fetchedFor)
{
    // The answer may arrive after the user has moved to another provider or address; storing it
    // then would stamp one service's models with another's key.
    if (connectionKey(fetchedFor) != connectionKey(m_configuration))
        return;
    setModels(models);
    JSONArray array;
    for (const AIModel &model : models)
        array.append(model.toJSON());
    m_defaults->setValue(providerKey(m_configuration, u"models"),
                         JSONValue(array).toJson({.pretty = false}));
    m_defaults->setValue(providerKey(m_configuration, u"models.account"),
                         connectionKey(m_configuration));
    // For Ollama a chosen model missing from the list is cleared; for other providers an unlisted
    // name is kept. The next test sees the cleared value: with "b" chosen and only "a" listed, the
    // choice becomes empty and then "a". With several models it stays empty.
    if (m_configuration.provider == AIProvider(AIProvider::ollama).rawValue() &&
        !m_configuration.model.isEmpty() &&
        std::none_of(models.begin(), models.end(),
                     [&](const AIModel &m) { return m.id == m_configuration.model; }))
        selectModel(QString());
    if (m_configuration.model.isEmpty() && models.size() == 1)
        selectModel(models.first().id);
}

// The endpoint and effort survive; the list, its stamp and the chosen model go.
void AISettingsStore::resetModels()
{
    setModels({});
    m_defaults->remove(providerKey(m_configuration, u"models"));
    m_defaults->remove(providerKey(m_configuration, u"models.account"));
    selectModel(QString());
}

void AISettingsStore::enableClaude(bool enabled)
{
    m_defaults->setValue(kClaudeEnabledKey, enabled);
    if (enabled != m_claudeEnabled) {
        m_claudeEnabled = enabled;
        emit claudeEnabledChanged(enabled);
    }
    // Switching the account off while it is in use also drops its models. If another provider is
    // current, that one's list must not be touched, and resetModels() acts on the current
    // provider.
    if (!enabled && m_configuration.provider == AIProvider(AIProvider::claude).rawValue())
        resetModels();
}

void AISettingsStore::enableSubscription(AIProvider provider, bool enabled)
{
    if (!isSubscriptionAgent(provider))
        return;
    m_defaults->setValue(providerKey(provider, u"enabled"), enabled);
    // Taken before the set is altered, so the signal goes out only on a real change.
    const bool had = m_subscriptionServices.contains(provider);
    if (enabled)
        m_subscriptionServices.insert(provider);
    else
        m_subscriptionServices.remove(provider);
    if (had != enabled)
        emit subscriptionServicesChanged(m_subscriptionServices);
    if (!enabled && m_configuration.provider == provider.rawValue())
        resetModels();
}

bool AISettingsStore::restoreForCreation(bool chatGPTAvailable, const ReadKey &readKey)
{
    const ReadKey read = readKey ? readKey : ReadKey(&CredentialStore::read);
    // A copy, because selectProvider() rebuilds m_savedConfigurations. The current configuration
    // comes first if it is ready, and selecting it again changes nothing while the result is still
    // true.
    const QList<AIConfiguration> saved = m_savedConfigurations;
    for (const AIConfiguration &candidate : saved) {
        if (usableAtOnce(candidate, chatGPTAvailable, m_claudeEnabled, m_subscriptionServices,
                         read)) {
            selectProvider(candidate.resolvedProvider());
            return true;
        }
    }
    return false;
}

} // namespace lumetra
