#pragma once

#include "ai/accounts/AISettingsStore.h"
#include "ai/clients/ClaudeCodeClient.h"
#include "platform/NetworkSession.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumetra {

class CancelToken;
class ChatGPTAuth;

// The account tools the connections call; tests replace them with fakes.
struct AIAccountServices
{
    std::function<QCoro::Task<std::optional<ClaudeCodeAccount>>(QPointer<CancelToken>)>
        claudeAccount;
    std::function<QCoro::Task<ClaudeCodeAccount>(QPointer<CancelToken>)> claudeSignIn;
    std::function<QCoro::Task<QList<AIModel>>(AIProvider, bool signIn, QPointer<CancelToken>)>
        subscriptionModels;
    std::function<QCoro::Task<QList<AIModel>>(QString token, NetworkSession)> chatGPTModels;

    // The real tools: Claude Code, the subscription agents and the ChatGPT API.
    static AIAccountServices standard();
};

// Connects, refreshes and disconnects the providers used through the teacher's own account
// (ChatGPT, Claude Code, the subscription agents), one operation at a time, and loads their
// models into the settings. Outcomes arrive through the published fields, never as exceptions.
// Main-thread object.
class AIAccountConnections : public QObject
{
    Q_OBJECT
public:
    explicit AIAccountConnections(ChatGPTAuth &chatgpt,
                                  AIAccountServices services = AIAccountServices::standard(),
                                  QObject *parent = nullptr);
    ~AIAccountConnections() override;

    // The Claude models offered to the settings, in this order; "sonnet" is the default.
    static QList<AIModel> claudeModels();
    static QString agentName(AIProvider provider);

    bool busy() const { return m_busy; }
    const std::optional<QString> &message() const { return m_message; }
    bool failure() const { return m_failure; }
    const std::optional<ClaudeCodeAccount> &claudeAccount() const { return m_claudeAccount; }
    // Agents whose models loaded during this run; never stored.
    const QSet<AIProvider> &connectedSubscriptions() const { return m_connectedSubscriptions; }
    ChatGPTAuth &chatgpt() const { return m_chatgpt; }

    // Refreshes the models of the configured account provider when it can be used.
    void prepare(AISettingsStore &settings);
    void cancel();
    void connect(AISettingsStore &settings, bool newChatGPTAccount);
    void selectChatGPTAccount(const QString &clientID, AISettingsStore &settings);
    void disconnect(AISettingsStore &settings);

signals:
    // Any of the published fields changed.
    void changed();

private:
    struct Operation;
    using Step = std::function<QCoro::Task<void>(std::shared_ptr<Operation>)>;

    void perform(AISettingsStore &settings, Step step);
    QCoro::Task<void> run(std::shared_ptr<Operation> operation, std::shared_ptr<Operation> previous,
                          QUuid id, Step step);
    QCoro::Task<void> loadModels(AISettingsStore *settings, std::shared_ptr<Operation> operation);
    QCoro::Task<void> loadSubscriptionModels(AISettingsStore *settings, bool signIn,
                                             std::shared_ptr<Operation> operation);
    QCoro::Task<void> connectStep(AISettingsStore *settings, bool newChatGPTAccount,
                                  std::shared_ptr<Operation> operation);
    QCoro::Task<void> selectStep(AISettingsStore *settings, QString clientID,
                                 std::shared_ptr<Operation> operation);
    QCoro::Task<void> disconnectStep(AISettingsStore *settings, AIConfiguration copy,
                                     std::shared_ptr<Operation> operation);
    void chooseModel(AISettingsStore &settings, const QList<AIModel> &models);
    void setMessage(const QString &text);
    void setClaudeAccount(const std::optional<ClaudeCodeAccount> &account);
    void setConnected(AIProvider provider, bool connected);

    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_failure = false;
    std::optional<ClaudeCodeAccount> m_claudeAccount;
    QSet<AIProvider> m_connectedSubscriptions;
    std::shared_ptr<Operation> m_task;
    std::shared_ptr<Operation> m_finishing;
    QUuid m_requestID = QUuid::createUuid();
    std::optional<QString> m_operationAccount;
    ChatGPTAuth &m_chatgpt;
    AIAccountServices m_services;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace lumetra
