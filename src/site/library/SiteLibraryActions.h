#pragma once

#include "site/library/LibraryUnifiedEntry.h"

#include <QUuid>

namespace lumetra {

class SiteLibraryModelPrivate;

// Opening, downloading and synchronising one scenario of the library; each starts at most one
// task and never throws.
class SiteLibraryActions
{
public:
    explicit SiteLibraryActions(SiteLibraryModelPrivate &d);

    void open(const LibraryUnifiedEntry &entry);
    void openRecord(const QUuid &id);
    // Opens the conflict sheet when the synchronisation ends in conflict.
    void synchronize(const QUuid &id);
    // Keeps a copy of a record deleted on the site, and opens it.
    void keepCopy(const QUuid &id);

private:
    SiteLibraryModelPrivate &d;
};

} // namespace lumetra
