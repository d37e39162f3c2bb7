/*
 * Runs one generation at a time as a coroutine and keeps its outcome for the view. request()
 * clears the old state, records the field's text as the baseline and starts run(), which reads the
 * key, calls the generator and parses the reply. Each reset() draws a new request id, and run()
 * compares its own id with the current one before it writes anything, so a late result cannot
 * overwrite newer state. Listeners learn of each change through changed().
 */
#include "assistant/engine/FieldAssistantModel.h"

#include "ai/clients/AIClient.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"

#include <QNetworkAccessManager>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumetra {

// All that a run needs, copied at the start and shared with the coroutine, so it outlives both the
// caller's arguments and the model.
struct FieldAssistantModel::Request
{
    QUuid id;
    std::shared_ptr<CancelToken> cancel;
    FieldAIRequest request;
    AIConfiguration configuration;
    AIRequestAccount account;
};

FieldAssistantModel::FieldAssistantModel(AICredentials &credentials, Generate generate,
                                         QObject *parent)
    : QObject(parent)
    , m_credentials(credentials)
    , m_generate(std::move(generate))
{
    if (!m_generate) {
        m_network = makeNetworkAccess(this);
        // The default generator holds a guarded pointer, which turns null if the network object is
        // destroyed first.
        QPointer<QNetworkAccessManager> network = m_network;
        m_generate = [network](FieldAIRequest request, AIConfiguration configuration, QString key,
                               CancelToken *cancel) {
            return AIClient::generate(request.system(), request.user(), std::move(configuration),
                                      std::move(key), NetworkSession{network, cancel, 1.0});
        };
    }
}

// The coroutine may still be suspended here; it keeps its own share of the token.
FieldAssistantModel::~FieldAssistantModel()
{
    if (m_task)
        m_task->cancel();
}

void FieldAssistantModel::reset()
{
    // The new id is what makes a run in progress stale, even if its reply arrives after the
    // cancel.
    m_requestID = QUuid::createUuid();
    if (const std::shared_ptr<CancelToken> task = std::exchange(m_task, nullptr))
        task->cancel();
    m_busy = false;
    m_error.reset();
    m_proposal.clear();
    m_baseline.reset();
    emit changed();
}

bool FieldAssistantModel::canApply(const QString &currentText) const
{
    // The comparison is exact: one added space in the field blocks the proposal.
    return !m_busy && m_baseline && currentText == *m_baseline && !m_proposal.trimmed().isEmpty();
}

std::optional<QCoro::Task<void>> FieldAssistantModel::request(const FieldAIRequest &request,
                                                              const AIConfiguration &configuration)
{
    // A refused request returns before reset(), so the proposal on show survives.
    if (m_busy || !request.canGenerate())
        return std::nullopt;
    reset();
    m_baseline = request.original;
    m_busy = true;
    auto running = std::make_shared<Request>();
    // Must follow reset(), which has just drawn the id.
    running->id = m_requestID;
    running->cancel = std::make_shared<CancelToken>();
    m_task = running->cancel;
    running->request = request;
    running->configuration = configuration;
    // Taken now, so a later failure is reported against the account in use at the start, even if
    // the settings change meanwhile.
    running->account = m_credentials.account(configuration);
    emit changed();
    return run(std::move(running));
}

QCoro::Task<void> FieldAssistantModel::run(std::shared_ptr<Request> request)
{
    // The model may be destroyed during an await, so what is needed later is copied or referenced
    // before the first one.
    QPointer<FieldAssistantModel> self(this);
    const Generate generate = m_generate;
    AICredentials &credentials = m_credentials;
    const auto current = [&] {
        // `self` is tested first because m_requestID can be read only while the model exists.
        return self && m_requestID == request->id && !request->cancel->isCancelled();
    };
    try {
        if (!request->configuration.isReady())
            throw ScenarioError::invalid(
                L10n::tr(u"Choisissez un modèle dans les réglages de l’assistant."_s));
        QCoro::Task<QString> reading = credentials.read(request->configuration);
        const QString key = co_await std::move(reading);
        request->cancel->check();
        // The generator gets a raw token pointer; `request` keeps the token alive until the call
        // ends.
        QCoro::Task<QString> call =
            generate(request->request, request->configuration, key, request->cancel.get());
        const QString reply = co_await std::move(call);
        // An unusable reply throws from text() and is handled below like a failed call.
        if (current())
            m_proposal = FieldAIRequest::text(reply);
    } catch (...) {
        // Failures of a cancelled or replaced request are dropped without a message.
        if (current()) {
            credentials.failed(request->account, std::current_exception());
            try {
                throw;
            } catch (const UserError &error) {
                m_error = error.message();
            } catch (const std::exception &error) {
                m_error = QString::fromUtf8(error.what());
            } catch (...) {
            }
        }
    }
    // A replaced run must not end the busy state or release the token of the run that followed it.
    if (self && m_requestID == request->id) {
        m_busy = false;
        m_task.reset();
        emit changed();
    }
}

} // namespace lumetra
