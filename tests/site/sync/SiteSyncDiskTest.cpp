#include "site/sync/SiteSyncDisk.h"

#include "platform/SafeFiles.h"
#include "site/account/SiteSyncAPI.h"
#include "site/account/SiteSyncError.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class SiteSyncDiskTest : public ::testing::Test
{
protected:
    QString folder() const { return disk->accountFolder(account); }
    QString state() const { return folder() + u"/state.json"_s; }
    QString checkpointOf(const SiteSyncRecord &r) const
    {
        return folder() + u"/Checkpoints/"_s + r.id.toString(QUuid::WithoutBraces).toUpper() +
               u".json"_s;
    }
    void writeState(const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        QFile file(state());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir root;
    std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(root.filePath(u"Data/SiteSync"_s));
    SiteSyncAccount account{SiteSyncAPI::accountKey(u"https://site.example.test#user:7"_s),
                            u"ana"_s};
};

TEST_F(SiteSyncDiskTest, LayoutAndPermissionsOfANewAccount)
{
    SiteSyncRecord first = record(u"A"_s);
    EXPECT_TRUE(disk->read(account).isEmpty());
    EXPECT_FALSE(disk->checkpoint(first, account));
    EXPECT_FALSE(disk->checkpointInBackground(first, account));
    EXPECT_FALSE(QFileInfo::exists(disk->directory()));

    disk->write({first}, account);
    EXPECT_EQ(folder(), disk->directory() + u'/' + SiteSyncAPI::accountKey(account.key));
    EXPECT_EQ(modeOf(disk->directory()), 0700);
    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(modeOf(state()), 0600);
    EXPECT_FALSE(QFileInfo::exists(state() + u".new"_s));
    first.local = titled(u"A2"_s);
    EXPECT_TRUE(disk->checkpoint(first, account));
    EXPECT_EQ(modeOf(folder() + u"/Checkpoints"_s), 0700);
    EXPECT_EQ(disk->read(account), QList{first});

    const QString working = disk->workingFile(first, account);
    EXPECT_EQ(working, folder() + u"/Documents/"_s +
                           first.id.toString(QUuid::WithoutBraces).toUpper() + u".json"_s);
    EXPECT_EQ(modeOf(folder() + u"/Documents"_s), 0700);
    EXPECT_EQ(modeOf(working), 0600);
    const JSONObject written = JSONValue::parse(SafeFiles::read(working)).toObject();
    EXPECT_EQ(written.value(u"_lumetraMac"_s).toObject().value(u"accountKey"_s).toString(),
              account.key);
    disk->removeWorkingFile(first.id, account);
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_NO_THROW(disk->removeWorkingFile(first.id, account));
}

TEST_F(SiteSyncDiskTest, CheckpointsCountOnlyForTheirGenerationAndRecord)
{
    SiteSyncRecord a = record(u"A"_s), b = record(u"B"_s);
    disk->write({a, b}, account);
    SiteSyncRecord staged = a;
    staged.local = titled(u"A staged"_s);
    ASSERT_TRUE(disk->checkpoint(staged, account));
    const QByteArray oldCheckpoint = SafeFiles::read(checkpointOf(a));

    disk->write({a, b}, account);
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/Checkpoints"_s));
    // A checkpoint of the former generation that survived is ignored, then removed.
    QDir().mkpath(folder() + u"/Checkpoints"_s);
    SafeFiles::writeReplacing(checkpointOf(a), oldCheckpoint);
    EXPECT_EQ(disk->read(account), (QList{a, b}));
    // One of a record the state file does not hold adds nothing.
    SiteSyncRecord stranger = record(u"C"_s);
    ASSERT_TRUE(disk->checkpoint(stranger, account));
    EXPECT_EQ(disk->read(account).size(), 2);
    disk->write({a, b}, account);
    EXPECT_FALSE(QFileInfo::exists(checkpointOf(a)));

    // A damaged current checkpoint, or one under another record's name, is set aside: its
    // record keeps the state file's copy, the others their checkpoints, and the account opens.
    SiteSyncRecord bStaged = b;
    bStaged.local = titled(u"B staged"_s);
    ASSERT_TRUE(disk->checkpoint(bStaged, account));
    const QByteArray underOtherName = SafeFiles::read(checkpointOf(b));
    for (const QByteArray &damaged : {QByteArray("{"), underOtherName}) {
        SCOPED_TRACE(damaged.left(20).toStdString());
        SafeFiles::writeReplacing(checkpointOf(a), damaged);
        EXPECT_EQ(disk->read(account), (QList{a, bStaged}));
        EXPECT_FALSE(QFileInfo::exists(checkpointOf(a)));
        const QStringList notices = disk->takeNotices();
        ASSERT_EQ(notices.size(), 1);
        const QStringList aside =
            QDir(folder()).entryList({u"checkpoint-refused-*"_s}, QDir::Files, QDir::Time);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(notices.first().contains(folder() + u'/' + aside.first()))
            << notices.first().toStdString();
        EXPECT_EQ(SafeFiles::read(folder() + u'/' + aside.first()), damaged);
        QFile::remove(folder() + u'/' + aside.first());
        EXPECT_EQ(disk->read(account), (QList{a, bStaged}));
        EXPECT_TRUE(disk->takeNotices().isEmpty());
    }
}

TEST_F(SiteSyncDiskTest, VersionOneStateHasNoGenerationToCheckpoint)
{
    const SiteSyncRecord a = record(u"A"_s);
    writeState(SiteSyncArchive{1, account, {a}, std::nullopt}.toJSON().toJson());
    EXPECT_EQ(disk->read(account), QList{a});
    EXPECT_FALSE(disk->checkpoint(a, account));
    disk->write({a}, account);
    EXPECT_EQ(JSONValue::parse(SafeFiles::read(state())).toObject().value(u"version"_s).number(),
              2.0);
    EXPECT_TRUE(disk->checkpoint(a, account));
}

TEST_F(SiteSyncDiskTest, RefusedStateFilesAreSetAsideUntouched)
{
    const SiteSyncRecord a = record(u"A"_s);
    SiteSyncArchive duplicates{2, account, {a, a}, QUuid::createUuid()};
    SiteSyncArchive foreign{2, {u"other"_s, u"ana"_s}, {a}, QUuid::createUuid()};
    SiteSyncArchive future{3, account, {a}, QUuid::createUuid()};
    SiteSyncArchive noGeneration{2, account, {a}, std::nullopt};
    const QList<QByteArray> cases{"{\"version\": 2, \"acc", duplicates.toJSON().toJson(),
                                  foreign.toJSON().toJson(), future.toJSON().toJson(),
                                  noGeneration.toJSON().toJson()};
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        writeState(bytes);
        EXPECT_THROW(disk->read(account), FileError);
        EXPECT_FALSE(QFileInfo::exists(state()));
        const QStringList aside =
            QDir(folder()).entryList({u"state-refused-*.json"_s}, QDir::Files, QDir::Time);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(SafeFiles::read(folder() + u'/' + aside.first()), bytes);
        QFile::remove(folder() + u'/' + aside.first());
    }
    // Another label of the same account is no reason to refuse.
    SiteSyncArchive relabelled{2, {account.key, u"Ana B."_s}, {a}, QUuid::createUuid()};
    writeState(relabelled.toJSON().toJson());
    EXPECT_EQ(disk->read(account), QList{a});
}

TEST_F(SiteSyncDiskTest, BackgroundCheckpointsLandNewestFirstAndNeverAfterAWrite)
{
    SiteSyncRecord a = record(u"A"_s);
    disk->write({a}, account);
    for (const QString &title : {u"1"_s, u"2"_s, u"3"_s}) {
        a.local = titled(title);
        ASSERT_TRUE(disk->checkpointInBackground(a, account));
    }
    EXPECT_EQ(disk->read(account), QList{a});

    SiteSyncRecord late = a;
    late.local = titled(u"late"_s);
    ASSERT_TRUE(disk->checkpointInBackground(late, account));
    disk->write({a}, account);
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/Checkpoints"_s));
    EXPECT_EQ(disk->read(account), QList{a});
}

TEST_F(SiteSyncDiskTest, FailedBackgroundCheckpointAsksForACompleteWrite)
{
    SiteSyncRecord a = record(u"A"_s);
    disk->write({a}, account);
    // A file where the checkpoint folder should be: every checkpoint write fails.
    SafeFiles::writeNew(folder() + u"/Checkpoints"_s, "x");
    a.local = titled(u"lost"_s);
    ASSERT_TRUE(disk->checkpointInBackground(a, account));
    disk->read(account);
    EXPECT_FALSE(disk->checkpointInBackground(a, account));
    EXPECT_FALSE(disk->checkpoint(a, account));
    QFile::remove(folder() + u"/Checkpoints"_s);
    disk->write({a}, account);
    EXPECT_TRUE(disk->checkpoint(a, account));
    EXPECT_EQ(disk->read(account), QList{a});
}

// Complete writes in the background keep the landing rule of the synchronous ones: a checkpoint
// adds to the state file written before it, never to an older one, whatever the queue skipped.
TEST_F(SiteSyncDiskTest, BackgroundWritesLandInOrderWithTheirCheckpoints)
{
    SiteSyncRecord a = record(u"A"_s), b = record(u"B"_s);
    disk->write({a}, account);
    SiteSyncRecord early = a;
    early.local = titled(u"early"_s);
    ASSERT_TRUE(disk->checkpointInBackground(early, account));
    disk->writeInBackground({a, b}, account);
    SiteSyncRecord later = b;
    later.local = titled(u"later"_s);
    ASSERT_TRUE(disk->checkpointInBackground(later, account));
    EXPECT_EQ(disk->read(account), (QList{a, later}));

    QList<SiteSyncRecord> grown;
    for (int i = 0; i < 20; ++i) {
        grown.append(record(QString::number(i)));
        disk->writeInBackground(grown, account);
    }
    EXPECT_EQ(disk->read(account), grown);
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/Checkpoints"_s));
    EXPECT_EQ(modeOf(state()), 0600);

    // Written record by record, the file holds the bytes of the archive encoded whole, also for
    // an account whose label looks like the records' member.
    const SiteSyncAccount tricky{account.key, u"\"records\":[] ana"_s};
    for (const QList<SiteSyncRecord> &list : {QList<SiteSyncRecord>{}, grown}) {
        SCOPED_TRACE(list.size());
        disk->write(list, tricky);
        const QByteArray bytes = SafeFiles::read(state());
        const SiteSyncArchive archive = SiteSyncArchive::fromJSON(JSONValue::parse(bytes));
        EXPECT_EQ(bytes, archive.toJSON().toJson({.pretty = false}));
        EXPECT_EQ(archive.records, list);
        EXPECT_EQ(archive.account, tricky);
    }
}

// A run of changes faster than the disk (a download of the account, each design a new list)
// leaves the queue one list to write and a few to let go of, not one of each per change, and
// the state file ends with the last.
TEST_F(SiteSyncDiskTest, ARunOfBackgroundWritesHoldsAFewListsAtMost)
{
    QList<SiteSyncRecord> current;
    for (int i = 0; i < 200; ++i)
        current.append(record(QString::number(i)));
    disk->write(current, account);
    // The queue busy with another account's large state for longer than the run takes.
    SiteSyncRecord designed = record(u"design"_s);
    designed.local.fields.insert(u"notes"_s, QString(4000, u'é'));
    QList<SiteSyncRecord> other(500, designed);
    for (SiteSyncRecord &each : other)
        each.id = QUuid::createUuid();
    const SiteSyncAccount busy{u"busy-account"_s, u"bo"_s};
    disk->writeInBackground(other, busy);

    // Each list's first record is its own, titled by a text of its own that tells, once only
    // the test holds it, that no list holding that record is left.
    QStringList titles;
    for (int i = 0; i < 40; ++i) {
        QList<SiteSyncRecord> next = current;
        titles.append(u"list %1"_s.arg(i));
        next[0] = record(titles.last());
        disk->writeInBackground(next, account);
        QList<SiteSyncRecord> previous = std::exchange(current, std::move(next));
        disk->release(std::move(previous));
    }
    qsizetype held = 0;
    for (qsizetype t = 0; t + 1 < titles.size(); ++t)
        held += titles.at(t).isDetached() ? 0 : 1;
    // The one waiting to be written and two let go of.
    EXPECT_LE(held, 3);
    EXPECT_EQ(disk->read(account), current);
    EXPECT_EQ(disk->read(busy), other);
}

// What each pass of a sync commits: one record at a time, as checkpoints, with a complete write
// whenever they pile up; a reopening reads every change back.
TEST_F(SiteSyncDiskTest, RecordsCommittedOneAtATimeReadBackWithBoundedCheckpoints)
{
    QList<SiteSyncRecord> records;
    for (int i = 0; i < 100; ++i)
        records.append(record(QString::number(i)));
    {
        SiteSyncState state(account, disk);
        state.commit(records, std::nullopt, true);
        for (int round = 1; round <= 3; ++round) {
            for (qsizetype i = 0; i < records.size(); ++i) {
                records[i].local = titled(u"%1 %2"_s.arg(i).arg(round));
                records[i].revision = round;
                state.commitRecord(i, records[i]);
                ASSERT_LE(disk->checkpointsSinceWrite(account), 64);
            }
        }
        EXPECT_EQ(state.records(), records);
        EXPECT_EQ(state.version(records.first().id), 4u);
        EXPECT_EQ(state.version(records.last().id), 4u);
    }
    EXPECT_EQ(disk->read(account), records);
}

TEST_F(SiteSyncDiskTest, AFailedBackgroundWriteIsToldByTheNextCompleteWrite)
{
    const SiteSyncRecord a = record(u"A"_s), b = record(u"B"_s);
    disk->write({a}, account);
    // A folder where the new state file is staged: writing it fails.
    ASSERT_TRUE(QDir().mkpath(state() + u".new"_s));
    disk->writeInBackground({a, b}, account);
    disk->flush();
    EXPECT_TRUE(disk->failed(account));
    EXPECT_FALSE(disk->checkpointInBackground(b, account));
    EXPECT_THROW(disk->write({a, b}, account), FileError);
    EXPECT_TRUE(disk->failed(account));
    EXPECT_EQ(disk->read(account), QList{a});

    ASSERT_TRUE(QDir(state() + u".new"_s).removeRecursively());
    disk->write({a, b}, account);
    EXPECT_FALSE(disk->failed(account));
    EXPECT_TRUE(disk->checkpointInBackground(b, account));
    EXPECT_EQ(disk->read(account), (QList{a, b}));
}

// Killed at any point of its writes, the writer leaves a state that reads whole: round n holds
// n records titled n, but for a first record that its checkpoint may have brought to n + 1.
TEST_F(SiteSyncDiskTest, KilledWriterLeavesOldOrNewStateNeverATornOne)
{
    const SiteSyncAccount writer{u"writer-account"_s, u"writer"_s};
    int lastRound = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        SCOPED_TRACE(attempt);
        QProcess process;
        process.start(QStringLiteral(SITE_SYNC_WRITER), {disk->directory()});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(process.waitForReadyRead(5000));
        QThread::usleep(QRandomGenerator::global()->bounded(20'000));
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        const QList<QByteArray> printed = process.readAllStandardOutput().split('\n');
        const int confirmed = printed.size() >= 2 ? printed.at(printed.size() - 2).toInt() : 0;

        const QList<SiteSyncRecord> records = disk->read(writer);
        const int round = int(records.size());
        EXPECT_GE(round, confirmed);
        EXPECT_GE(round, lastRound);
        lastRound = round;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const QString title = records[i].local.meta().value(u"title"_s).toString();
            if (i == 0 && title == QString::number(round + 1))
                continue;
            EXPECT_EQ(title, QString::number(round)) << i;
        }
    }
    EXPECT_GT(lastRound, 0);
}

TEST(SiteSyncRecord, StatusFollowsRemoteStateThenBase)
{
    SiteSyncRecord r = record(u"A"_s);
    SiteDesign design;
    const struct
    {
        bool missing;
        bool conflict;
        std::optional<Scenario> base;
        SiteSyncStatus status;
    } cases[] = {
        {true, true, titled(u"A"_s), SiteSyncStatus::deletedOnSite},
        {false, true, titled(u"A"_s), SiteSyncStatus::conflict},
        {false, false, std::nullopt, SiteSyncStatus::pending},
        {false, false, titled(u"A"_s), SiteSyncStatus::synced},
        {false, false,
         Scenario(JSONObject{{u"meta"_s, JSONObject{{u"title"_s, u"A"_s}}},
                             {u"sessions"_s, JSONArray()},
                             {u"viewState"_s, JSONObject{{u"zoom"_s, 2}}}}),
         SiteSyncStatus::pending},
    };
    for (const auto &c : cases) {
        r.remoteMissing = c.missing;
        r.remoteConflict = c.conflict ? std::optional(design) : std::nullopt;
        r.base = c.base;
        EXPECT_EQ(r.status(), c.status);
    }
    EXPECT_EQ(label(SiteSyncStatus::local), u"Sur cet ordinateur"_s);
}

// An account read back holds each synced scenario once, from the state file as from a
// checkpoint, and a record whose copies differ keeps both.
TEST_F(SiteSyncDiskTest, ASyncedRecordReadBackHoldsItsScenarioOnce)
{
    SiteSyncRecord synced = record(u"A"_s), pending = record(u"B"_s);
    synced.base = titled(u"A"_s);
    pending.base = titled(u"B, earlier"_s);
    disk->write({synced, pending}, account);
    SiteSyncRecord staged = pending;
    staged.local = titled(u"B, earlier"_s);
    ASSERT_TRUE(disk->checkpoint(staged, account));

    const QList<SiteSyncRecord> read = disk->read(account);
    ASSERT_EQ(read, (QList{synced, staged}));
    for (const SiteSyncRecord &each : read) {
        SCOPED_TRACE(each.id.toString().toStdString());
        EXPECT_TRUE(each.local.fields.isSharedWith(each.base->fields));
    }
    const SiteSyncRecord apart = SiteSyncRecord::fromJSON(pending.toJSON());
    EXPECT_EQ(apart, pending);
    EXPECT_FALSE(apart.local.fields.isSharedWith(apart.base->fields));
}

TEST(SiteSyncRecord, JSONFormLeavesAbsentFieldsOut)
{
    SiteSyncRecord r = record(u"A"_s);
    const JSONObject bare = r.toJSON().toObject();
    EXPECT_EQ(bare.size(), 3);
    EXPECT_EQ(SiteSyncRecord::fromJSON(bare), r);

    r.lastSyncedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC);
    r.remoteID = 12;
    JSONObject full = r.toJSON().toObject();
    EXPECT_EQ(full.value(u"lastSyncedAt"_s).number(), 60.0);
    EXPECT_EQ(SiteSyncRecord::fromJSON(full), r);
    full.insert(u"readOnly"_s, JSONValue());
    EXPECT_EQ(SiteSyncRecord::fromJSON(full).readOnly, std::nullopt);
    full.remove(u"remoteMissing"_s);
    EXPECT_THROW(SiteSyncRecord::fromJSON(full), SiteSyncError);
    EXPECT_NE((SiteSyncAccount{u"k"_s, u"a"_s}), (SiteSyncAccount{u"k"_s, u"b"_s}));
}

} // namespace

namespace {

TEST(SiteSyncDiskOpen, OneStorePerFolderWhateverTheSpelling)
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"SiteSync"_s);
    std::shared_ptr<SiteSyncDisk> first = SiteSyncDisk::open(folder);
    for (const QString &spelling :
         {folder, QString(folder + u'/'), root.filePath(u"Other/../SiteSync"_s),
          root.filePath(u"./SiteSync"_s)}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(SiteSyncDisk::open(spelling), first);
    }
    EXPECT_NE(SiteSyncDisk::open(root.filePath(u"Elsewhere"_s)), first);
    EXPECT_EQ(first->directory(), folder);

    // What one holder wrote, another holder's checkpoint builds on: there is no second
    // generation table to find it stale.
    const SiteSyncAccount account{u"k"_s, u"ana"_s};
    SiteSyncRecord a = record(u"A"_s);
    first->write({a}, account);
    a.local = titled(u"A2"_s);
    EXPECT_TRUE(SiteSyncDisk::open(folder + u'/')->checkpoint(a, account));
    EXPECT_EQ(first->read(account), QList{a});

    // Once nobody holds it, the next one starts from the files.
    const std::weak_ptr<SiteSyncDisk> gone = first;
    first.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(SiteSyncDisk::open(folder)->read(account), QList{a});
}

} // namespace
