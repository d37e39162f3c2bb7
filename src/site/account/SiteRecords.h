#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// The records that the web service's REST API replies with. Reply keys are camelCase. Each
// fromJSON reads strictly (unknown keys ignored) and throws SiteSyncError invalidResponse; each
// toJSON writes the same form, absent optional fields left out.

struct SiteUser
{
    qint64 id = 0;
    QString username;
    QString email;

    bool operator==(const SiteUser &) const = default;
    static SiteUser fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteDesignSummary
{
    qint64 id = 0;
    QString title;
    qint64 revision = 0;
    // Dates are kept as the service wrote them.
    QString updatedAt;
    std::optional<QString> createdAt;
    std::optional<QString> role;
    std::optional<QString> owner;
    std::optional<bool> shared;
    std::optional<qint64> folderId;
    std::optional<bool> isFavorite;
    std::optional<QStringList> tags;

    bool operator==(const SiteDesignSummary &) const = default;
    static SiteDesignSummary fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteDesign
{
    qint64 id = 0;
    QString title;
    qint64 revision = 0;
    QString updatedAt;
    // Read through the lenient scenario decoding; a document it refuses fails the record.
    Scenario document;
    // "viewer" keeps the local copy read-only.
    std::optional<QString> role;

    bool operator==(const SiteDesign &) const = default;
    static SiteDesign fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteRemoteFolder
{
    qint64 id = 0;
    QString name;
    QString color;

    bool operator==(const SiteRemoteFolder &) const = default;
    static SiteRemoteFolder fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteRemoteOrganization
{
    std::optional<qint64> designId;
    std::optional<qint64> folderId;
    std::optional<bool> isFavorite;
    std::optional<QStringList> tags;

    bool operator==(const SiteRemoteOrganization &) const = default;
    static SiteRemoteOrganization fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteOrganizationResponse
{
    bool success = false;
    std::optional<SiteRemoteFolder> folder;
    std::optional<qint64> id;
    std::optional<SiteRemoteOrganization> organization;

    bool operator==(const SiteOrganizationResponse &) const = default;
    static SiteOrganizationResponse fromJSON(const JSONValue &value);
};

enum class SiteShareRole { editor, viewer };

// "editor" or "viewer", the texts the service receives.
QString shareRoleText(SiteShareRole role);
// Exactly one of those texts; anything else is unreadable.
SiteShareRole shareRoleFromJSON(const JSONValue &value);
const QList<SiteShareRole> &allShareRoles();

struct SiteMember
{
    qint64 id = 0;
    QString username;
    // "owner", or a role as the service names it.
    QString role;
    std::optional<QString> email;

    bool operator==(const SiteMember &) const = default;
    static SiteMember fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteSharing
{
    qint64 designId = 0;
    bool canManage = false;
    // The owner included.
    QList<SiteMember> members;

    bool operator==(const SiteSharing &) const = default;
    static SiteSharing fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SiteParticipant
{
    qint64 userId = 0;
    QString username;
    QString clientId;
    std::optional<QString> focus;

    bool operator==(const SiteParticipant &) const = default;
    static SiteParticipant fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

struct SitePresence
{
    qint64 revision = 0;
    bool shared = false;
    QList<SiteParticipant> participants;

    bool operator==(const SitePresence &) const = default;
    static SitePresence fromJSON(const JSONValue &value);
    JSONValue toJSON() const;
};

// What the listing returns; not a wire record.
struct SiteListPayload
{
    QList<SiteDesignSummary> items;
    // Absent when the reply has no "folders" or gives null.
    std::optional<QList<SiteRemoteFolder>> folders;

    bool operator==(const SiteListPayload &) const = default;
};

} // namespace lumetra
