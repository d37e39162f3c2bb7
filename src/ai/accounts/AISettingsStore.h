#pragma once

#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AIModel.h"
#include "ai/clients/AIProvider.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>

#include <functional>

namespace lumetra {

// The provider in use, each provider's own endpoint, model, effort and last model list, the
// account switches and the teacher profile, all kept in user defaults and written at once.
// Main-thread object; no operation throws.
class AISettingsStore : public QObject
{
    Q_OBJECT
public:
    // Reads a key text by account name; may throw, which counts as no key.
    using ReadKey = std::function<QString(const QString &account)>;

    static constexpr int teacherProfileLimit = 4000;

    explicit AISettingsStore(QSettings *defaults, QObject *parent = nullptr);

    // Provider raw value, ":", and the endpoint without leading and trailing "/" and spaces. Names
    // the keyring item of the provider's key and stamps a stored model list.
    static QString connectionKey(const AIConfiguration &configuration);

    const AIConfiguration &configuration() const { return m_configuration; }
    const QList<AIModel> &models() const { return m_models; }
    bool claudeEnabled() const { return m_claudeEnabled; }
    const QSet<AIProvider> &subscriptionServices() const { return m_subscriptionServices; }
    const QString &teacherProfile() const { return m_teacherProfile; }
    // The ready configurations, the current one first, then the others in declaration order.
    const QList<AIConfiguration> &savedConfigurations() const { return m_savedConfigurations; }

    void selectProvider(AIProvider provider);
    void setEndpoint(const QString &endpoint);
    void selectModel(const QString &model);
    void selectEffort(AIEffort effort);
    void setTeacherProfile(const QString &text);
    // Ignored unless `fetchedFor` still has the current connection key.
    void acceptModels(const QList<AIModel> &models, const AIConfiguration &fetchedFor);
    void resetModels();
    void enableClaude(bool enabled);
    // Only for `antigravity` and `grok`.
    void enableSubscription(AIProvider provider, bool enabled);
    // Switches to the first saved configuration usable at once; false (and no change) when none.
    bool restoreForCreation(bool chatGPTAvailable, const ReadKey &readKey = {});

signals:
    void configurationChanged(const lumetra::AIConfiguration &configuration);
    void modelsChanged(const QList<lumetra::AIModel> &models);
    void claudeEnabledChanged(bool enabled);
    void subscriptionServicesChanged(const QSet<lumetra::AIProvider> &services);
    void teacherProfileChanged(const QString &profile);

private:
    static AIConfiguration load(AIProvider provider, const QSettings &defaults);
    static QList<AIModel> loadModels(const AIConfiguration &configuration,
                                     const QSettings &defaults);
    void update(const QString &endpoint, const QString &model);
    void refreshSavedConfigurations();
    void setConfiguration(const AIConfiguration &configuration);
    void setModels(const QList<AIModel> &models);

    AIConfiguration m_configuration;
    QList<AIModel> m_models;
    bool m_claudeEnabled = false;
    QSet<AIProvider> m_subscriptionServices;
    QString m_teacherProfile;
    QList<AIConfiguration> m_savedConfigurations;
    QSettings *m_defaults = nullptr;
};

} // namespace lumetra
