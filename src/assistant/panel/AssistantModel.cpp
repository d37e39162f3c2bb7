/*
 * Carries a chat message to the model and its answer back to the panel. send() checks the message
 * and freezes what it needs into a Request, then the coroutine run() reads the key, awaits the
 * responder and commits the reply. A pending proposal travels with the scenario it was based on,
 * which later serves to detect changes and to merge them. cancel() replaces the request id and
 * attachments carry an epoch, so work that resumes late recognises itself as outdated. After each
 * suspension the coroutines test that the object still exists before touching its members.
 */
#include "assistant/panel/AssistantModel.h"

#include "assistant/engine/AssistantAttachments.h"
#include "assistant/engine/AssistantConversationTurn.h"
#include "assistant/engine/AssistantDocumentReader.h"
#include "assistant/engine/AssistantPlanning.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/ScenarioMerge.h"
#include "platform/CancelToken.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumetra {

// What one turn works on, fixed when it is sent. The coroutine holds it by shared pointer, so it
// outlives the model if that is destroyed during a suspension.
struct AssistantModel::Request
{
    QUuid id;
    std::shared_ptr<CancelToken> cancel;
    AIConfiguration configuration;
    Scenario scenario;
    QList<AssistantTurn> turns;
    Scenario newBaseline;
    QList<AssistantDocument> documents;
    AIRequestAccount account;
};

namespace {

// The text to show for a failure; nothing for a cancellation, which is never shown.
std::optional<QString> describe(const std::exception_ptr &failure)
{
    // Rethrowing lets the handlers sort the failure by type. Cancellation comes first so that it
    // is not shown as an error by a more general handler.
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        return std::nullopt;
    } catch (const UserError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return L10n::tr(u"Le modèle n’a pas renvoyé un échange valide. Réessayez ou choisissez un "
                        "autre modèle."_s);
    }
}

qsizetype characters(const QList<AssistantDocument> &documents)
{
    qsizetype count = 0;
    for (const AssistantDocument &document : documents)
        count += AssistantDocumentReader::characterCount(document.text);
    return count;
}

} // namespace

AssistantModel::AssistantModel(AICredentials &credentials, TeacherProfile profile, Respond respond,
                               QObject *parent)
    : QObject(parent)
    , m_credentials(credentials)
    , m_teacherProfile(std::move(profile))
    , m_respond(std::move(respond))
{
    // The default responder captures `this`, so run() must call it only while the model exists.
    // The network manager is created by the first request and reused by the later ones.
    if (!m_respond)
        m_respond = [this](Scenario scenario, QList<AssistantTurn> history,
                           AIConfiguration configuration, QString key, Progress progress,
                           CancelToken *cancel) {
            if (!m_network)
                m_network = makeNetworkAccess(this);
            return AssistantConversation::reply(
                std::move(scenario), std::move(history), teacherProfile(), std::move(configuration),
                std::move(key), NetworkSession{m_network, cancel, 1.0}, std::move(progress));
        };
}

AssistantModel::~AssistantModel()
{
    // Cancelling does not end the coroutines here. They resume later, find their QPointer null and
    // return; the tokens are shared, so they are still valid then.
    if (m_task)
        m_task->cancel();
    if (m_attachCancel)
        m_attachCancel->cancel();
}

void AssistantModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

void AssistantModel::setError(const std::optional<QString> &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void AssistantModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void AssistantModel::setProgress(const AssistantProgress &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void AssistantModel::setProposal(const std::optional<Scenario> &proposal,
                                 const std::optional<Scenario> &baseline)
{
    // Proposal and baseline change as a pair under one signal, so a slot does not see a new
    // proposal beside an old baseline.
    if (proposal == m_proposal && baseline == m_baseline)
        return;
    m_proposal = proposal;
    m_baseline = baseline;
    emit proposalChanged();
}

void AssistantModel::appendMessage(ChatEntry entry)
{
    m_messages.append(std::move(entry));
    emit messagesChanged();
}

void AssistantModel::setAttachments(QList<AssistantDocument> attachments)
{
    if (attachments == m_attachments)
        return;
    m_attachments = std::move(attachments);
    emit attachmentsChanged();
}

qsizetype AssistantModel::historyCharacters() const
{
    // Documents sent in earlier turns stay in the history, so they keep using up the
    // conversation's character limit.
    qsizetype count = 0;
    for (const AssistantTurn &turn : m_history) {
        if (turn.documents)
            count += characters(*turn.documents);
    }
    return count;
}

QCoro::Task<void> AssistantModel::attach(QStringList paths)
{
    const qsizetype used = characters(m_attachments) + historyCharacters();
    // Overlapping attach() calls share this token, so newConversation() stops them together. The
    // local copy keeps it alive while the reader uses the raw pointer.
    if (!m_attachCancel)
        m_attachCancel = std::make_shared<CancelToken>();
    const std::shared_ptr<CancelToken> cancel = m_attachCancel;
    const quint64 epoch = m_attachEpoch;
    QPointer<AssistantModel> self(this);
    AssistantAttachments::Result result;
    try {
        QCoro::Task<AssistantAttachments::Result> reading =
            AssistantAttachments::attach(paths, m_attachments.size(), used, cancel.get());
        result = co_await std::move(reading);
    } catch (const CancellationError &) {
        co_return;
    }
    // `self` is tested first because m_attachEpoch is itself a member. A changed epoch means the
    // conversation was reset during the reading.
    if (!self || epoch != m_attachEpoch)
        co_return;
    // Another attach may have finished meanwhile: its documents count against the limits too.
    QList<AssistantDocument> attachments = m_attachments;
    // Recounted from the present lists: `used` dates from before the suspension and may be too low
    // by now.
    qsizetype total = characters(attachments) + historyCharacters();
    QStringList errors = result.errors;
    const QString limit = L10n::fmt(u"%lld documents au plus par message."_s,
                                    qint64(AssistantAttachments::maximumDocumentsPerMessage));
    for (AssistantDocument &document : result.attached) {
        if (attachments.size() >= AssistantAttachments::maximumDocumentsPerMessage) {
            if (!errors.contains(limit))
                errors.append(limit);
            // Once the list is full no later document can fit, so the loop ends, with the limit
            // reported once.
            break;
        }
        const qsizetype count = AssistantDocumentReader::characterCount(document.text);
        // Reaching the limit exactly is accepted. With a limit of 100 and a total of 90, a
        // document of 20 is refused, but the loop goes on and a following one of 10 still fits.
        if (total + count > AssistantAttachments::maximumConversationCharacters) {
            errors.append(L10n::fmt(u"« %@ » dépasse la quantité de texte que l’assistant peut "
                                    "lire dans une conversation."_s,
                                    document.name));
            continue;
        }
        total += count;
        attachments.append(std::move(document));
    }
    setAttachments(std::move(attachments));
    setError(errors.isEmpty() ? std::nullopt : std::optional(errors.join(u'\n')));
}

void AssistantModel::removeAttachment(const AssistantDocument &document)
{
    QList<AssistantDocument> attachments = m_attachments;
    // Matched by id, so another document with the same name stays. An unknown id leaves the list
    // equal and emits nothing.
    attachments.removeIf([&](const AssistantDocument &d) { return d.id == document.id; });
    setAttachments(std::move(attachments));
}

bool AssistantModel::isStale(const Scenario &current) const
{
    // Without a baseline there is nothing to compare, so the result is false.
    return m_baseline &&
           ScenarioMerge::withoutViewState(*m_baseline) != ScenarioMerge::withoutViewState(current);
}

std::optional<Scenario> AssistantModel::application(const Scenario &current) const
{
    if (!m_proposal)
        return std::nullopt;
    // This comparison includes view state, unlike isStale(). A scenario where only a panel was
    // collapsed is therefore not stale, yet goes through the merge.
    if (!m_baseline || *m_baseline == current)
        return *m_proposal;
    return ScenarioMerge::merge(*m_baseline, *m_proposal, current, false);
}

bool AssistantModel::apply(const Scenario &current, const Write &write)
{
    const std::optional<Scenario> result = application(current);
    if (!result)
        return false;
    // A viewer's window drops content changes silently: confirming would be a false success.
    const QString refused = L10n::tr(
        u"Ce scénario est en lecture seule : la proposition ne peut pas y être appliquée."_s);
    if (m_readOnly) {
        setError(refused);
        return false;
    }
    // When the merge gives back the current scenario, nothing is written, but the proposal is
    // still confirmed and cleared.
    if (*result != current && !write(*result)) {
        setError(refused);
        return false;
    }
    applied();
    return true;
}

std::optional<QCoro::Task<void>> AssistantModel::send(const QString &text, const Scenario &scenario,
                                                      const AIConfiguration &configuration)
{
    QString content = text.trimmed();
    // The refusals come before any change of state, so a refused message leaves attachments,
    // history and proposal as they were.
    if (m_busy)
        return std::nullopt;
    if (content.isEmpty() && m_attachments.isEmpty())
        return std::nullopt;
    // A viewer's shared scenario is not sent to an outside provider, and nothing it answers could
    // be applied.
    if (m_readOnly) {
        setError(L10n::tr(u"Ce scénario est en lecture seule : il ne peut pas être confié à "
                          u"l’assistant."_s));
        return std::nullopt;
    }
    if (isStale(scenario)) {
        setError(L10n::tr(u"Le scénario a changé. Écartez la proposition pour repartir de sa "
                          "version actuelle."_s));
        return std::nullopt;
    }
    if (content.isEmpty())
        content = L10n::tr(u"Voici mes documents."_s);

    auto request = std::make_shared<Request>();
    // The documents move from the waiting list into the request; run() puts them back if the
    // request fails.
    request->documents = m_attachments;
    setAttachments({});
    request->configuration = configuration;
    // A follow-up builds on the pending proposal but keeps the first baseline. If S led to P1, the
    // next request sends P1 with baseline S, so the teacher's edits since S can still be merged
    // into P2.
    request->scenario = m_proposal ? *m_proposal : scenario;
    request->newBaseline = m_baseline ? *m_baseline : scenario;
    request->turns = m_history;
    // The turn is added to the request's copy only. m_history takes it over on success, so a
    // failed question stays visible in the chat without entering what the model sees next.
    request->turns.append(AssistantTurn{
        AssistantTurn::Role::user, content,
        request->documents.isEmpty() ? std::nullopt : std::optional(request->documents)});
    QStringList names;
    for (const AssistantDocument &document : std::as_const(request->documents))
        names.append(document.name);
    appendMessage(
        ChatEntry{QUuid::createUuid(), QString::fromUtf16(ChatEntry::teacher), content, names});

    setError(std::nullopt);
    // The new id must be in place before run() starts, since progress and results are accepted
    // only while it matches.
    m_requestID = QUuid::createUuid();
    request->id = m_requestID;
    request->cancel = std::make_shared<CancelToken>();
    m_task = request->cancel;
    setBusy(true);
    setProgress({});
    request->account = m_credentials.account(configuration);
    // A QCoro task starts at once, so a failure before the first suspension, such as an incomplete
    // configuration, is already handled when send() returns.
    return run(std::move(request));
}

QCoro::Task<void> AssistantModel::run(std::shared_ptr<Request> request)
{
    QPointer<AssistantModel> self(this);
    AICredentials &credentials = m_credentials;
    // Copied: the request keeps the turn it started with.
    const Respond respond = m_respond;
    const QUuid id = request->id;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that it takes the common failure path: busy is cleared, the
        // documents return and the message is shown.
        if (!request->configuration.isReady())
            throw ScenarioError::invalid(
                L10n::tr(u"Choisissez un modèle dans les réglages de l’assistant."_s));
        QCoro::Task<QString> reading = credentials.read(request->configuration);
        const QString key = co_await std::move(reading);
        if (!self)
            co_return;
        request->cancel->check();
        // The callback may outlive both the model and the request, hence the weak pointer and the
        // id: late progress is dropped.
        Progress progress = [self, id](const AssistantProgress &value) {
            if (self && self->m_requestID == id)
                self->setProgress(value);
        };
        QCoro::Task<AssistantReply> turn =
            respond(request->scenario, request->turns, request->configuration, key,
                    std::move(progress), request->cancel.get());
        const AssistantReply reply = co_await std::move(turn);
        // No finish() here: cancel() has already reset busy and progress, and a newer request may
        // now own them.
        if (!self || request->cancel->isCancelled() || m_requestID != id)
            co_return;
        // A reply without a proposal, such as a plain answer, leaves the pending one in place.
        if (reply.proposal)
            setProposal(reply.proposal, request->newBaseline);
        m_history = request->turns;
        m_history.append(
            AssistantTurn{AssistantTurn::Role::assistant, reply.message, std::nullopt});
        appendMessage(ChatEntry{
            QUuid::createUuid(), QString::fromUtf16(ChatEntry::assistant), reply.message, {}});
        finish();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated request must not report its failure or clear the busy state of its successor.
    if (!self || m_requestID != id)
        co_return;
    credentials.failed(request->account, failure);
    finish();
    // Restored only into an empty list, so documents attached during the request are not
    // overwritten.
    if (m_attachments.isEmpty())
        setAttachments(request->documents);
    if (!request->cancel->isCancelled()) {
        if (std::optional<QString> message = describe(failure))
            setError(message);
    }
}

void AssistantModel::finish()
{
    m_task.reset();
    setBusy(false);
    setProgress({});
}

void AssistantModel::cancel()
{
    // The id changes before the token fires, so whatever the cancellation wakes up already counts
    // as outdated.
    m_requestID = QUuid::createUuid();
    if (const std::shared_ptr<CancelToken> task = std::exchange(m_task, nullptr))
        task->cancel();
    setBusy(false);
    setProgress({});
    if (!m_proposal)
        setProposal(std::nullopt, std::nullopt);
}

void AssistantModel::record(const QString &text)
{
    // Written to the history as well as the chat, so the model learns in the next turn what became
    // of its proposal.
    m_history.append(AssistantTurn{AssistantTurn::Role::assistant, text, std::nullopt});
    appendMessage(
        ChatEntry{QUuid::createUuid(), QString::fromUtf16(ChatEntry::assistant), text, {}});
}

void AssistantModel::discard()
{
    // Cancelled first, otherwise a running request could bring a proposal back after this one is
    // cleared.
    cancel();
    setProposal(std::nullopt, std::nullopt);
    setError(std::nullopt);
    record(L10n::tr(u"Proposition écartée. Le scénario ouvert est conservé."_s));
}

void AssistantModel::applied()
{
    cancel();
    setProposal(std::nullopt, std::nullopt);
    setError(std::nullopt);
    record(L10n::tr(u"Proposition appliquée. Vous pouvez annuler avec Ctrl+Z."_s));
}

QString AssistantModel::teacherProfile() const
{
    return m_teacherProfile ? m_teacherProfile() : QString();
}

void AssistantModel::beginCreation()
{
    // Calling this again does nothing, since the welcome line itself makes the conversation
    // non-empty.
    if (!m_messages.isEmpty() || m_busy)
        return;
    record(AssistantPlanning::welcome(teacherProfile()));
}

void AssistantModel::newConversation()
{
    cancel();
    // The epoch also rejects a reading that completes despite the cancellation. Taking the token
    // out of the member makes the next attach() create a fresh one instead of reusing a cancelled
    // one.
    ++m_attachEpoch;
    if (const std::shared_ptr<CancelToken> reading = std::exchange(m_attachCancel, nullptr))
        reading->cancel();
    setProposal(std::nullopt, std::nullopt);
    setError(std::nullopt);
    m_history.clear();
    if (!m_messages.isEmpty()) {
        m_messages.clear();
        emit messagesChanged();
    }
    setAttachments({});
}

} // namespace lumetra
