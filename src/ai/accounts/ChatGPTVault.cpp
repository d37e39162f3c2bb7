/*
 * Holds the ChatGPT registrations in memory and converts them to and from the JSON text kept in
 * the credential store. load() reads and decodes that text, while store() and clearTokens() change
 * only the copy in memory, so a change lasts only once save() has run. Decoding is all or nothing:
 * one malformed registration throws and no partial vault is returned.
 */
#include "ai/accounts/ChatGPTVault.h"

#include "ai/accounts/JSONFields.h"
#include "ai/clients/CredentialStore.h"
#include "model/JSONValue.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Dates are stored as seconds since 2001-01-01 00:00 UTC.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Returns the error instead of throwing it, so it can be thrown here and also passed to JSONFields
// as the failure function.
ScenarioError unreadable()
{
    return ScenarioError::invalid(
        L10n::tr(u"Les connexions ChatGPT enregistrées sont illisibles."_s));
}

// The result points into the given value, which must outlive it.
const JSONObject &requireObject(const JSONValue &value)
{
    if (!value.object())
        throw unreadable();
    return *value.object();
}

// An unset value leaves its key out instead of writing null; optionalString() reads a missing key
// back as unset, so a round trip keeps the difference from an empty string.
void insertOptional(JSONObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

ChatGPTCredential decodeCredential(const JSONValue &value)
{
    const JSONObject &object = requireObject(value);
    ChatGPTCredential credential;
    credential.clientID = JSONFields::requiredString(object, u"clientID"_s, unreadable);
    credential.subject = JSONFields::requiredString(object, u"subject"_s, unreadable);
    credential.email = JSONFields::optionalString(object, u"email"_s, unreadable);
    credential.accessToken = JSONFields::optionalString(object, u"accessToken"_s, unreadable);
    credential.refreshToken = JSONFields::optionalString(object, u"refreshToken"_s, unreadable);
    credential.idToken = JSONFields::optionalString(object, u"idToken"_s, unreadable);
    // Unlike the tokens, the list of scopes is required: an empty array is accepted, a missing one
    // is not.
    const JSONValue *scopes = object.find(u"scopes"_s);
    if (!scopes || !scopes->array())
        throw unreadable();
    for (const JSONValue &scope : *scopes->array()) {
        if (!scope.string())
            throw unreadable();
        credential.scopes.append(*scope.string());
    }
    const JSONValue *expires = object.find(u"expiresAt"_s);
    // The finite test comes before the rounding because llround has no defined result for infinity
    // or NaN.
    if (!expires || !expires->number() || !std::isfinite(*expires->number()))
        throw unreadable();
    // Rounds to whole milliseconds: a stored 1.5 becomes 1500 ms, thus 2001-01-01 00:00:01.500
    // UTC.
    credential.expiresAt =
        referenceDate.addMSecs(qint64(std::llround(*expires->number() * 1000.0)));
    return credential;
}

JSONValue encodeCredential(const ChatGPTCredential &credential)
{
    JSONObject object{{u"clientID"_s, credential.clientID}, {u"subject"_s, credential.subject}};
    insertOptional(object, u"email"_s, credential.email);
    insertOptional(object, u"accessToken"_s, credential.accessToken);
    insertOptional(object, u"refreshToken"_s, credential.refreshToken);
    insertOptional(object, u"idToken"_s, credential.idToken);
    JSONArray scopes;
    for (const QString &scope : credential.scopes)
        scopes.append(scope);
    object.insert(u"scopes"_s, scopes);
    // The inverse of the decoding: 1500 ms after the reference date is written as 1.5, and earlier
    // dates become negative numbers.
    object.insert(u"expiresAt"_s, double(referenceDate.msecsTo(credential.expiresAt)) / 1000.0);
    return object;
}

} // namespace

// 63114076800 s are 730487 days, two more than the Gregorian count back to 1 January of year 1. Qt
// dates are Gregorian, so this instant reads there as 30 December of the year before.
QDateTime ChatGPTCredential::distantPast()
{
    // 1 January of the year 1 in the Julian calendar: the stored expiry of cleared tokens.
    return referenceDate.addSecs(-63114076800);
}

// An empty access token counts as not connected. Using the plan needs a connection and both
// scopes, so after clearTokens() both flags are false.
ChatGPTAccountInfo ChatGPTCredential::info() const
{
    const bool connected = accessToken && !accessToken->isEmpty();
    const bool canUsePlan = connected && scopes.contains(u"chatgpt.tokens.use.direct"_s) &&
                            scopes.contains(u"resource.invoke"_s);
    return ChatGPTAccountInfo{clientID, email, connected, canUsePlan};
}

// The pointer refers to an element of registrations, so it must not be kept across a change to
// that list.
const ChatGPTCredential *ChatGPTVault::selected() const
{
    if (!selectedClientID)
        return nullptr;
    for (const ChatGPTCredential &credential : registrations) {
        if (credential.clientID == *selectedClientID)
            return &credential;
    }
    return nullptr;
}

void ChatGPTVault::store(const ChatGPTCredential &credential)
{
    // Removing before appending leaves one entry per client; an updated registration therefore
    // moves to the end of the list.
    registrations.removeIf(
        [&](const ChatGPTCredential &other) { return other.clientID == credential.clientID; });
    registrations.append(credential);
}

void ChatGPTVault::clearTokens(const QString &clientID)
{
    // Goes through the whole list without stopping at the first match; an unknown identifier
    // changes nothing.
    for (ChatGPTCredential &credential : registrations) {
        if (credential.clientID != clientID)
            continue;
        credential.accessToken.reset();
        credential.refreshToken.reset();
        credential.idToken.reset();
        credential.scopes.clear();
        credential.expiresAt = ChatGPTCredential::distantPast();
    }
}

QByteArray ChatGPTVault::encode() const
{
    JSONArray list;
    for (const ChatGPTCredential &credential : registrations)
        list.append(encodeCredential(credential));
    JSONObject object{{u"registrations"_s, list}};
    insertOptional(object, u"selectedClientID"_s, selectedClientID);
    insertOptional(object, u"pendingClientID"_s, pendingClientID);
    return JSONValue(object).toJson({false});
}

ChatGPTVault ChatGPTVault::decode(const QByteArray &json)
{
    ChatGPTVault vault;
    if (json.isEmpty())
        return vault;
    // Kept in a named variable because the object reference below points into it.
    const JSONValue parsed = JSONValue::parse(json);
    const JSONObject &object = requireObject(parsed);
    const JSONValue *list = object.find(u"registrations"_s);
    if (!list || !list->array())
        throw unreadable();
    for (const JSONValue &entry : *list->array())
        vault.registrations.append(decodeCredential(entry));
    // Not compared with the list: an identifier without a registration is kept, and selected()
    // then returns null.
    vault.selectedClientID = JSONFields::optionalString(object, u"selectedClientID"_s, unreadable);
    vault.pendingClientID = JSONFields::optionalString(object, u"pendingClientID"_s, unreadable);
    return vault;
}

ChatGPTVault ChatGPTVault::load()
{
    return decode(CredentialStore::read(QString::fromUtf16(kAccount)).toUtf8());
}

void ChatGPTVault::save() const
{
    // Writes the whole vault under the same key that load() reads, so the two must keep using one
    // account name.
    CredentialStore::save(QString::fromUtf8(encode()), QString::fromUtf16(kAccount));
}

} // namespace lumetra
