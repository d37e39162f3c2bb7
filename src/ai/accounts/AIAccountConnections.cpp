/*
 * Runs connecting, refreshing, account selection and disconnecting as coroutines, one at a time.
 * The public calls wrap their work in a step for perform(), which cancels the operation under way,
 * takes a new request ID and starts run(). run() waits until the cancelled operation has really
 * ended, awaits the step, and turns an exception into a message with the failure flag. Steps reach
 * the settings through a plain pointer, so the settings store has to outlive the operations
 * started with it. Observers read the outcome from the published fields when changed() is emitted.
 */
#include "ai/accounts/AIAccountConnections.h"

#include "ai/accounts/AIFailureMessage.h"
#include "ai/accounts/ChatGPTAPI.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/clients/SubscriptionCLIClient.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"

#include <coroutine>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

// State of one run(), held by m_task or m_finishing and by the coroutine frames, while services
// watch its token through a QPointer. The waiters are coroutines suspended until done becomes
// true, at the very end of run().
struct AIAccountConnections::Operation
{
    CancelToken cancel;
    bool done = false;
    QList<std::coroutine_handle<>> waiters;
};

namespace {

bool isAgent(AIProvider provider) { return provider.usesACP(); }

} // namespace

AIAccountServices AIAccountServices::standard()
{
    AIAccountServices services;
    services.claudeAccount = [](QPointer<CancelToken> token) {
        return ClaudeCodeClient::account(std::move(token));
    };
    services.claudeSignIn = [](QPointer<CancelToken> token) {
        return ClaudeCodeClient::signIn(std::move(token));
    };
    services.subscriptionModels = [](AIProvider provider, bool signIn,
                                     QPointer<CancelToken> token) {
        return SubscriptionCLIClient::models(provider, signIn, std::move(token));
    };
    services.chatGPTModels = [](QString token, NetworkSession session) {
        return ChatGPTAPI::models(std::move(token), std::move(session));
    };
    return services;
}

AIAccountConnections::AIAccountConnections(ChatGPTAuth &chatgpt, AIAccountServices services,
                                           QObject *parent)
    : QObject(parent)
    , m_chatgpt(chatgpt)
    , m_services(std::move(services))
    , m_network(makeNetworkAccess(this))
{
}

AIAccountConnections::~AIAccountConnections()
{
    if (m_task)
        m_task->cancel.cancel();
}

QList<AIModel> AIAccountConnections::claudeModels()
{
    return {AIModel{u"sonnet"_s, std::nullopt, u"Sonnet"_s},
            AIModel{u"opus"_s, std::nullopt, u"Opus"_s},
            AIModel{u"haiku"_s, std::nullopt, u"Haiku"_s}};
}

// Meant for agents only: everything except antigravity gets the second name, ChatGPT and Claude
// included.
QString AIAccountConnections::agentName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"Antigravity CLI"_s : u"Grok Build"_s;
}

// Leaves m_failure alone. perform() has already cleared it, so a text set by a step reads as an
// ordinary notice; run() writes failures itself, together with the flag.
void AIAccountConnections::setMessage(const QString &text)
{
    m_message = text;
    emit changed();
}

void AIAccountConnections::setClaudeAccount(const std::optional<ClaudeCodeAccount> &account)
{
    m_claudeAccount = account;
    emit changed();
}

// Emits changed() only when the membership really changes, so removing an agent that is not in the
// set stays silent.
void AIAccountConnections::setConnected(AIProvider provider, bool connected)
{
    if (connected == m_connectedSubscriptions.contains(provider))
        return;
    if (connected)
        m_connectedSubscriptions.insert(provider);
    else
        m_connectedSubscriptions.remove(provider);
    emit changed();
}

void AIAccountConnections::cancel()
{
    // A new ID makes the running operation obsolete at once, before it has ended: run() then drops
    // its failure and leaves the busy flag and m_task to the successor.
    m_requestID = QUuid::createUuid();
    if (m_task) {
        m_task->cancel.cancel();
        // Kept so that the next perform() can wait for it. With no running task an earlier entry
        // stays in place, so prepare() calling cancel() and then perform() calling it again loses
        // nothing.
        m_finishing = m_task;
    }
    m_task.reset();
    if (m_busy) {
        m_busy = false;
        emit changed();
    }
}

void AIAccountConnections::perform(AISettingsStore &settings, Step step)
{
    cancel();
    m_failure = false;
    m_message.reset();
    m_busy = true;
    // Lets prepare() recognise a request for the connection already being worked on.
    m_operationAccount = AISettingsStore::connectionKey(settings.configuration());
    emit changed();
    const QUuid id = m_requestID;
    std::shared_ptr<Operation> previous = m_finishing;
    auto operation = std::make_shared<Operation>();
    // Stored before run() is called, because a QCoro task starts at once: a step that ends without
    // suspending resets m_task within that call, and assigning it afterwards would leave a
    // finished operation there.
    m_task = operation;
    // Not kept: the frame holds the operation until it ends.
    [[maybe_unused]] QCoro::Task<void> running =
        run(std::move(operation), std::move(previous), id, std::move(step));
}

// Takes everything by value, since the frame outlives perform(); the step and what it captured
// stay alive until its task has ended.
QCoro::Task<void> AIAccountConnections::run(std::shared_ptr<Operation> operation,
                                            std::shared_ptr<Operation> previous, QUuid id,
                                            Step step)
{
    // Suspends the caller until the given operation is done, or not at all if it already is. It
    // holds a bare pointer, so previous may be released only after the co_await.
    struct Join
    {
        Operation *operation;
        bool await_ready() const noexcept { return operation->done; }
        void await_suspend(std::coroutine_handle<> handle) { operation->waiters.append(handle); }
        void await_resume() const noexcept {}
    };
    std::exception_ptr failure;
    try {
        // A cancelled operation (a child process being stopped) is over before the next begins.
        if (previous)
            co_await Join{previous.get()};
        previous.reset();
        // This operation may have been cancelled while it waited. If A is ending, B waits for A
        // and C is started, then C waits for B; once A is done, B stops here without running its
        // step, and C goes on.
        operation->cancel.check();
        co_await step(operation);
    } catch (const CancellationError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    // An operation that was replaced may fail just because it was stopped, so its error must not
    // cover the state of the one that followed.
    if (failure && id == m_requestID && !operation->cancel.isCancelled()) {
        try {
            m_chatgpt.handleAPIError(failure, std::nullopt);
        } catch (...) {
            // The message below matters more than a failed clearing of the tokens.
        }
        m_failure = true;
        m_message = failureMessage(failure);
        emit changed();
    }
    // The ID is compared again because a slot on changed() may have started another operation
    // above, whose m_task and busy flag must survive.
    if (id == m_requestID) {
        m_busy = false;
        m_task.reset();
        emit changed();
    }
    // Another operation may have been cancelled and stored here since. If B replaced A, the end of
    // A must leave B for the next one to wait on.
    if (m_finishing == operation)
        m_finishing.reset();
    // Set before the waiters are resumed: resume() continues the next operation inside this loop,
    // and whoever joins from now on must not suspend, as nobody would wake it. The list is moved
    // out first, so the loop walks a copy of its own.
    operation->done = true;
    const QList<std::coroutine_handle<>> waiters = std::exchange(operation->waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

void AIAccountConnections::prepare(AISettingsStore &settings)
{
    // A repeated call for the same connection lets the operation go on; otherwise a refresh would
    // cut off a sign-in under way.
    if (m_busy && m_operationAccount == AISettingsStore::connectionKey(settings.configuration()))
        return;
    // The old state is cleared even when nothing gets loaded below, so that a message about the
    // previous provider does not stay beside the new one.
    cancel();
    m_message.reset();
    m_failure = false;
    emit changed();
    const AIProvider provider = settings.configuration().resolvedProvider();
    if (!provider.isAccountConnection())
        return;
    bool usable = false;
    if (provider == AIProvider::claude)
        usable = settings.claudeEnabled();
    else if (provider == AIProvider::chatgpt)
        usable = m_chatgpt.activeAccount() && m_chatgpt.activeAccount()->canUsePlan;
    else
        usable = settings.subscriptionServices().contains(provider);
    if (!usable)
        return;
    // The lambda is no coroutine itself: it passes its captures on as arguments, which the frame
    // of the member coroutine then holds.
    perform(settings, [this, s = &settings](std::shared_ptr<Operation> operation) {
        return loadModels(s, std::move(operation));
    });
}

void AIAccountConnections::connect(AISettingsStore &settings, bool newChatGPTAccount)
{
    perform(settings, [this, s = &settings, newChatGPTAccount](std::shared_ptr<Operation> op) {
        return connectStep(s, newChatGPTAccount, std::move(op));
    });
}

void AIAccountConnections::selectChatGPTAccount(const QString &clientID, AISettingsStore &settings)
{
    perform(settings, [this, s = &settings, clientID](std::shared_ptr<Operation> op) {
        return selectStep(s, clientID, std::move(op));
    });
}

void AIAccountConnections::disconnect(AISettingsStore &settings)
{
    // Taken now and not in the step, which may start only after a cancelled operation has ended.
    // The provider disconnected is the one configured at the time of the call.
    const AIConfiguration copy = settings.configuration();
    perform(settings, [this, s = &settings, copy](std::shared_ptr<Operation> op) {
        return disconnectStep(s, copy, std::move(op));
    });
}

// Keeps the current model if the list has it, otherwise takes the first: with "b" selected, the
// list a, b changes nothing, while a, c selects "a". An empty list clears the selection.
void AIAccountConnections::chooseModel(AISettingsStore &settings, const QList<AIModel> &models)
{
    if (models.isEmpty()) {
        settings.selectModel(QString());
        return;
    }
    const QString current = settings.configuration().model;
    if (std::none_of(models.begin(), models.end(),
                     [&](const AIModel &m) { return m.id == current; }))
        settings.selectModel(models.first().id);
}

QCoro::Task<void> AIAccountConnections::loadModels(AISettingsStore *settings,
                                                   std::shared_ptr<Operation> operation)
{
    // Read before the awaits, so that acceptModels() is told which configuration the models were
    // requested for, even if the settings change meanwhile.
    const AIConfiguration configuration = settings->configuration();
    const AIProvider provider = configuration.resolvedProvider();
    if (isAgent(provider)) {
        co_await loadSubscriptionModels(settings, false, operation);
    } else if (provider == AIProvider::chatgpt) {
        const QString token = co_await m_chatgpt.bearerToken();
        // Named, not a temporary: g++ 12 destroys temporaries of a co_await expression twice.
        const NetworkSession session{m_network, &operation->cancel, 1.0};
        const QList<AIModel> models = co_await m_services.chatGPTModels(token, session);
        // The last point where a cancellation leaves the settings untouched; from here on they are
        // written without another await.
        operation->cancel.check();
        settings->acceptModels(models, configuration);
        chooseModel(*settings, models);
        setMessage(models.isEmpty()
                       ? L10n::tr(u"Aucun modèle disponible pour ce compte ChatGPT."_s)
                       : L10n::tr(u"ChatGPT est prêt. Votre abonnement est utilisé."_s));
    } else if (provider == AIProvider::claude) {
        const QPointer<CancelToken> cancel = &operation->cancel;
        const std::optional<ClaudeCodeAccount> account = co_await m_services.claudeAccount(cancel);
        if (!account) {
            setClaudeAccount(std::nullopt);
            // Caught in run(), which publishes the text and sets the failure flag.
            throw ScenarioError::invalid(L10n::tr(u"Reconnectez votre compte dans Claude Code."_s));
        }
        operation->cancel.check();
        setClaudeAccount(account);
        settings->acceptModels(claudeModels(), configuration);
        // Read afresh, as acceptModels() has just run. Only an empty choice gets the default.
        if (settings->configuration().model.isEmpty())
            settings->selectModel(u"sonnet"_s);
        setMessage(L10n::tr(u"Claude est prêt avec votre compte Claude Code."_s));
    }
}

QCoro::Task<void> AIAccountConnections::loadSubscriptionModels(AISettingsStore *settings,
                                                               bool signIn,
                                                               std::shared_ptr<Operation> operation)
{
    const AIConfiguration copy = settings->configuration();
    const AIProvider provider = copy.resolvedProvider();
    // Withdrawn first and given back only after the models are in, so a failure, a cancellation or
    // the early return below leaves the agent unconnected.
    setConnected(provider, false);
    const QPointer<CancelToken> cancel = &operation->cancel;
    const QList<AIModel> models = co_await m_services.subscriptionModels(provider, signIn, cancel);
    operation->cancel.check();
    // The teacher changed provider or address meanwhile.
    if (AISettingsStore::connectionKey(copy) !=
        AISettingsStore::connectionKey(settings->configuration()))
        co_return;
    settings->enableSubscription(provider, true);
    settings->acceptModels(models, copy);
    chooseModel(*settings, models);
    setConnected(provider, true);
    setMessage(
        L10n::fmt(u"Compte connecté via %@. Les modèles et quotas dépendent de votre abonnement."_s,
                  agentName(provider)));
}

QCoro::Task<void> AIAccountConnections::connectStep(AISettingsStore *settings,
                                                    bool newChatGPTAccount,
                                                    std::shared_ptr<Operation> operation)
{
    const AIProvider provider = settings->configuration().resolvedProvider();
    if (provider == AIProvider::chatgpt) {
        const std::optional<ChatGPTAccountInfo> active = m_chatgpt.activeAccount();
        // An active account that can use its plan skips the sign-in and only has its models
        // reloaded.
        if (newChatGPTAccount || !active || !active->canUsePlan) {
            // True only for an account that is connected but may not use its plan. Asking for a
            // new account gives signIn(false, false), no active account signIn(true, false), and
            // this case signIn(true, true).
            const bool reconsent = !newChatGPTAccount && active && active->connected;
            // Annuler must end the browser wait at once, not at the sign-in's deadline.
            const QPointer<CancelToken> cancel = &operation->cancel;
            co_await m_chatgpt.signIn(!newChatGPTAccount, reconsent, cancel);
            operation->cancel.check();
            settings->resetModels();
        }
        // Read again, because the sign-in may have changed the active account or its rights.
        const std::optional<ChatGPTAccountInfo> now = m_chatgpt.activeAccount();
        if (now && now->canUsePlan)
            co_await loadModels(settings, operation);
        else
            setMessage(L10n::tr(u"Compte connecté. Autorisez l’utilisation de votre abonnement "
                                u"pour activer l’assistant."_s));
    } else if (provider == AIProvider::claude) {
        // Already enabled and known in this run: loadModels() checks the account itself, so the
        // separate check and the sign-in are skipped.
        if (settings->claudeEnabled() && m_claudeAccount) {
            co_await loadModels(settings, operation);
            co_return;
        }
        const QPointer<CancelToken> cancel = &operation->cancel;
        std::optional<ClaudeCodeAccount> account;
        try {
            account = co_await m_services.claudeAccount(cancel);
        } catch (...) {
            // An API-key sign-in or a failing check: the sign-in below decides.
        }
        // The catch above swallows a CancellationError too, so this check is what keeps a
        // cancelled connection from going on to the sign-in.
        operation->cancel.check();
        if (!account)
            account = co_await m_services.claudeSignIn(cancel);
        setClaudeAccount(account);
        operation->cancel.check();
        // Enabled before the models load, so if loading fails Claude stays enabled and prepare()
        // can try again.
        settings->enableClaude(true);
        co_await loadModels(settings, operation);
    } else if (isAgent(provider)) {
        // Signs in unless the agent's models have loaded in this run. The flag is worked out
        // before the call, which itself begins by withdrawing the connection; after a failed load
        // the next attempt therefore signs in.
        co_await loadSubscriptionModels(settings, !m_connectedSubscriptions.contains(provider),
                                        operation);
    }
}

QCoro::Task<void> AIAccountConnections::selectStep(AISettingsStore *settings, QString clientID,
                                                   std::shared_ptr<Operation> operation)
{
    // Done inside the step, so the active account does not change until the previous operation has
    // ended. Without the right to use the plan, the step ends here with no models and no message.
    m_chatgpt.selectAccount(clientID);
    settings->resetModels();
    const std::optional<ChatGPTAccountInfo> active = m_chatgpt.activeAccount();
    if (active && active->canUsePlan)
        co_await loadModels(settings, operation);
}

QCoro::Task<void> AIAccountConnections::disconnectStep(AISettingsStore *settings,
                                                       AIConfiguration copy,
                                                       std::shared_ptr<Operation> operation)
{
    const AIProvider provider = copy.resolvedProvider();
    if (provider == AIProvider::chatgpt) {
        const std::optional<QString> notice = co_await m_chatgpt.signOut();
        // A superseded sign-out must not replace the message of the operation that followed.
        operation->cancel.check();
        setMessage(notice ? *notice : L10n::tr(u"Compte ChatGPT déconnecté."_s));
        // If the teacher has moved to another connection during the sign-out, the models now in
        // the settings are not those of this account and stay.
        if (AISettingsStore::connectionKey(copy) ==
            AISettingsStore::connectionKey(settings->configuration()))
            settings->resetModels();
    } else if (provider == AIProvider::claude) {
        settings->enableClaude(false);
        // Forgetting the account makes the next connect() check Claude Code again instead of
        // taking the short path.
        setClaudeAccount(std::nullopt);
        setMessage(L10n::tr(u"Compte retiré de l’application. Votre connexion dans Claude Code "
                            u"est conservée."_s));
    } else if (isAgent(provider)) {
        settings->enableSubscription(provider, false);
        setConnected(provider, false);
        setMessage(
            L10n::fmt(u"Compte retiré de l’application. Votre connexion dans %@ est conservée."_s,
                      agentName(provider)));
    }
}

} // namespace lumetra
