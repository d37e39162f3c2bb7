#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"
#include "site/account/SiteRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumetra {

// The records kept in sync for one web-service account. Each reads strictly (the JSON form's
// required keys, optional ones missing or null) and throws SiteSyncError invalidResponse; an
// absent optional field is left out when written.

struct SiteSyncAccount
{
    QString key;
    QString label;

    bool operator==(const SiteSyncAccount &) const = default;
    JSONValue toJSON() const;
    static SiteSyncAccount fromJSON(const JSONValue &value);
};

enum class SiteSyncStatus { local, pending, synced, conflict, deletedOnSite };

// The text shown for a status, in the interface language.
QString label(SiteSyncStatus status);

struct SiteSyncRecord
{
    QUuid id;
    std::optional<qint64> remoteID;
    std::optional<qint64> revision;
    Scenario local;
    std::optional<Scenario> base;
    std::optional<SiteDesign> remoteConflict;
    bool remoteMissing = false;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<bool> readOnly;

    bool operator==(const SiteSyncRecord &) const = default;
    SiteSyncStatus status() const;
    JSONValue toJSON() const;
    static SiteSyncRecord fromJSON(const JSONValue &value);
};

// The content of an account's state file.
struct SiteSyncArchive
{
    qint64 version = 2;
    SiteSyncAccount account;
    QList<SiteSyncRecord> records;
    std::optional<QUuid> generation;

    JSONValue toJSON() const;
    static SiteSyncArchive fromJSON(const JSONValue &value);
};

} // namespace lumetra
