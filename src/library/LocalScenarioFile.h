#pragma once

#include "model/SyncDocumentIdentity.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumetra {

// One scenario file of the save folder as the library lists it.
struct LocalScenarioFile
{
    // Absolute path of the file.
    QString url;
    // The scenario's name, "Sans titre" when it has none, the file name when unreadable.
    QString title;
    QDateTime modified;
    qint64 size = 0;
    std::optional<SyncDocumentIdentity> identity;
    // Why the file could not be read as a scenario; none for a readable one.
    std::optional<QString> problem;

    bool operator==(const LocalScenarioFile &other) const = default;

    // Reads the file's title and sync identity; never throws.
    static LocalScenarioFile read(const QString &path, qint64 size, const QDateTime &modified);
};

} // namespace lumetra
