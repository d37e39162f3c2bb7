#pragma once

#include "library/FolderColor.h"

#include <QString>

#include <optional>

namespace lumetra {

// A library folder: local (no account key) or one account's; `remoteID` once the site knows it.
struct ScenarioOrgFolder
{
    QString id;
    QString name;
    FolderColor color = FolderColor::Slate;
    std::optional<QString> accountKey;
    std::optional<qint64> remoteID;
    // Deleted here, kept until the organization sync deletes it on the site.
    bool pendingDeletion = false;

    bool operator==(const ScenarioOrgFolder &other) const = default;
};

} // namespace lumetra
