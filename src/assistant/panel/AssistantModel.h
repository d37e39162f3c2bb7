#pragma once

#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AICredentials.h"
#include "assistant/engine/AssistantDocument.h"
#include "assistant/engine/AssistantProgress.h"
#include "assistant/engine/AssistantReply.h"
#include "assistant/engine/AssistantTurn.h"
#include "assistant/panel/ChatEntry.h"
#include "model/Scenario.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumetra {

class CancelToken;

// The assistant conversation of one editor window: the chat lines, the documents waiting for
// the next message, the history the model sees, the proposal under review, the drafting
// progress and the last error. Runs at most one request; results of an older request are
// dropped by request id. Lives in memory only. Main-thread object.
class AssistantModel : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(const AssistantProgress &progress)>;
    // One turn of the engine. `cancel` fires when the request is cancelled: in-flight model
    // requests and child processes stop at once.
    using Respond = std::function<QCoro::Task<AssistantReply>(
        Scenario scenario, QList<AssistantTurn> history, AIConfiguration configuration, QString key,
        Progress progress, CancelToken *cancel)>;
    // The teacher's permanent teaching context, read as each request starts.
    using TeacherProfile = std::function<QString()>;
    // Writes a scenario into the document as one undo step; false when the document refused it.
    using Write = std::function<bool(const Scenario &scenario)>;

    // Each request reads its key from `credentials` and hands its failure back to them. An absent
    // `respond` is the engine's turn over the configured provider; an absent `profile` is empty.
    explicit AssistantModel(AICredentials &credentials, TeacherProfile profile = {},
                            Respond respond = {}, QObject *parent = nullptr);
    // Cancels the running request.
    ~AssistantModel() override;

    const QList<ChatEntry> &messages() const { return m_messages; }
    const std::optional<Scenario> &proposal() const { return m_proposal; }
    // The scenario as it stood when the request of the first pending proposal was sent.
    const std::optional<Scenario> &baseline() const { return m_baseline; }
    bool busy() const { return m_busy; }
    const AssistantProgress &progress() const { return m_progress; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<AssistantDocument> &attachments() const { return m_attachments; }

    // A viewer's document: proposals can be reviewed but never applied.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Reads the files off the main thread and adds those within the limits; `error` lists the
    // refused ones, one line each, or is cleared.
    QCoro::Task<void> attach(QStringList paths);
    void removeAttachment(const AssistantDocument &document);
    void setError(const std::optional<QString> &error);

    // Nothing when refused (busy, nothing to send, or the open scenario changed under a pending
    // proposal). The caller may drop the task; the panel empties its composer only when one
    // was started.
    std::optional<QCoro::Task<void>> send(const QString &text, const Scenario &scenario,
                                          const AIConfiguration &configuration);
    void cancel();
    void discard();
    // The panel wrote the proposal into the scenario.
    void applied();
    void newConversation();
    // The welcome line of a scenario creation, on an empty conversation with no request running.
    void beginCreation();

    // The open scenario changed since the request of the pending proposal; view state alone
    // (a collapsed panel, a chosen layout) does not count.
    bool isStale(const Scenario &current) const;
    // The pending proposal with the teacher's changes since its request merged in, the
    // proposal winning conflicts; nothing without a proposal.
    std::optional<Scenario> application(const Scenario &current) const;
    // Writes application(current) and confirms it; on a read-only document, or when `write`
    // refuses, nothing is confirmed, the proposal stays and `error` says why.
    bool apply(const Scenario &current, const Write &write);

signals:
    void messagesChanged();
    void proposalChanged();
    void busyChanged(bool busy);
    void progressChanged();
    void errorChanged();
    void attachmentsChanged();
    void readOnlyChanged(bool readOnly);

private:
    struct Request;

    QCoro::Task<void> run(std::shared_ptr<Request> request);
    void record(const QString &text);
    void finish();
    void setBusy(bool busy);
    void setProgress(const AssistantProgress &progress);
    void setProposal(const std::optional<Scenario> &proposal,
                     const std::optional<Scenario> &baseline);
    void appendMessage(ChatEntry entry);
    void setAttachments(QList<AssistantDocument> attachments);
    qsizetype historyCharacters() const;
    QString teacherProfile() const;

    QList<ChatEntry> m_messages;
    std::optional<Scenario> m_proposal;
    std::optional<Scenario> m_baseline;
    bool m_busy = false;
    AssistantProgress m_progress;
    std::optional<QString> m_error;
    QList<AssistantDocument> m_attachments;
    bool m_readOnly = false;

    QUuid m_requestID = QUuid::createUuid();
    // The running request's stop; set exactly while busy.
    std::shared_ptr<CancelToken> m_task;
    QList<AssistantTurn> m_history;
    AICredentials &m_credentials;
    TeacherProfile m_teacherProfile;
    Respond m_respond;
    // Attachments read for an older conversation are dropped.
    quint64 m_attachEpoch = 0;
    std::shared_ptr<CancelToken> m_attachCancel;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace lumetra
