#pragma once

#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace lumetra {

class SiteSyncWorkspace;
struct SiteSyncRecord;

// What the library asks of the application around it: document windows, the trash and the
// edits of open windows. The shell implements it; without one nothing opens. Main thread.
class SiteLibraryHost
{
public:
    virtual ~SiteLibraryHost() = default;

    // Opens a scenario file in a document window; throws UserError.
    virtual void openFile(const QString &path) = 0;
    // Opens a synced record's document; by default its working file through openFile.
    virtual QCoro::Task<void> openRecord(QUuid id, SiteSyncWorkspace &workspace);
    // Moves a file to the trash; false when it stays (the library then names the scenario), or
    // throws UserError with its own message.
    virtual bool moveToTrash(const QString &path);
    // Whether an open window of the record holds edits not yet staged into it.
    virtual bool hasOpenEdits(const SiteSyncRecord &record) const;
};

} // namespace lumetra
