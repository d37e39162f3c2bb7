/*
 * Runs one connection attempt at a time as a coroutine and turns its outcome into a key, a message
 * and a busy flag for the screen. Each attempt carries the request ID valid at its start, and
 * cancel() replaces that ID, so a late answer can be recognised and dropped. prepare() loads the
 * saved key and may start a discovery by itself, while connect() either discovers models or checks
 * the typed one. The key reaches the keyring only after the service has answered.
 */
#include "ai/accounts/AISetupModel.h"

#include "ai/accounts/AIFailureMessage.h"
#include "ai/clients/AIClient.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumetra {

// Shared by the model and the coroutine, so the token a request points to stays alive even if the
// model is destroyed first.
struct AISetupModel::Attempt
{
    CancelToken cancel;
};

AISetupModel::AISetupModel(ReadKey readKey, SaveKey saveKey, Discover discover, Check check,
                           QObject *parent)
    : QObject(parent)
    , m_readKey(readKey ? std::move(readKey) : ReadKey(&CredentialStore::read))
    , m_saveKey(saveKey ? std::move(saveKey) : SaveKey(&CredentialStore::save))
    , m_discover(discover ? std::move(discover) : Discover(&AIClient::models))
    , m_check(check ? std::move(check) : Check(&AIClient::checkConnection))
    , m_network(makeNetworkAccess(this))
{
}

AISetupModel::~AISetupModel()
{
    if (m_task)
        m_task->cancel.cancel();
}

void AISetupModel::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    cancel();
    m_message.reset();
    emit changed();
}

void AISetupModel::cancel()
{
    // The ID changes and m_task is emptied before the token fires, so an attempt that resumes at
    // once already finds itself outdated. The message is left for the caller to reset.
    m_requestID = QUuid::createUuid();
    if (std::shared_ptr<Attempt> running = std::exchange(m_task, nullptr))
        running->cancel.cancel();
    if (m_busy) {
        m_busy = false;
        emit changed();
    }
}

void AISetupModel::prepare(AISettingsStore &settings, bool detectLocal)
{
    cancel();
    m_message.reset();
    m_failure = false;
    setKey(QString());
    emit changed();
    const AIConfiguration configuration = settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    if (provider.isAccountConnection())
        return;
    QUrl base;
    try {
        base = configuration.baseURL();
    } catch (const UserError &) {
        // The screen shows the address problem itself.
        return;
    }
    // Ollama uses no saved key, so the keyring is neither read here nor written after an attempt.
    if (provider != AIProvider::ollama) {
        try {
            setKey(m_readKey(AISettingsStore::connectionKey(configuration)));
        } catch (...) {
            m_message = failureMessage(std::current_exception());
            m_failure = true;
            emit changed();
            return;
        }
    }
    // Detection without a click is limited to a server on this computer; merely opening the screen
    // sends nothing to another host.
    if (detectLocal && provider.isLocal() && isThisComputerHost(base.host()))
        connect(settings, false);
}

bool AISetupModel::connect(AISettingsStore &settings, bool manually)
{
    cancel();
    m_message.reset();
    m_failure = false;
    emit changed();
    const AIConfiguration configuration = settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    if (provider.isAccountConnection())
        return false;
    const QString key = m_key.trimmed();
    if (provider.requiresKey() && key.isEmpty()) {
        m_message = L10n::tr(u"Collez votre clé API pour connecter ce service."_s);
        m_failure = true;
        emit changed();
        return false;
    }
    // The coroutine starts running inside the call below, so the busy flag and m_task must be set
    // first. Set afterwards, they would overwrite the end state of an attempt that finished
    // without suspending.
    m_busy = true;
    emit changed();
    auto state = std::make_shared<Attempt>();
    m_task = state;
    // Not kept: the frame holds the attempt until it ends.
    [[maybe_unused]] QCoro::Task<void> running =
        attempt(std::move(state), configuration, key, manually, &settings, m_requestID);
    return true;
}

// The arguments are copies because the frame outlives the caller's variables. The settings are
// only pointed to and must live as long as the model does.
QCoro::Task<void> AISetupModel::attempt(std::shared_ptr<Attempt> state,
                                        AIConfiguration configuration, QString key, bool manually,
                                        AISettingsStore *settings, QUuid id)
{
    const AIProvider provider = configuration.resolvedProvider();
    // The screen that owns the model may close while a request is under way.
    const QPointer<AISetupModel> self(this);
    std::exception_ptr failure;
    try {
        // Named, not a temporary: g++ 12 destroys temporaries of a co_await expression twice.
        const NetworkSession session{m_network, &state->cancel, 1.0};
        QList<AIModel> models;
        if (manually)
            co_await m_check(configuration, key, session);
        else
            models = co_await m_discover(configuration, key, session);
        // Once the model is gone no member may be read, not even the request ID.
        if (!self)
            co_return;
        state->cancel.check();
        const AIConfiguration now = settings->configuration();
        // A manual check vouches for one model only: if "a" was checked and "b" is chosen by now,
        // the result is dropped. A discovery does not depend on the model, so a change of model
        // leaves it valid.
        const bool stale =
            id != m_requestID ||
            AISettingsStore::connectionKey(configuration) != AISettingsStore::connectionKey(now) ||
            (manually && configuration.model != now.model);
        if (!stale) {
            // Saved before the models are accepted, so a keyring failure is reported and the list
            // stays as it was. An empty key, possible where none is required, deletes the saved
            // one.
            if (provider != AIProvider::ollama)
                m_saveKey(key, AISettingsStore::connectionKey(configuration));
            if (manually) {
                m_message = L10n::tr(u"Connexion vérifiée. Votre modèle est prêt."_s);
            } else {
                settings->acceptModels(models, configuration);
                // Read again, because acceptModels() may just have selected the only model.
                const bool chosen = !settings->configuration().model.isEmpty();
                if (!models.isEmpty())
                    m_message = chosen
                                    ? L10n::tr(u"Service connecté. Votre modèle est sélectionné."_s)
                                    : L10n::tr(u"Service connecté. Choisissez votre modèle."_s);
                else if (provider.isLocal())
                    m_message = L10n::fmt(u"Aucun modèle disponible. Téléchargez et chargez un "
                                          u"modèle dans %@, puis actualisez."_s,
                                          provider.label());
                else
                    m_message = L10n::tr(u"Aucun modèle de conversation disponible. Vérifiez les "
                                         u"accès de votre compte ou saisissez un modèle dans les "
                                         u"options avancées."_s);
            }
        }
    } catch (const CancellationError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && id == m_requestID && !state->cancel.isCancelled()) {
        m_failure = true;
        m_message = failureMessage(failure);
    }
    // An outdated attempt must not clear the state of its successor: if B has replaced A, A ends
    // with the old ID and B stays busy.
    if (id == m_requestID) {
        m_busy = false;
        m_task.reset();
    }
    emit changed();
}

void AISetupModel::removeKey(AISettingsStore &settings)
{
    cancel();
    try {
        m_saveKey(QString(), AISettingsStore::connectionKey(settings.configuration()));
    } catch (...) {
        m_message = failureMessage(std::current_exception());
        m_failure = true;
        emit changed();
        return;
    }
    // Reached only after the keyring deletion succeeded, so a failure leaves the typed key in
    // place. It comes before the message, which setKey() would clear.
    setKey(QString());
    m_message = L10n::tr(u"Clé supprimée du trousseau du système."_s);
    m_failure = false;
    emit changed();
}

} // namespace lumetra
