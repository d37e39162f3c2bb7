#pragma once

#include "model/JSONValue.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace lumetra {

// Links a scenario file to a synced record of an account; stored in the file under "_lumetraMac".
struct SyncDocumentIdentity
{
    QUuid id;
    QString accountKey;

    bool operator==(const SyncDocumentIdentity &other) const
    {
        return id == other.id && accountKey == other.accountKey;
    }

    // {"id": upper-case canonical UUID, "accountKey": text}
    JSONValue toJSON() const;
    // Strict reading: both keys required, "id" a canonical UUID, "accountKey" a string.
    static std::optional<SyncDocumentIdentity> fromJSON(const JSONValue &value);
    // Upper-case canonical text of a UUID (36 characters).
    static QString uuidText(const QUuid &id);
    // A UUID in canonical 8-4-4-4-12 form, hexadecimal digits in either case; nothing else.
    static std::optional<QUuid> parseCanonicalUuid(const QString &text);
};

} // namespace lumetra
