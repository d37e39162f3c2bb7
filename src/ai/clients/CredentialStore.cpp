/*
 * Reads, writes and removes secrets through a replaceable SecretStore, turning its status codes
 * into user-facing errors. The backend is chosen on first use and shared by every call, with the
 * service name held constant so the account name alone selects an item.
 */
#include "ai/clients/CredentialStore.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/SecretStore.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace lumetra::CredentialStore {

namespace {

SecretStore *g_store = nullptr;

QString service() { return QString::fromUtf16(kService); }

} // namespace

SecretStore &secretStore()
{
    if (!g_store) {
        // Built only if no store was set beforehand. Setting a null store later makes the next
        // call return to this same object.
        static KeychainSecretStore keychain;
        g_store = &keychain;
    }
    return *g_store;
}

void setSecretStore(SecretStore *store) { g_store = store; }

QString read(const QString &account)
{
    QByteArray data;
    const int status = secretStore().read(service(), account, data);
    if (status == SecretStore::kSecretNotFound)
        return {};
    if (status == SecretStore::kSuccess) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(data);
        // Bytes that are not valid UTF-8 fall through to the throw and are not returned as damaged
        // text.
        if (!decoder.hasError())
            return text;
    }
    throw ScenarioError::invalid(
        L10n::fmt(u"Lecture du trousseau du système impossible (%lld)."_s, qint64(status)));
}

void save(const QString &text, const QString &account)
{
    if (text.isEmpty()) {
        const int status = secretStore().remove(service(), account);
        // Removing an item that does not exist counts as done, so clearing a key twice succeeds.
        if (status != SecretStore::kSuccess && status != SecretStore::kSecretNotFound)
            throw ScenarioError::invalid(
                L10n::fmt(u"Suppression de la clé impossible (%lld)."_s, qint64(status)));
        return;
    }
    const int status = secretStore().write(service(), account, text.toUtf8());
    if (status != SecretStore::kSuccess)
        throw ScenarioError::invalid(L10n::fmt(
            u"Enregistrement dans le trousseau du système impossible (%lld)."_s, qint64(status)));
}

} // namespace lumetra::CredentialStore
