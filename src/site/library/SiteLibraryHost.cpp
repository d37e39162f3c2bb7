/*
 * Gives hosts their defaults: a record opens as its working file, files go to the system trash,
 * and no window is said to hold edits.
 */
#include "site/library/SiteLibraryHost.h"

#include "site/sync/SiteSyncWorkspace.h"

#include <QFile>

namespace lumetra {

QCoro::Task<void> SiteLibraryHost::openRecord(QUuid id, SiteSyncWorkspace &workspace)
{
    // As this is a coroutine, an exception from openFile() reaches whoever awaits the task.
    openFile(workspace.workingFile(id));
    co_return;
}

bool SiteLibraryHost::moveToTrash(const QString &path) { return QFile::moveToTrash(path); }

bool SiteLibraryHost::hasOpenEdits(const SiteSyncRecord &) const { return false; }

} // namespace lumetra
