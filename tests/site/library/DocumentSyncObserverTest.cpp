// One open document and its record kept in step against the web service's double: edits reach
// the site, site edits come back merged as one undo step, a file newer than its record is never
// reverted to it, and the window's going stages what is pending.
#include "site/library/DocumentSyncObserver.h"

#include "editor/DocumentController.h"
#include "editor/EditorState.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"
#include "site/account/SiteSyncAPI.h"
#include "site/library/DocumentCollaboration.h"
#include "site/library/DocumentSync.h"
#include "support/editor/EditorDocuments.h"
#include "support/site/sync/EngineFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Drives a DocumentSyncObserver between one EditorState and the fixture's workspace, with a double
// playing the site. An edit applied to the binding is first staged into the record's local
// scenario and then sent; the other way, a sync merges the site's copy into the record and the
// result appears in the editor. Tests write a file carrying a record's identity, open it and then
// attach the observer, in that order, because the identity ties the window to its record. The
// observer is given pointers to the editor, checkpoint and workspace, so these have to outlive it.
class DocumentSyncObserverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ScenarioFolder::remember(files.path());
    }

    // Writes the file directly, without the controller or the workspace, so that a test can make
    // it differ from its record. The last argument of data leaves the upload marker out.
    QString write(const QString &name, const Scenario &scenario,
                  const std::optional<SyncDocumentIdentity> &identity)
    {
        const QString path = files.filePath(name);
        SafeFiles::writeNew(path, ScenarioDocument::data(scenario, identity, false));
        return path;
    }

    // Opens the file and wraps it in an editor that the fixture owns. The vector holds pointers,
    // so a returned reference stays valid when a later call makes the vector grow.
    EditorState &open(const QString &path)
    {
        OpenDocument *document = controller.open(path);
        editors.push_back(std::make_unique<EditorState>(document, applicationContext(controller)));
        return *editors.back();
    }

    // Attaches an observer to an editor that is already open, with the editor's present scenario
    // as the checkpoint. The checkpoint is a single fixture member passed by address, so a test
    // should keep one such observer alive at a time. online is captured by value and cannot change
    // afterwards.
    std::unique_ptr<DocumentSyncObserver> observe(EditorState &editor, bool online = true)
    {
        checkpoint = editor.scenario();
        return std::make_unique<DocumentSyncObserver>(DocumentSyncObserver::Setup{
            .editor = &editor,
            .checkpoint = &checkpoint,
            .workspace = workspace.get(),
            .online = [online] { return online; },
        });
    }

    SyncDocumentIdentity identityOf(const QUuid &id) const { return {id, account.key}; }

    // Reads a meta field from the design held by the double, not from the workspace's record,
    // which lets a test tell an edit that was sent from one that was only staged. The tests
    // compare an absent field with JSONValue().
    JSONValue siteMeta(const QUuid &id, const QString &key)
    {
        return site.design(remoteOf(id))
            .toObject()
            .value(u"document"_s)
            .toObject()
            .value(u"meta"_s)
            .toObject()
            .value(key);
    }

    static JSONValue metaOf(const Scenario &scenario, const QString &key)
    {
        return scenario.meta().value(key);
    }

    QTemporaryDir files;
    DocumentController controller;
    // Declared after controller so that it is destroyed first: the editors are built on documents
    // that the controller opened.
    std::vector<std::unique_ptr<EditorState>> editors;
    Scenario checkpoint;
    const Scenario plan = scenarioWith({});
};

TEST_F(DocumentSyncObserverTest, EditsReachTheSiteAndSiteEditsComeBackAsOneUndoStep)
{
    const QUuid id = add(plan);
    EditorState &editor = open(write(u"Plan.json"_s, plan, identityOf(id)));
    const auto observer = observe(editor);
    ScenarioBinding &binding = editor.binding();

    binding.apply([](const Scenario &s) { return withMeta(s, u"a"_s, u"window"_s); });
    // Waiting for syncing() to empty as well keeps the next site command from overlapping an
    // exchange that is still under way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return siteMeta(id, u"a"_s) == JSONValue(u"window"_s) && workspace->syncing().isEmpty();
        },
        8000));

    // Another client edits one field while this window types in another, not yet staged.
    site.command(u"editMeta"_s,
                 {{u"design"_s, remoteOf(id)}, {u"meta"_s, JSONObject{{u"b"_s, u"site"_s}}}});
    binding.apply([](const Scenario &s) { return withMeta(s, u"c"_s, u"typing"_s); });
    // Counted after the typing, so the step for c is already included and the one extra step
    // expected below is the merge alone.
    const int steps = binding.undoStack()->count();
    EXPECT_EQ(sync(id), u"ok"_s);
    const Scenario shown = editor.scenario();
    // Both sides start from a = window; the site adds b and the window adds c. The changes touch
    // different fields, so the merge keeps all three.
    EXPECT_EQ(metaOf(shown, u"b"_s), JSONValue(u"site"_s));
    EXPECT_EQ(metaOf(shown, u"c"_s), JSONValue(u"typing"_s));
    EXPECT_EQ(metaOf(shown, u"a"_s), JSONValue(u"window"_s));
    EXPECT_EQ(binding.undoStack()->count(), steps + 1);
    // The record must hold c as well, so the merge took in the window's typing and not just the
    // last staged scenario.
    EXPECT_EQ(get(id).local, shown);

    // Undoing the site's edit is an edit of this window like any other.
    binding.undoStack()->undo();
    // One undo takes back b alone, because the merge is a step of its own above the one that typed
    // c.
    EXPECT_EQ(metaOf(editor.scenario(), u"b"_s), JSONValue());
    EXPECT_EQ(metaOf(editor.scenario(), u"c"_s), JSONValue(u"typing"_s));
    // Until the reply is in: the site applies the save before the workspace hears of it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return siteMeta(id, u"b"_s) == JSONValue() && workspace->syncing().isEmpty(); },
        8000));
    EXPECT_EQ(siteMeta(id, u"c"_s), JSONValue(u"typing"_s));
}

// The window changed a value a moment before the site's copy of the same value arrives: the
// merge sees the window's value, and both are kept for the conflict sheet rather than the
// window's quietly winning over the co-editor's.
TEST_F(DocumentSyncObserverTest, AnUnstagedEditOfAValueTheSiteChangedTooIsKeptAsAConflict)
{
    const QUuid id = add(plan);
    EditorState &editor = open(write(u"Plan.json"_s, plan, identityOf(id)));
    const auto observer = observe(editor);
    site.command(u"editMeta"_s,
                 {{u"design"_s, remoteOf(id)}, {u"meta"_s, JSONObject{{u"b"_s, u"site"_s}}}});
    editor.binding().apply([](const Scenario &s) { return withMeta(s, u"b"_s, u"window"_s); });
    // Confirms the starting point: the window's b is still waiting to be staged when the sync
    // begins, so the merge has to fetch it from the window.
    ASSERT_TRUE(observer->stagePending());

    // A conflict does not make the sync fail: the result is still ok, and the site's version is
    // kept on the record as remoteConflict.
    EXPECT_EQ(sync(id), u"ok"_s);
    const SiteSyncRecord held = get(id);
    ASSERT_TRUE(held.remoteConflict);
    EXPECT_EQ(metaOf(held.remoteConflict->document, u"b"_s), JSONValue(u"site"_s));
    EXPECT_EQ(metaOf(held.local, u"b"_s), JSONValue(u"window"_s));
    // Neither side gives way while the conflict is open: the window and the record keep b =
    // window, and the site keeps b = site.
    EXPECT_EQ(editor.scenario(), held.local);
    EXPECT_EQ(siteMeta(id, u"b"_s), JSONValue(u"site"_s));
}

TEST_F(DocumentSyncObserverTest, AFileNewerThanItsRecordIsMergedNeverRevertedToIt)
{
    const Scenario edited = withMeta(plan, u"a"_s, u"file"_s);
    // working is the record's local scenario, and expected is what both window and record must
    // hold once the observer is attached. In the first case the record still equals the base, so
    // the file's a = file stands alone. In the second the record has added b = site to the same
    // base, so the result carries both fields.
    const struct
    {
        const char *name;
        Scenario working;
        Scenario expected;
    } cases[] = {
        {"a checkpoint that never landed", plan, edited},
        {"the site's change merged into the record only", withMeta(plan, u"b"_s, u"site"_s),
         withMeta(edited, u"b"_s, u"site"_s)},
    };
    // Numbers the file names, since the file of an earlier case is still in the folder.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SiteSyncRecord r = record(u"Plan"_s);
        r.local = c.working;
        r.base = plan;
        r.remoteID = 99;
        r.revision = 1;
        // Starts from the present records so that the commit keeps those of earlier cases.
        QList<SiteSyncRecord> list = workspace->records();
        list.append(r);
        SiteSyncWorkspaceAccess::commit(*workspace, list, r.id);
        EditorState &editor = open(write(u"Plan %1.json"_s.arg(++n), edited, identityOf(r.id)));
        // Offline, and with no wait before the checks: the merge has to be finished when the
        // constructor returns, and it cannot have come from an exchange with the site.
        const auto observer = observe(editor, false);
        EXPECT_EQ(editor.scenario(), c.expected);
        EXPECT_EQ(get(r.id).local, c.expected);
        // A merge without a conflict leaves the user no message.
        EXPECT_EQ(editor.message(), std::nullopt);
    }
}

// The delays a window's edit waits at their production values: staged after 0.4 s, and for a
// scenario someone else can open, sent after 1 s rather than the 3 s of a private one.
TEST_F(DocumentSyncObserverTest, ASharedScenariosEditIsStagedThenSentAtTheRealDelays)
{
    // Does nothing except report the scenario as shared, so that answer is the only thing it can
    // bring to the timing.
    struct Shared : DocumentCollaboration
    {
        bool shared() const override { return true; }
        void noteLocalChange(const Scenario &, const Scenario &) override {}
        void startPresence(SiteSyncWorkspace &, const QUuid &) override {}
        void stopPresence() override {}
    } collaboration;
    const QUuid id = add(plan);
    EditorState &editor = open(write(u"Plan.json"_s, plan, identityOf(id)));
    // observe has no parameter for a collaboration, so this test sets the checkpoint and builds
    // the observer itself.
    checkpoint = editor.scenario();
    DocumentSyncObserver observer({
        .editor = &editor,
        .checkpoint = &checkpoint,
        .workspace = workspace.get(),
        .collaboration = &collaboration,
        .online = [] { return true; },
    });
    QElapsedTimer clock;
    clock.start();
    editor.binding().apply([](const Scenario &s) { return withMeta(s, u"a"_s, u"soon"_s); });
    // One edit raises both flags. They clear separately, the first when the edit is staged and the
    // second when it is sent, which is what the two waits below measure.
    ASSERT_TRUE(observer.stagePending() && observer.syncPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !observer.stagePending(); }, 3000));
    const qint64 staged = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !observer.syncPending(); }, 5000));
    const qint64 sent = clock.elapsed();
    // Coarse timers may fire 5 % early.
    EXPECT_GE(staged, 380);
    // The lower bounds are the delays less 5 %: 400 ms gives 380 and 1000 ms gives 950. The upper
    // bound of 2500 for sending leaves room for a slow machine, yet stays under the 2850 at which
    // a 3 s timer could first fire.
    EXPECT_LT(staged, 950);
    EXPECT_GE(sent, 950);
    EXPECT_LT(sent, 2500);
    EXPECT_EQ(metaOf(get(id).local, u"a"_s), JSONValue(u"soon"_s));
}

TEST_F(DocumentSyncObserverTest, ClosingStagesThePendingEditAndHandsItsSyncOver)
{
    const QUuid id = add(plan);
    EditorState &editor = open(write(u"Plan.json"_s, plan, identityOf(id)));
    auto observer = observe(editor);
    editor.binding().apply([](const Scenario &s) { return withMeta(s, u"a"_s, u"last"_s); });
    ASSERT_TRUE(observer->stagePending());
    // Destroying the observer stands for the window's closing. Nothing waits between the edit and
    // this line, so the staging timer gets no chance to run and the destructor has to stage the
    // edit.
    observer.reset();
    EXPECT_EQ(metaOf(get(id).local, u"a"_s), JSONValue(u"last"_s));
    // The observer is gone, so the sync must now be scheduled with the workspace, or the edit
    // would stay unsent.
    EXPECT_TRUE(workspace->automatic().automaticSyncScheduled(id));
}

TEST_F(DocumentSyncObserverTest, TheRecordsReadOnlyMarkHoldsWhileTheObserverLives)
{
    SiteSyncRecord r = record(u"Plan"_s);
    r.local = plan;
    r.readOnly = true;
    SiteSyncWorkspaceAccess::commit(*workspace, {r}, r.id);
    EditorState &editor = open(write(u"Plan.json"_s, plan, identityOf(r.id)));
    // Offline, so the lock has to come from the record's own mark and not from a fresh listing.
    auto observer = observe(editor, false);
    EXPECT_TRUE(editor.readOnly());
    observer.reset();
    // The lock goes with the observer, although the record itself is still marked read-only.
    EXPECT_FALSE(editor.readOnly());
}

// The owner makes this teacher a viewer: the listing that says so turns the window read-only at
// once, and what the window held but never sent is kept as a named copy that the window names.
TEST_F(DocumentSyncObserverTest, MadeAViewerTheWindowLocksAtOnceAndNamesTheKeptCopy)
{
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    const Scenario shared = withMeta(plan, u"name"_s, u"Atelier"_s);
    // Bea owns the design and ana, whose workspace this is, starts as an editor, so there is a
    // right to take away.
    const qint64 design =
        site.createDesign(bea, u"Atelier"_s, shared.fields, {{QString::number(ana), u"editor"_s}});
    SiteSyncRecord r = record(u"Atelier"_s);
    // The site's design, the file and the record's local and base all start equal, so the edit
    // made below is the only difference to keep.
    r.local = shared;
    r.base = shared;
    r.remoteID = design;
    r.revision = 1;
    SiteSyncWorkspaceAccess::commit(*workspace, {r}, r.id);
    EditorState &editor = open(write(u"Atelier.json"_s, shared, identityOf(r.id)));
    const auto observer = observe(editor);
    // Made while editing is still allowed and not waited for, so that it is pending when the role
    // changes.
    editor.binding().apply([](const Scenario &s) { return withMeta(s, u"a"_s, u"unsent"_s); });

    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    const QString owner = site.issueTokens(bea).first;
    // The role change goes through a second client carrying Bea's token, because it is the owner's
    // act and not one of the account under test.
    const SiteSyncAPI asOwner(base, session,
                              [owner]() -> QCoro::Task<QString> { co_return owner; });
    runTask(asOwner.setRole(design, ana, SiteShareRole::viewer));
    runTask(workspace->refresh());
    EXPECT_TRUE(editor.readOnly());
    // apply returns false for a refused edit. This is checked before any wait for the record, so
    // the refresh alone must have locked the window.
    EXPECT_FALSE(editor.binding().apply(
        [](const Scenario &s) { return withMeta(s, u"a"_s, u"refused"_s); }));

    // The record's mark may follow the window's lock, so the test waits for it and for the
    // exchange to end before it looks for the copy.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return get(r.id).readOnly == true && workspace->syncing().isEmpty(); }, 8000));
    EXPECT_EQ(editor.scenario(), shared);
    EXPECT_TRUE(editor.readOnly());
    const QString copyName = u"Atelier — copie locale"_s;
    // The copy is a new record whose id the test does not know, so it is looked up by its name.
    const auto kept =
        std::find_if(workspace->records().begin(), workspace->records().end(),
                     [&](const SiteSyncRecord &each) { return each.local.name() == copyName; });
    ASSERT_NE(kept, workspace->records().end());
    EXPECT_EQ(metaOf(kept->local, u"a"_s), JSONValue(u"unsent"_s));
    // With no remoteID, the copy is a separate record and not a second link to Bea's design.
    EXPECT_FALSE(kept->remoteID);
    ASSERT_TRUE(editor.message());
    EXPECT_TRUE(editor.message()->contains(u"« "_s + copyName + u" »"_s))
        << editor.message()->toStdString();
    // The unsent value lives in the copy only; the design on the site never received it.
    EXPECT_EQ(siteMeta(r.id, u"a"_s), JSONValue());
}

TEST_F(DocumentSyncObserverTest, ADocumentOfAnotherAccountIsLeftAlone)
{
    // The id does belong to a record in this workspace. Only the account key will differ, which
    // shows that a matching id is not enough.
    const QUuid id = add(plan);
    EditorState &editor =
        open(write(u"Plan.json"_s, plan, SyncDocumentIdentity{id, u"another-account"_s}));
    const auto observer = observe(editor);
    editor.binding().apply([](const Scenario &s) { return withMeta(s, u"a"_s, u"mine"_s); });
    EXPECT_FALSE(observer->stagePending());
    EXPECT_FALSE(observer->syncPending());
    // Calling flushStage directly shows that the observer has nothing to stage, not merely that a
    // timer has yet to fire.
    observer->flushStage(false);
    EXPECT_EQ(get(id).local, plan);
}

// The account's cleanup, from the design's deletion on the site to the files and windows.
TEST_F(DocumentSyncObserverTest, ADesignDeletedOnTheSiteTakesItsUnchangedFilesAndWindows)
{
    // Connects the workspace's host to the controller, so that a removed record also reaches files
    // and windows. It has to be set before the sync that discovers the deletion.
    test::hostOf(*workspace).removed = DocumentSync::removedFromSite(controller);
    const QUuid id = add(plan);
    const QString unchanged = write(u"Plan.json"_s, plan, identityOf(id));
    // Both files carry the same identity, but this one has a = kept, which the record lacks. That
    // difference is what saves it from removal.
    const QString edited =
        write(u"Plan bis.json"_s, withMeta(plan, u"a"_s, u"kept"_s), identityOf(id));
    controller.open(unchanged);
    controller.open(edited);
    deleteOnSite(remoteOf(id));

    // Finding the design deleted is a normal outcome: the sync reports ok and the record is
    // removed.
    EXPECT_EQ(sync(id), u"ok"_s);
    EXPECT_FALSE(workspace->record(id));
    EXPECT_FALSE(QFile::exists(unchanged));
    EXPECT_TRUE(QFile::exists(edited));
    // The window of the removed file is closed with it, while the edited file's window stays open.
    ASSERT_EQ(controller.documents().size(), 1);
    EXPECT_EQ(controller.documents().first()->filePath(), edited);
}

} // namespace
