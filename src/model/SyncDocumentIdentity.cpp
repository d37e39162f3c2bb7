/*
 * Converts a sync identity to JSON and back. Writing gives the UUID in upper case, while reading
 * accepts either case but no other form, and yields a whole identity or none.
 */
#include "model/SyncDocumentIdentity.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString SyncDocumentIdentity::uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> SyncDocumentIdentity::parseCanonicalUuid(const QString &text)
{
    if (text.size() != 36)
        return std::nullopt;
    // The layout is checked by hand because QUuid::fromString is more lenient, for instance about
    // braces.
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!isHexDigit(c)) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(text);
    // A null UUID is also what a failed parse returns, so it is accepted only when the text spells
    // out all zeros.
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000"_s)
        return std::nullopt;
    return id;
}

JSONValue SyncDocumentIdentity::toJSON() const
{
    return JSONObject{{u"id"_s, uuidText(id)}, {u"accountKey"_s, accountKey}};
}

std::optional<SyncDocumentIdentity> SyncDocumentIdentity::fromJSON(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        return std::nullopt;
    const JSONValue *id = object->find(u"id"_s);
    const JSONValue *account = object->find(u"accountKey"_s);
    // Other keys in the object are ignored, and an empty accountKey is accepted.
    if (!id || !id->isString() || !account || !account->isString())
        return std::nullopt;
    const auto uuid = parseCanonicalUuid(*id->string());
    if (!uuid)
        return std::nullopt;
    return SyncDocumentIdentity{*uuid, *account->string()};
}

} // namespace lumetra
