#pragma once

#include "site/sync/SiteSyncRecords.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

namespace lumetra {

// The sync state of web-service accounts on disk: per account a folder (0700) named after the
// digest of its key, with the state file "state.json" (0600), "Checkpoints" that save single
// records between two complete writes, and "Documents", the records' working files (0600).
// Main thread; checkpoints are written on one serial queue per store. There is at most one store
// per root folder in the process: two would each take the other's state for stale, and one's
// complete write or late checkpoint would land over the other's newer state.
class SiteSyncDisk
{
public:
    // The store of that folder: the one already open in the process, else a new one.
    static std::shared_ptr<SiteSyncDisk> open(const QString &directory);
    ~SiteSyncDisk();
    SiteSyncDisk(const SiteSyncDisk &) = delete;
    SiteSyncDisk &operator=(const SiteSyncDisk &) = delete;

    // The data folder's "SiteSync", nothing created yet.
    static QString defaultDirectory();

    const QString &directory() const { return m_directory; }
    QString accountFolder(const SiteSyncAccount &account) const;

    // The state file's records with the current checkpoints applied; none without a state file.
    // A state file that cannot be taken is moved aside (never overwritten later) and refused
    // with a FileError naming where it went.
    QList<SiteSyncRecord> read(const SiteSyncAccount &account);
    // What reads set aside and went on without (a damaged checkpoint), for the user; emptied.
    QStringList takeNotices();
    // Replaces the state file under a new generation and drops the checkpoints.
    void write(const QList<SiteSyncRecord> &records, const SiteSyncAccount &account);
    // The same on the serial queue, from the given snapshot: the caller pays only for making the
    // account's folder (a failure there is thrown). A newer complete write of the account asked
    // for before it runs takes its place; a later failure is kept and makes failed() true.
    void writeInBackground(QList<SiteSyncRecord> records, const SiteSyncAccount &account);
    // A background write or checkpoint of the account failed and no complete write has landed
    // since: the next change must be written with write(), which throws what stops it.
    bool failed(const SiteSyncAccount &account) const;
    // Records checkpointed since the account's last complete write, each a file that every
    // read applies.
    qsizetype checkpointsSinceWrite(const SiteSyncAccount &account) const;
    // Waits until everything queued has run.
    void flush();
    // Drops the list on the queue: letting go of thousands of records touches each of them. The
    // queue keeps a few waiting at most; past those the list is dropped here.
    void release(QList<SiteSyncRecord> records);
    // False, with nothing written, when the account needs a complete write first.
    bool checkpoint(const SiteSyncRecord &record, const SiteSyncAccount &account);
    bool checkpointInBackground(const SiteSyncRecord &record, const SiteSyncAccount &account);
    QString workingFile(const SiteSyncRecord &record, const SiteSyncAccount &account);
    void removeWorkingFile(const QUuid &id, const SiteSyncAccount &account);

private:
    class Queue;

    explicit SiteSyncDisk(QString directory);

    QString stateFile(const SiteSyncAccount &account) const;
    QString checkpointFile(const QUuid &id, const SiteSyncAccount &account) const;
    void setGeneration(const QString &key, const std::optional<QUuid> &generation);
    // The work item of a complete write under `generation`, its ticket reserved.
    std::function<void(const QList<SiteSyncRecord> &)> completeWrite(const SiteSyncAccount &account,
                                                                     const QUuid &generation);
    bool checkpointWith(const SiteSyncRecord &record, const SiteSyncAccount &account,
                        bool background);

    QString m_directory;
    QHash<QString, QUuid> m_generations;
    QHash<QString, QSet<QUuid>> m_checkpointed;
    std::unique_ptr<Queue> m_queue;
    QStringList m_notices;
};

} // namespace lumetra
