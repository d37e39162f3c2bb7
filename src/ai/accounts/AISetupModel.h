#pragma once

#include "ai/accounts/AISettingsStore.h"
#include "platform/NetworkSession.h"

#include <QObject>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumetra {

// Connects the providers reached with an address and, for most, an API key: loads the saved key,
// discovers the models or checks one typed model, and saves the key in the system keyring only
// once the service has answered. Account providers are left to AIAccountConnections.
// Main-thread object owned by the settings screen.
class AISetupModel : public QObject
{
    Q_OBJECT
public:
    using ReadKey = std::function<QString(const QString &account)>;
    // The empty text deletes the saved key.
    using SaveKey = std::function<void(const QString &text, const QString &account)>;
    using Discover = std::function<QCoro::Task<QList<AIModel>>(
        AIConfiguration configuration, QString key, NetworkSession session)>;
    using Check = std::function<QCoro::Task<void>(AIConfiguration configuration, QString key,
                                                  NetworkSession session)>;

    // Empty functions take the defaults: the credential store and AIClient's model listing and
    // connection check.
    explicit AISetupModel(ReadKey readKey = {}, SaveKey saveKey = {}, Discover discover = {},
                          Check check = {}, QObject *parent = nullptr);
    ~AISetupModel() override;

    const QString &key() const { return m_key; }
    // A different text stops the running attempt and clears the message.
    void setKey(const QString &key);
    bool busy() const { return m_busy; }
    const std::optional<QString> &message() const { return m_message; }
    bool failure() const { return m_failure; }

    void prepare(AISettingsStore &settings, bool detectLocal);
    // False when no attempt was started (account provider, missing key).
    bool connect(AISettingsStore &settings, bool manually);
    void removeKey(AISettingsStore &settings);
    void cancel();

signals:
    void changed();

private:
    struct Attempt;

    QCoro::Task<void> attempt(std::shared_ptr<Attempt> state, AIConfiguration configuration,
                              QString key, bool manually, AISettingsStore *settings, QUuid id);

    QString m_key;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_failure = false;
    std::shared_ptr<Attempt> m_task;
    QUuid m_requestID = QUuid::createUuid();
    ReadKey m_readKey;
    SaveKey m_saveKey;
    Discover m_discover;
    Check m_check;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace lumetra
