#pragma once

#include "library/ItemOrganization.h"
#include "library/ScenarioOrgFolder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace lumetra {

// Everything the organization store keeps, as stored in organization.json.
struct OrganizationArchive
{
    static constexpr int kVersion = 1;

    QList<ScenarioOrgFolder> folders;
    // Item key ("remote:…", "sync:…", "file:rel:…", "file:…") -> its organization.
    QMap<QString, ItemOrganization> items;

    bool operator==(const OrganizationArchive &other) const = default;

    // Compact JSON, keys sorted.
    QByteArray toJson() const;
    // Lenient: unknown members are ignored and malformed folders or items are skipped. Throws
    // UserError when the bytes are not JSON or the root is not an object.
    static OrganizationArchive fromJson(const QByteArray &bytes);
};

} // namespace lumetra
