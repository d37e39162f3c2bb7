#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace lumetra {

// The bodies sent to the web service. Save and presence bodies use snake_case keys as the
// service reads them; the organization body uses camelCase.

struct SiteSaveRequest
{
    // The local sync record, written as upper-case UUID text.
    QUuid client_uuid;
    // Both absent for a new design, both present for an update.
    std::optional<qint64> design_id;
    std::optional<qint64> expected_revision;
    QString title;
    Scenario document;

    bool operator==(const SiteSaveRequest &) const = default;
    JSONValue toJSON() const;
    // Throws SiteSyncError invalidResponse; "client_uuid" must read as a UUID.
    static SiteSaveRequest fromJSON(const JSONValue &value);
};

struct SitePresenceRequest
{
    qint64 design_id = 0;
    QString client_id;
    std::optional<QString> focus;
    // Written only when present; the relay leaves it absent unless the window leaves.
    std::optional<bool> leave;

    bool operator==(const SitePresenceRequest &) const = default;
    JSONValue toJSON() const;
    static SitePresenceRequest fromJSON(const JSONValue &value);
};

struct SiteOrganizationRequest
{
    QString action;
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<bool> autoNumber;
    std::optional<qint64> designId;
    std::optional<QList<qint64>> designIds;
    std::optional<qint64> folderId;
    // Never written: when true "folderId" is always written (null for none), else never.
    bool includeFolderId = false;
    std::optional<bool> favorite;
    std::optional<QStringList> tags;
    std::optional<QString> tag;

    bool operator==(const SiteOrganizationRequest &) const = default;
    JSONValue toJSON() const;
};

} // namespace lumetra
