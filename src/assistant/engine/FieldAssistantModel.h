#pragma once

#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AICredentials.h"
#include "assistant/engine/FieldAIRequest.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lumetra {

class CancelToken;

// One field's assistant sheet: one request at a time, stale results dropped by request id, and
// the rule that a proposal may replace the field only while the field still holds the text the
// model saw. Main-thread object.
class FieldAssistantModel : public QObject
{
    Q_OBJECT
public:
    // The raw model reply. `cancel` fires when the request is reset: the model request and any
    // child process stop at once.
    using Generate = std::function<QCoro::Task<QString>(
        FieldAIRequest request, AIConfiguration configuration, QString key, CancelToken *cancel)>;

    // Each request reads its key from `credentials` and hands its failure back to them; an
    // absent `generate` is the provider client.
    explicit FieldAssistantModel(AICredentials &credentials, Generate generate = {},
                                 QObject *parent = nullptr);
    ~FieldAssistantModel() override;

    const QString &proposal() const { return m_proposal; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    // The field's text when the current proposal was asked for.
    const std::optional<QString> &baseline() const { return m_baseline; }

    // Nothing when refused (busy, or nothing to work on).
    std::optional<QCoro::Task<void>> request(const FieldAIRequest &request,
                                             const AIConfiguration &configuration);
    // Stops the running request, whose late result is dropped, and forgets the proposal.
    void reset();
    bool canApply(const QString &currentText) const;

signals:
    void changed();

private:
    struct Request;

    QCoro::Task<void> run(std::shared_ptr<Request> request);

    QString m_proposal;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_baseline;
    AICredentials &m_credentials;
    Generate m_generate;
    std::shared_ptr<CancelToken> m_task;
    QUuid m_requestID = QUuid::createUuid();
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace lumetra
