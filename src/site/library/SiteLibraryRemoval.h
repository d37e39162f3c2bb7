#pragma once

#include "site/library/LibraryUnifiedEntry.h"

#include <QSet>
#include <QString>

#include <optional>

namespace lumetra {

class SiteLibraryModelPrivate;

// Removal of one scenario: leaving a share, deleting on the site and on this computer, or moving
// a local file to the trash, each after its confirmation.
class SiteLibraryRemoval
{
public:
    // The three confirmations: a synced record, a design only on the site, a local file.
    struct Confirmation
    {
        enum class Kind { record, remote, file };
        Kind kind = Kind::file;
        QString title;
        QString message;
        QString confirm;
        bool operator==(const Confirmation &) const = default;
    };

    explicit SiteLibraryRemoval(SiteLibraryModelPrivate &d);

    bool deleteDisabled(const LibraryUnifiedEntry &entry) const;
    // Sets the pending removal, which the window shows as a confirmation.
    void requestDelete(const LibraryUnifiedEntry &entry);
    std::optional<Confirmation> pendingConfirmation() const;
    void cancelConfirmation();
    // Runs the removal shown; a record that changed while the dialog was open is asked again.
    void confirm();
    QString removalWarning(const SiteSyncRecord &record) const;
    static QString leaveWarning();
    // Markers of the removals running.
    const QSet<QString> &deleting() const;

private:
    SiteLibraryModelPrivate &d;
};

} // namespace lumetra
