// The workspace's record list, index and change counters, with and without a store.
#include "site/sync/SiteSyncWorkspace.h"

#include "library/OrganizationStore.h"
#include "platform/SafeFiles.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <limits>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Access = SiteSyncWorkspaceAccess;

// Drives one account's record list through commits and checks that the list, the lookup by id and
// the change counters always agree, first in memory and then over a store in a temporary folder.
// Each test builds a workspace with or without a disk, commits lists through the access helper,
// then reads back from the workspace, from the files, or from a second workspace opened on the
// same folder. Later tests block or spoil the files to see which state survives. Writes may be
// queued, so a test that inspects or disturbs files flushes the disk first.
class SiteSyncWorkspaceTest : public ::testing::Test
{
protected:
    // A null disk gives a workspace that lives in memory only. Account and organization are the
    // fixture's own, so a second call with a disk reopens the same account and reads back what the
    // first one stored.
    std::unique_ptr<SiteSyncWorkspace> make(std::shared_ptr<SiteSyncDisk> disk)
    {
        // Never called: nothing here reaches the network.
        auto service = std::make_unique<SiteSyncAPI>(
            QUrl(u"https://site.example.test/api/v1"_s), NetworkSession{},
            []() -> QCoro::Task<QString> { co_return QString(); });
        return std::make_unique<SiteSyncWorkspace>(account, std::move(service), std::move(disk),
                                                   organization);
    }
    // Opens the same folder at every call. The tests flush through a fresh handle while the
    // workspace holds its own, so a flush here has to cover the writes that workspace queued.
    std::shared_ptr<SiteSyncDisk> disk() { return SiteSyncDisk::open(root.filePath(u"Sync"_s)); }
    QString stateFile() { return disk()->accountFolder(account) + u"/state.json"_s; }

    // Declared before the organization store, whose path is built from it: members are initialised
    // in this order and destroyed in reverse, so the folder outlives the store.
    QTemporaryDir root;
    OrganizationStore organization{root.filePath(u"organization.json"_s)};
    SiteSyncAccount account{SiteSyncAPI::accountKey(u"https://site.example.test#user:7"_s),
                            u"ana"_s};
    SiteSyncRecord a = record(u"A"_s), b = record(u"B"_s), c = record(u"C"_s);
};

// The counter rules hold the same in memory and over a store.
TEST_F(SiteSyncWorkspaceTest, CommitsReindexAndCountInMemoryAndOnDisk)
{
    // The memory round writes nothing to the folder, so the store round still starts from an empty
    // list.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "store" : "memory");
        const auto workspace = make(stored ? disk() : nullptr);
        EXPECT_TRUE(workspace->records().isEmpty());
        EXPECT_TRUE(workspace->recordVersions().isEmpty());
        // Told only once the index and the counters are up to date.
        QList<QList<quint64>> seen;
        QObject::connect(workspace.get(), &SiteSyncWorkspace::recordsChanged, [&] {
            QList<quint64> versions;
            for (const SiteSyncRecord &each : workspace->records()) {
                EXPECT_EQ(workspace->record(each.id), each);
                versions.append(workspace->recordVersion(each.id));
            }
            seen.append(versions);
        });

        SiteSyncRecord a2 = a;
        a2.local = titled(u"A2"_s);
        // Traces the counters. A named record is bumped even when its content did not change, as b
        // goes from 1 to 2 in the third step; with none named, every listed record is bumped. In
        // the fourth step c is dropped while a is named, so c's counter stays at 1 and, when c
        // comes back in the last step, goes on to 2.
        const struct
        {
            const char *step;
            QList<SiteSyncRecord> list;
            std::optional<QUuid> changed;
            QHash<QUuid, quint64> versions;
        } steps[] = {
            {"first list", {a, b, c}, std::nullopt, {{a.id, 1}, {b.id, 1}, {c.id, 1}}},
            {"reordered, one named", {c, a2, b}, a.id, {{a.id, 2}, {b.id, 1}, {c.id, 1}}},
            {"unchanged list, one named", {c, a2, b}, b.id, {{a.id, 2}, {b.id, 2}, {c.id, 1}}},
            {"dropped, one named", {a2, b}, a.id, {{a.id, 3}, {b.id, 2}, {c.id, 1}}},
            // Only the counters of records that this commit dropped go.
            {"dropped, none named", {b}, std::nullopt, {{b.id, 3}, {c.id, 1}}},
            {"back, none named", {c, b}, std::nullopt, {{b.id, 4}, {c.id, 2}}},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.step);
            Access::commit(*workspace, step.list, step.changed);
            EXPECT_EQ(workspace->records(), step.list);
            EXPECT_EQ(workspace->recordVersions(), step.versions);
            for (const SiteSyncRecord &each : step.list)
                EXPECT_EQ(workspace->record(each.id), each);
            if (stored) {
                // Read without a flush, so the store has to answer with the committed list even
                // while its write is still waiting.
                EXPECT_EQ(disk()->read(account), step.list);
            }
        }
        // One signal per commit, the unchanged list included. The last one lists the counters in
        // list order: c at 2, then b at 4.
        EXPECT_EQ(seen.size(), qsizetype(std::size(steps)));
        EXPECT_EQ(seen.last(), (QList<quint64>{2, 4}));
        EXPECT_EQ(workspace->record(a.id), std::nullopt);
        EXPECT_EQ(workspace->record(QUuid::createUuid()), std::nullopt);
        // The lookup goes by the id alone and ignores the account part of the identity, so a
        // caller that cares about the account must compare it itself.
        EXPECT_EQ(workspace->record(SyncDocumentIdentity{c.id, u"other"_s}), c);
    }
}

// A local version kept apart joins the list where it stands: the index and the counters of the
// other records stay, and the store gets the whole new list.
TEST_F(SiteSyncWorkspaceTest, ARecordPutFirstBesideAChangedOneKeepsTheOthersAsTheyAre)
{
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "store" : "memory");
        const auto workspace = make(stored ? disk() : nullptr);
        Access::commit(*workspace, {a, b});
        SiteSyncRecord b2 = b, a2 = a, d = record(u"D"_s);
        b2.local = titled(u"B2"_s);
        a2.local = titled(u"A2"_s);
        int told = 0;
        QObject::connect(workspace.get(), &SiteSyncWorkspace::recordsChanged, [&] { ++told; });

        // Position 1 refers to the list before the insertion. The first call turns a, b into c, a,
        // b2; position 1 is then a, so the second call gives d, c, a2, b2.
        Access::commitRecordAdding(*workspace, 1, b2, c);
        Access::commitRecordAdding(*workspace, 1, a2, d);
        const QList<SiteSyncRecord> expected{d, c, a2, b2};
        // Each call changes one record and adds another, yet signals once.
        EXPECT_EQ(told, 2);
        EXPECT_EQ(workspace->records(), expected);
        EXPECT_EQ(workspace->recordVersions(),
                  (QHash<QUuid, quint64>{{a.id, 2}, {b.id, 2}, {c.id, 1}, {d.id, 1}}));
        for (const SiteSyncRecord &each : expected)
            EXPECT_EQ(workspace->record(each.id), each);
        if (stored) {
            // Waits for the queued writes, so the list read next is the one that the second call
            // left.
            disk()->flush();
            EXPECT_EQ(disk()->read(account), expected);
        }
        // A list indexed anew afterwards finds every record where it now stands.
        Access::commit(*workspace, {b2, d, a2}, std::nullopt);
        for (const SiteSyncRecord &each : {b2, d, a2})
            EXPECT_EQ(workspace->record(each.id), each);
        EXPECT_EQ(workspace->record(c.id), std::nullopt);
    }
}

TEST_F(SiteSyncWorkspaceTest, AStoreWithoutStateStartsEmptyAndTheFirstCommitCreatesIt)
{
    const auto workspace = make(disk());
    EXPECT_TRUE(workspace->records().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stateFile()));
    // Naming a does not limit what is stored: b is new as well, so the whole list has to go out,
    // as the second workspace shows.
    Access::commit(*workspace, {a, b}, a.id);
    disk()->flush();
    EXPECT_TRUE(QFileInfo::exists(stateFile()));
    // A later workspace of the account finds them, with fresh counters.
    const auto again = make(disk());
    EXPECT_EQ(again->records(), (QList{a, b}));
    EXPECT_EQ(again->record(b.id), b);
    // The counters are not part of the stored state; they start again with each workspace.
    EXPECT_TRUE(again->recordVersions().isEmpty());
}

TEST_F(SiteSyncWorkspaceTest, AFailedWriteChangesNothing)
{
    const auto workspace = make(disk());
    Access::commit(*workspace, {a, b});
    // The first list must be fully written before its folder is removed, or a write still queued
    // could bring the folder back.
    disk()->flush();
    // The account's folder cannot be made where a file stands (root or not).
    QDir(disk()->accountFolder(account)).removeRecursively();
    SafeFiles::writeReplacing(disk()->accountFolder(account), "in the way");
    int told = 0;
    QObject::connect(workspace.get(), &SiteSyncWorkspace::recordsChanged, [&] { ++told; });
    QObject::connect(workspace.get(), &SiteSyncWorkspace::recordVersionsChanged, [&] { ++told; });
    // All three forms of commit are tried: no record named, one named, and one changed with
    // another added. Each has to throw before it touches the list, the index or the counters.
    EXPECT_THROW(Access::commit(*workspace, {c, b}), FileError);
    EXPECT_THROW(Access::commit(*workspace, {b}, b.id), FileError);
    SiteSyncRecord b2 = b;
    b2.local = titled(u"B2"_s);
    EXPECT_THROW(Access::commitRecordAdding(*workspace, 1, b2, c), FileError);
    // Neither signal may go out for a commit that failed, since listeners would read a change that
    // never happened.
    EXPECT_EQ(told, 0);
    EXPECT_EQ(workspace->records(), (QList{a, b}));
    EXPECT_EQ(workspace->record(a.id), a);
    EXPECT_EQ(workspace->record(c.id), std::nullopt);
    EXPECT_EQ(workspace->recordVersions(), (QHash<QUuid, quint64>{{a.id, 1}, {b.id, 1}}));
}

// One record's change costs a checkpoint of that record, not a rewrite of the account's state.
TEST_F(SiteSyncWorkspaceTest, OneChangedRecordGoesAsItsCheckpoint)
{
    const auto workspace = make(disk());
    Access::commit(*workspace, {a, b});
    disk()->flush();
    // The bytes of the complete state serve as the baseline: a commit that leaves them equal did
    // not rewrite the file.
    const QByteArray state = SafeFiles::read(stateFile());
    const QString checkpoints = disk()->accountFolder(account) + u"/Checkpoints"_s;

    SiteSyncRecord edited = a;
    edited.local = titled(u"edited"_s);
    edited.revision = 4;
    Access::commit(*workspace, {edited, b}, a.id);
    disk()->flush();
    EXPECT_EQ(SafeFiles::read(stateFile()), state);
    EXPECT_EQ(QDir(checkpoints).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(workspace->record(a.id), edited);
    // Opening the account lays the checkpoint over the older state, so the edit is found although
    // the state file still holds the former a.
    EXPECT_EQ(make(disk())->records(), (QList{edited, b}));

    // Naming one record while another changed too, adding one or moving one rewrites the state.
    SiteSyncRecord other = b;
    other.local = titled(u"other"_s);
    // Each list is committed with a named, though a itself no longer changes. A checkpoint of a
    // would lose the change to b in the first list, the new c in the second and the new order in
    // the third.
    const QList<QList<SiteSyncRecord>> rewritten{
        {edited, other}, {edited, other, c}, {c, edited, other}};
    for (const QList<SiteSyncRecord> &list : rewritten) {
        SCOPED_TRACE(list.size());
        const QByteArray before = SafeFiles::read(stateFile());
        Access::commit(*workspace, list, a.id);
        disk()->flush();
        EXPECT_NE(SafeFiles::read(stateFile()), before);
        // A rewritten state already holds the edits, so the checkpoints are removed with it; one
        // left behind could lay an older record over the newer state.
        EXPECT_FALSE(QFileInfo::exists(checkpoints));
        EXPECT_EQ(make(disk())->records(), list);
        for (const SiteSyncRecord &r : list)
            EXPECT_EQ(workspace->record(r.id), r);
    }
}

// Checkpoint files do not pile up without end: past a bound the state is written again, also
// when the account was closed and reopened in between.
TEST_F(SiteSyncWorkspaceTest, CheckpointFilesAreFoldedIntoTheStatePastABound)
{
    QList<SiteSyncRecord> list;
    for (int i = 0; i < 70; ++i)
        list.append(record(QString::number(i)));
    const QString checkpoints = disk()->accountFolder(account) + u"/Checkpoints"_s;
    // Edits a range of records one commit at a time, naming each, so that each edit can go out as
    // a checkpoint of its own. It returns the state file's bytes after the flush, which tell
    // whether the state was rewritten.
    const auto editEach = [&](SiteSyncWorkspace &editing, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            list[i].local = titled(u"edited %1"_s.arg(i));
            Access::commit(editing, list, list[i].id);
        }
        disk()->flush();
        return SafeFiles::read(stateFile());
    };
    auto first = make(disk());
    Access::commit(*first, list);
    const QByteArray complete = editEach(*first, 0, 40);
    // Forty edits of forty different records leave forty files, so the bound is not reached yet.
    EXPECT_EQ(QDir(checkpoints).entryList(QDir::Files).size(), 40);
    first.reset();

    const auto reopened = make(disk());
    // Thirty more edits pass the bound only if the forty files already there are counted. A count
    // starting at zero on reopening would stay below what the first round reached, and the state
    // would keep its old bytes.
    EXPECT_NE(editEach(*reopened, 40, 70), complete);
    EXPECT_LT(QDir(checkpoints).entryList(QDir::Files).size(), 10);
    EXPECT_EQ(make(disk())->records(), list);
}

// A write that failed in the background fails the next commit, which then changes nothing.
TEST_F(SiteSyncWorkspaceTest, AFailedBackgroundWriteFailsTheNextCommit)
{
    const auto workspace = make(disk());
    Access::commit(*workspace, {a, b});
    disk()->flush();
    // A folder standing at this path makes the next write of the state fail.
    ASSERT_TRUE(QDir().mkpath(stateFile() + u".new"_s));
    // This commit does not throw, because its write fails only later in the background. The
    // workspace therefore holds c, a, b while the file still holds a, b.
    Access::commit(*workspace, {c, a, b});
    disk()->flush();
    EXPECT_THROW(Access::commit(*workspace, {c, a}), FileError);
    SiteSyncRecord edited = a;
    edited.local = titled(u"edited"_s);
    // The failure is not forgotten after one throw: as long as the folder stands, a commit that
    // names a single record fails too.
    EXPECT_THROW(Access::commit(*workspace, {c, edited, b}, a.id), FileError);
    EXPECT_EQ(workspace->records(), (QList{c, a, b}));

    ASSERT_TRUE(QDir(stateFile() + u".new"_s).removeRecursively());
    // Only a is named, but c never reached the file either. The whole list has to be written here,
    // since a checkpoint of a alone would leave c out.
    Access::commit(*workspace, {c, edited, b}, a.id);
    EXPECT_EQ(make(disk())->records(), (QList{c, edited, b}));
}

// Closing the account after a failed queued write makes one more try at writing what it holds.
TEST_F(SiteSyncWorkspaceTest, ClosingAfterAFailedBackgroundWriteWritesAgain)
{
    auto workspace = make(disk());
    Access::commit(*workspace, {a, b});
    disk()->flush();
    ASSERT_TRUE(QDir().mkpath(stateFile() + u".new"_s));
    Access::commit(*workspace, {c, a, b});
    disk()->flush();
    // The way is cleared before the workspace closes but no commit follows, so only the closing
    // itself can bring c to the file.
    ASSERT_TRUE(QDir(stateFile() + u".new"_s).removeRecursively());
    workspace.reset();
    EXPECT_EQ(make(disk())->records(), (QList{c, a, b}));
}

TEST_F(SiteSyncWorkspaceTest, AnUnreadableStateFailsConstruction)
{
    QDir().mkpath(disk()->accountFolder(account));
    // Broken JSON must stop the construction. Starting with an empty list instead would let the
    // next commit write over the account's records.
    SafeFiles::writeReplacing(stateFile(), "{");
    EXPECT_THROW(make(disk()), FileError);
}

TEST_F(SiteSyncWorkspaceTest, CountersWrapAndARepeatedIdIndexesItsLaterPosition)
{
    const auto workspace = make(nullptr);
    // Starting from the largest value, one bump wraps to 0 rather than failing, so a counter tells
    // that something changed and not which value is newer.
    Access::setVersion(*workspace, a.id, std::numeric_limits<quint64>::max());
    Access::bumpVersion(*workspace, a.id);
    EXPECT_EQ(workspace->recordVersion(a.id), 0u);

    SiteSyncRecord later = a;
    later.local = titled(u"later"_s);
    // The id of a stands at positions 0 and 2, and the lookup gives the one at 2. The counter
    // rises once for the commit, from 0 to 1, not once per entry.
    Access::commit(*workspace, {a, b, later}, a.id);
    EXPECT_EQ(workspace->record(a.id), later);
    EXPECT_EQ(workspace->recordVersion(a.id), 1u);
}

} // namespace
