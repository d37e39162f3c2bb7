/*
 * Turns the library's commands into calls on the host and the workspace, running the slow ones as
 * coroutines that go on after the command has returned. Each task holds the model through a
 * QPointer, because it can be destroyed while the task is suspended, and tests it before using it
 * again. Failures end in the model's report.
 */
#include "site/library/SiteLibraryActions.h"

#include "model/UserError.h"
#include "site/library/SiteLibraryHost.h"
#include "site/library/SiteLibraryModelPrivate.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

namespace {

// The parameters are taken by value: they live in the coroutine's frame, whereas a reference could
// dangle after the first suspension.
QCoro::Task<void> openRecordTask(QPointer<SiteLibraryModel> self, QUuid id)
{
    try {
        SiteLibraryModelPrivate &d = SiteLibraryModelPrivate::of(*self);
        QPointer<SiteSyncWorkspace> workspace = d.workspace;
        co_await d.host().openRecord(id, *workspace);
    } catch (...) {
        if (self)
            SiteLibraryModelPrivate::of(*self).report(std::current_exception());
    }
}

QCoro::Task<void> downloadTask(QPointer<SiteLibraryModel> self, qint64 id)
{
    // The exception is kept until after the try block, so that success and failure share the reset
    // of `opening` below.
    std::exception_ptr failure;
    try {
        QPointer<SiteSyncWorkspace> workspace = SiteLibraryModelPrivate::of(*self).workspace;
        const SiteSyncRecord record = co_await workspace->downloadToMac(id);
        // Either object may have gone during the download, and opening the record needs both.
        if (!self || !workspace)
            co_return;
        co_await SiteLibraryModelPrivate::of(*self).host().openRecord(record.id, *workspace);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    SiteLibraryModelPrivate &d = SiteLibraryModelPrivate::of(*self);
    if (failure)
        d.report(failure);
    else
        d.scanner.reload();
    d.opening.reset();
    d.touch();
}

QCoro::Task<void> synchronizeTask(QPointer<SiteLibraryModel> self, QUuid id)
{
    QPointer<SiteSyncWorkspace> workspace = SiteLibraryModelPrivate::of(*self).workspace;
    std::exception_ptr failure;
    try {
        co_await workspace->synchronize(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !workspace)
        co_return;
    if (failure) {
        SiteLibraryModelPrivate::of(*self).report(failure);
        co_return;
    }
    // A conflict is a state of the record and not an exception, so a pass that ended without
    // failure must still be checked for one.
    const std::optional<SiteSyncRecord> record = workspace->record(id);
    if (record && record->status() == SiteSyncStatus::conflict)
        self->setExamining(id);
}

} // namespace

SiteLibraryActions::SiteLibraryActions(SiteLibraryModelPrivate &d)
    : d(d)
{
}

void SiteLibraryActions::open(const LibraryUnifiedEntry &entry)
{
    // The record comes first: a row with both a record and a file opens through the record. Only a
    // row known solely from the site has to be downloaded.
    if (entry.record) {
        openRecord(entry.record->id);
    } else if (entry.localFile) {
        try {
            d.host().openFile(entry.localFile->url);
        } catch (const UserError &error) {
            d.report(error.message());
        }
    } else if (entry.summary) {
        // One download at a time: while `opening` is set, further requests are ignored.
        if (!d.workspace || d.opening || !d.account.networkAvailable())
            return;
        // Set before the task is created, since a QCoro task runs at once up to its first
        // suspension and clears this value when it ends. Dropping the task object does not cancel
        // it.
        d.opening = entry.summary->id;
        d.touch();
        [[maybe_unused]] QCoro::Task<void> run = downloadTask(&d.q, entry.summary->id);
    }
}

void SiteLibraryActions::openRecord(const QUuid &id)
{
    if (!d.workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = openRecordTask(&d.q, id);
}

void SiteLibraryActions::synchronize(const QUuid &id)
{
    if (!d.workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = synchronizeTask(&d.q, id);
}

void SiteLibraryActions::keepCopy(const QUuid &id)
{
    if (!d.workspace)
        return;
    try {
        const SiteSyncRecord copy = d.workspace->copyDeleted(id);
        // The copy is a record with its own id, and that one is opened. The catch below covers the
        // copying; openRecordTask reports its own failures.
        openRecord(copy.id);
    } catch (const UserError &error) {
        d.report(error.message());
    }
}

} // namespace lumetra
