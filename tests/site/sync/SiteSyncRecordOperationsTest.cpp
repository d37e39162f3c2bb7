// The workspace's record operations against the double: joining, fetching, copying, resolving
// a conflict, deleting here and on the site, and the working files.
#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioMerge.h"
#include "platform/SafeFiles.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "support/site/sync/SiteWorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Access = SiteSyncWorkspaceAccess;

// Adds a name entry to the meta object that titled() builds. The edit is made on a copy of meta,
// so the copy has to be inserted back into the scenario's fields or the name would be lost.
Scenario named(const QString &name)
{
    Scenario scenario = titled(name);
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, name);
    scenario.fields.insert(u"meta"_s, meta);
    return scenario;
}

// Tests here put records into a workspace, run one operation and compare whole records, so a field
// that changes unexpectedly fails too. asked() hands over the requests sent so far and empties the
// list. A bare call to it therefore discards what the set-up sent, and a later check sees just the
// operation under test.
class SiteSyncRecordOperationsTest : public SiteWorkspaceFixture
{
protected:
    // The fault is taken by value because the kind is written into it: the cases that share
    // gone404 or proxy404 can pass the same constant again and again.
    QString fail(JSONObject fault, const QString &endpoint)
    {
        fault.insert(u"kind"_s, u"reply"_s);
        site.fault(endpoint, std::move(fault));
        return endpoint;
    }
};

TEST_F(SiteSyncRecordOperationsTest, AddLocalPutsEachNewRecordFirst)
{
    const Scenario scenario = named(u"Atelier"_s);
    const SyncDocumentIdentity first = workspace->addLocal(scenario);
    const SyncDocumentIdentity second = workspace->addLocal(scenario);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(second.accountKey, account.key);
    ASSERT_EQ(workspace->records().size(), 2);
    // The second scenario equals the first, so the new record is told apart by its id and must
    // stand ahead of the older one.
    EXPECT_EQ(workspace->records().first().id, second.id);
    // The expected record has nothing but an id and the scenario. Whole equality thus also shows
    // that a new record has no site id, revision, base or conflict.
    SiteSyncRecord expected;
    expected.id = second.id;
    expected.local = scenario;
    EXPECT_EQ(workspace->records().first(), expected);
    // Both versions are 1: adding the second record must not raise the version of the first.
    EXPECT_EQ(workspace->recordVersion(first.id), 1u);
    EXPECT_EQ(workspace->recordVersion(second.id), 1u);
    EXPECT_EQ(disk->read(account), workspace->records());
    EXPECT_TRUE(asked().isEmpty());
}

// Two conditions guard the copy: the record must be marked remoteMissing and must not be
// synchronising. The marked record stays in the list after the copy is made.
TEST_F(SiteSyncRecordOperationsTest, CopyDeletedKeepsTheMarkedRecordAndRefusesOthers)
{
    SiteSyncRecord kept = record(u"vivant"_s);
    SiteSyncRecord gone = record(u"supprimé"_s);
    gone.remoteID = 41;
    gone.revision = 3;
    gone.base = titled(u"avant"_s);
    gone.remoteMissing = true;
    put({kept, gone});

    // One id belongs to a record that is not marked as missing on the site, the other to no
    // record. Both end with the same outcome.
    for (const QUuid &refused : {kept.id, QUuid::createUuid()})
        EXPECT_EQ(outcome([&] { workspace->copyDeleted(refused); }), u"invalidResponse"_s);
    // The same record that is copied successfully further down is refused while it is in the
    // syncing set, so the refusal comes from that set alone.
    Access::setSyncing(*workspace, {gone.id});
    EXPECT_EQ(outcome([&] { workspace->copyDeleted(gone.id); }), u"invalidResponse"_s);
    EXPECT_EQ(workspace->records(), (QList{kept, gone}));

    Access::setSyncing(*workspace, {});
    const SiteSyncRecord copy = workspace->copyDeleted(gone.id);
    // The copy takes just the local content. Site id 41, revision 3 and the base stay behind, so
    // the copy stands as a scenario that was not yet uploaded.
    SiteSyncRecord expected;
    expected.id = copy.id;
    expected.local = gone.local;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(workspace->records(), (QList{copy, kept, gone}));
}

TEST_F(SiteSyncRecordOperationsTest, DownloadToMacMakesOneRecordPerDesign)
{
    const qint64 bo = site.addUser(u"bo"_s, u"bo@example.test"_s);
    const qint64 own = site.createDesign(ana, u"À moi"_s, document(u"À moi"_s));
    const qint64 seen =
        site.createDesign(bo, u"Lu"_s, document(u"Lu"_s), {{QString::number(ana), u"viewer"_s}});
    const qint64 edited = site.createDesign(bo, u"Écrit"_s, document(u"Écrit"_s),
                                            {{QString::number(ana), u"editor"_s}});

    // Two quick requests for one design.
    QCoro::Task<SiteSyncRecord> one = workspace->downloadToMac(own);
    // The second task is created before the first is awaited, so neither can rely on a record that
    // the other has finished. Both must end with the same record, and the list must hold it once.
    QCoro::Task<SiteSyncRecord> two = workspace->downloadToMac(own);
    const SiteSyncRecord fetched = runTask(std::move(one));
    EXPECT_EQ(runTask(std::move(two)), fetched);
    EXPECT_EQ(fetched.remoteID, own);
    EXPECT_EQ(fetched.revision, 1);
    EXPECT_EQ(fetched.local, Scenario(document(u"À moi"_s)));
    // Base and local start out equal, so a fresh download holds no unsent edit.
    EXPECT_EQ(fetched.base, fetched.local);
    EXPECT_TRUE(fetched.lastSyncedAt);
    EXPECT_EQ(fetched.readOnly, std::nullopt);
    EXPECT_EQ(workspace->records(), QList{fetched});
    // Discards the requests of the first downloads. The repeated call below must then return the
    // existing record without asking the site.
    asked();
    EXPECT_EQ(runTask(workspace->downloadToMac(own)), fetched);
    EXPECT_TRUE(asked().isEmpty());

    // A viewer's design is marked read-only with true. For an editor, as for the owner above, the
    // field stays unset rather than becoming false.
    EXPECT_EQ(runTask(workspace->downloadToMac(seen)).readOnly, true);
    EXPECT_EQ(runTask(workspace->downloadToMac(edited)).readOnly, std::nullopt);
    EXPECT_EQ(workspace->records().size(), 3);
    // A design the site does not know fails and leaves no half-made record: the count stays at 3.
    EXPECT_EQ(outcomeOf(workspace->downloadToMac(9999)), u"missing"_s);
    EXPECT_EQ(workspace->records().size(), 3);
}

TEST_F(SiteSyncRecordOperationsTest, KeepBothTakesTheSiteVersionAndKeepsTheLocalOneAsACopy)
{
    // Both languages are tried with and without a name. An unnamed scenario gets the language's
    // word for untitled before the suffix, as in "Sans titre — copie locale".
    const struct
    {
        const char *language;
        QString name;
        QString copyName;
    } cases[] = {
        {"fr", u"Atelier"_s, u"Atelier — copie locale"_s},
        {"fr", QString(), u"Sans titre — copie locale"_s},
        {"en", u"Atelier"_s, u"Atelier — local copy"_s},
        {"en", QString(), u"Untitled — local copy"_s},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.copyName.toStdString());
        // The scope lives for one pass of the loop, so each case builds its copy name in its own
        // language.
        const L10n::Scope language(QString::fromLatin1(each.language));
        SiteSyncRecord conflicted = record(u"ici"_s);
        if (!each.name.isEmpty())
            conflicted.local = named(each.name);
        conflicted.remoteID = 7;
        conflicted.revision = 2;
        // Set to false rather than left unset, so that the check on the copy below can tell a
        // cleared field from one carried over.
        conflicted.readOnly = false;
        SiteDesign site;
        site.id = 7;
        site.revision = 5;
        site.document = titled(u"là-bas"_s);
        conflicted.remoteConflict = site;
        const SiteSyncRecord other = record(u"autre"_s);
        put({other, conflicted});
        // Versions are read after put() and compared as differences, because the workspace is
        // shared by the cases.
        const quint64 otherVersion = workspace->recordVersion(other.id);
        const quint64 conflictedVersion = workspace->recordVersion(conflicted.id);

        const SiteSyncRecord copy = workspace->keepBoth(conflicted.id);
        EXPECT_EQ(copy.local.name(), each.copyName);
        // Undoes the renaming on a copy of the result: the new name goes, the conflicted record's
        // title and its name, if it had one, come back. What remains must equal the old local
        // content, so the title itself is left out of the comparison.
        Scenario renamed = copy.local;
        JSONObject meta = renamed.meta();
        meta.remove(u"name"_s);
        meta.insert(u"title"_s, conflicted.local.meta().value(u"title"_s));
        if (!each.name.isEmpty())
            meta.insert(u"name"_s, each.name);
        renamed.fields.insert(u"meta"_s, meta);
        EXPECT_EQ(renamed, conflicted.local);
        // The optionals are tested for presence, so even a readOnly holding false would fail here.
        EXPECT_FALSE(copy.remoteID || copy.base || copy.remoteConflict || copy.readOnly);

        // The conflicted record takes the site's document as both local and base and moves from
        // revision 2 to 5. Its site id 7 and its readOnly value stay.
        SiteSyncRecord settled = conflicted;
        settled.local = site.document;
        settled.base = site.document;
        settled.revision = 5;
        settled.remoteConflict.reset();
        ASSERT_EQ(workspace->records().size(), 3);
        EXPECT_EQ(workspace->records().at(0), copy);
        EXPECT_EQ(workspace->records().at(1), other);
        // The time of the exchange cannot be foretold, so it is taken from the result, checked to
        // be set, and then left out of the whole comparison.
        settled.lastSyncedAt = workspace->records().at(2).lastSyncedAt;
        EXPECT_TRUE(settled.lastSyncedAt);
        EXPECT_EQ(workspace->records().at(2), settled);
        // Only the two records changed; every lookup still finds its own.
        EXPECT_EQ(workspace->recordVersion(copy.id), 1u);
        // Exactly one step: taking the site version and clearing the conflict must reach the
        // record as a single change.
        EXPECT_EQ(workspace->recordVersion(conflicted.id), conflictedVersion + 1);
        EXPECT_EQ(workspace->recordVersion(other.id), otherVersion);
        for (const SiteSyncRecord &each : workspace->records())
            EXPECT_EQ(workspace->record(each.id), each);
        // What an account opened after a kill finds, once the queued write has landed.
        disk->flush();
        EXPECT_EQ(disk->read(account), workspace->records());
    }
}

TEST_F(SiteSyncRecordOperationsTest, KeepBothRefusesARecordWithoutConflict)
{
    const SiteSyncRecord plain = record(u"calme"_s);
    put({plain});
    const quint64 version = workspace->recordVersion(plain.id);
    // A known record without a conflict and an unknown id are refused alike. The unchanged version
    // below shows that the record was not even committed again.
    for (const QUuid &id : {plain.id, QUuid::createUuid()})
        EXPECT_EQ(outcome([&] { workspace->keepBoth(id); }), u"invalidResponse"_s);
    EXPECT_EQ(workspace->records(), QList{plain});
    EXPECT_EQ(workspace->recordVersion(plain.id), version);
}

// Each case: how the record and the site stand, what the delete ends with, what it asked and
// whether the record is still here.
TEST_F(SiteSyncRecordOperationsTest, DeleteAsksTheSiteOnlyForDesignsItHolds)
{
    const QString deleting = u"delete_design.php"_s, getting = u"get_design.php"_s;
    const JSONObject gone404{
        {u"status"_s, 404},
        {u"json"_s, JSONObject{{u"success"_s, false}, {u"error"_s, u"Scénario introuvable."_s}}}};
    const JSONObject proxy404{{u"status"_s, 404},
                              {u"contentType"_s, u"text/html"_s},
                              {u"body"_s, u"<html>Not Found</html>"_s}};
    // arrange may change the record, the site or the faults. For "already gone", id 987654 gets a
    // 404 on the delete, the follow-up fetch does not find it either, and the record goes. For
    // "404 but still there", the fetch finds the design, so the record stays.
    const struct
    {
        const char *name;
        std::function<void(SiteSyncRecord &)> arrange;
        QString outcome;
        QStringList asked;
        bool kept;
    } cases[] = {
        {"never uploaded", [](SiteSyncRecord &r) { r.remoteID.reset(); }, u"ok"_s, {}, false},
        {"deleted on the site",
         [](SiteSyncRecord &r) { r.remoteMissing = true; },
         u"ok"_s,
         {},
         false},
        {"on the site", [](SiteSyncRecord &) {}, u"ok"_s, {deleting}, false},
        {"no revision",
         [](SiteSyncRecord &r) { r.revision.reset(); },
         u"invalidResponse"_s,
         {},
         true},
        {"newer on the site",
         [&](SiteSyncRecord &r) {
             // The edit moves the site's revision past the one in the record. The delete is sent
             // with the older revision and refused, which protects the newer content.
             site.command(u"edit"_s, {{u"design"_s, *r.remoteID}, {u"title"_s, u"neuf"_s}});
         },
         u"changedBeforeDeletion"_s,
         {deleting},
         true},
        {"already gone",
         [](SiteSyncRecord &r) { r.remoteID = 987654; },
         u"ok"_s,
         {deleting, getting},
         false},
        {"404 but still there", [&](SiteSyncRecord &) { fail(gone404, deleting); },
         u"deletionUnavailable"_s, QStringList{deleting, getting}, true},
        // A 404 page of a proxy is no word of the service: nothing is taken for deleted.
        {"proxy 404 on delete", [&](SiteSyncRecord &) { fail(proxy404, deleting); },
         u"invalidResponse"_s, QStringList{deleting}, true},
        {"proxy 404 on the check",
         [&](SiteSyncRecord &) {
             // Both endpoints get a fault: the delete answers as the service would, which leads to
             // the check, and the check then meets the proxy's page.
             fail(gone404, deleting);
             fail(proxy404, getting);
         },
         u"invalidResponse"_s, QStringList{deleting, getting}, true},
        {"refused",
         [&](SiteSyncRecord &) {
             fail({{u"status"_s, 403}}, deleting);
         },
         u"forbidden"_s, QStringList{deleting}, true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A fault left over from the previous case would otherwise answer a request of this one.
        site.command(u"clearFaults"_s);
        SiteSyncRecord held = synced(ana, u"À supprimer"_s);
        const SiteSyncRecord other = record(u"autre"_s);
        // Runs before put(), so that the workspace holds the record as the case describes it.
        each.arrange(held);
        put({other, held});
        // Writes the file, which gives the check after the delete something to find or miss.
        const QString file = workspace->workingFile(held.id);
        asked();
        // Gathers the syncing set at each signal. Where the site is asked, the record must be held
        // once and then released, on failure as well as on success.
        QList<QSet<QUuid>> holds;
        const QMetaObject::Connection watch =
            QObject::connect(workspace.get(), &SiteSyncWorkspace::syncingChanged,
                             [&] { holds.append(workspace->syncing()); });

        EXPECT_EQ(outcomeOf(workspace->deleteRecord(held.id)), each.outcome);
        // The lambda refers to holds, which ends with this pass of the loop; a connection left in
        // place would write to a dead list in the next case.
        QObject::disconnect(watch);
        EXPECT_EQ(asked(), each.asked);
        EXPECT_EQ(workspace->record(held.id).has_value(), each.kept);
        EXPECT_EQ(QFileInfo::exists(file), each.kept);
        EXPECT_EQ(workspace->record(other.id), other);
        EXPECT_TRUE(workspace->syncing().isEmpty());
        if (!each.asked.isEmpty()) {
            EXPECT_EQ(holds, (QList<QSet<QUuid>>{{held.id}, {}}));
        }
        if (each.kept) {
            // A failed delete leaves the record as it was, including its revision, so the delete
            // can be tried again from the same state.
            EXPECT_EQ(workspace->record(held.id), held);
        }
    }
}

// Both operations refuse with the same two outcomes, busy before unknown here, and neither reaches
// the site or changes the list.
TEST_F(SiteSyncRecordOperationsTest, DeleteAndRemoveRefuseBusyAndUnknownRecords)
{
    const SiteSyncRecord held = synced(ana, u"occupé"_s);
    put({held});
    Access::setSyncing(*workspace, {held.id});
    EXPECT_EQ(outcomeOf(workspace->deleteRecord(held.id)), u"busy"_s);
    EXPECT_EQ(outcome([&] { workspace->remove(held.id); }), u"busy"_s);
    Access::setSyncing(*workspace, {});
    EXPECT_EQ(outcomeOf(workspace->deleteRecord(QUuid::createUuid())), u"missing"_s);
    EXPECT_EQ(outcome([&] { workspace->remove(QUuid::createUuid()); }), u"missing"_s);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(workspace->records(), QList{held});
}

TEST_F(SiteSyncRecordOperationsTest, DeleteRemoteDropsTheSummariesOnlyOnceTheSiteConfirmed)
{
    const qint64 id = site.createDesign(ana, u"Seul sur le site"_s, document(u"Seul"_s));
    SiteDesignSummary alone = listed(id, u"Seul"_s);
    const SiteDesignSummary stale = listed(id, u"encore"_s);
    const SiteDesignSummary other = listed(id + 100, u"autre"_s);
    // Two of the summaries have the same design id but different titles. Deleting must match by
    // id, or the second entry would stay listed.
    Access::setRemoteDesigns(*workspace, {alone, other, stale});

    // Keeps the revision from before the edit on the site. With it the delete is refused, and the
    // list stays complete, duplicates included.
    const SiteDesignSummary outdated = alone;
    site.command(u"edit"_s, {{u"design"_s, id}, {u"title"_s, u"neuf"_s}});
    EXPECT_EQ(outcomeOf(workspace->deleteRemote(outdated)), u"changedBeforeDeletion"_s);
    EXPECT_EQ(workspace->remoteDesigns(), (QList{alone, other, stale}));

    // The site's edit raised the revision from 1 to 2. With the current number the delete passes
    // and both entries for the design go.
    alone.revision = 2;
    EXPECT_EQ(outcomeOf(workspace->deleteRemote(alone)), u"ok"_s);
    EXPECT_EQ(workspace->remoteDesigns(), QList{other});
    EXPECT_TRUE(site.design(id).isNull());
    EXPECT_TRUE(workspace->records().isEmpty());
}

TEST_F(SiteSyncRecordOperationsTest, WorkingFilesAndRemoval)
{
    const SiteSyncRecord held = record(u"fichier"_s);
    put({held});
    const QString expected = disk->accountFolder(account) + u"/Documents/"_s +
                             SyncDocumentIdentity::uuidText(held.id) + u".json"_s;
    // Asking for the path creates no file and needs no record, as the unknown id below shows.
    // workingFile() writes the file and therefore needs the record.
    EXPECT_EQ(workspace->workingFileURL(held.id), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));
    const QUuid unknown = QUuid::createUuid();
    EXPECT_TRUE(workspace->workingFileURL(unknown).endsWith(
        SyncDocumentIdentity::uuidText(unknown) + u".json"_s));
    EXPECT_EQ(outcome([&] { workspace->workingFile(unknown); }), u"missing"_s);

    EXPECT_EQ(workspace->workingFile(held.id), expected);
    // Reads the file back as an imported document, which separates the scenario from the sync
    // identity stored with it. The identity links the file to its record and account.
    const ScenarioDocument written = ScenarioDocument::fromImported(
        Scenario(JSONValue::parse(SafeFiles::read(expected)).toObject()));
    EXPECT_EQ(written.scenario, held.local);
    EXPECT_EQ(written.syncIdentity, (SyncDocumentIdentity{held.id, account.key}));
    EXPECT_FALSE(written.pendingUpload);

    workspace->remove(held.id);
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_TRUE(workspace->records().isEmpty());
    EXPECT_TRUE(disk->read(account).isEmpty());
    // Without a working file too.
    const SiteSyncRecord bare = record(u"nu"_s);
    put({bare});
    EXPECT_EQ(outcome([&] { workspace->remove(bare.id); }), u"ok"_s);
    EXPECT_TRUE(workspace->records().isEmpty());

    // This workspace is made without a store. The record is there, so "missing" here means that
    // there is no place for its file.
    const auto memoryOnly = make(nullptr);
    Access::commit(*memoryOnly, {bare});
    EXPECT_EQ(outcome([&] { memoryOnly->workingFileURL(bare.id); }), u"missing"_s);
    EXPECT_EQ(outcome([&] { memoryOnly->workingFile(bare.id); }), u"missing"_s);
}

// A site copy that replaces the record's content must not take unsent edits with it.
TEST_F(SiteSyncRecordOperationsTest, ADowngradeToViewerKeepsUnsentContentAsACopy)
{
    SiteSyncRecord held = synced(ana, u"Atelier"_s);
    // Differs from the base just by its name entry, which is enough to count as edited content.
    held.local = named(u"Atelier"_s);
    held.base = titled(u"Atelier"_s);
    SiteDesign design;
    design.id = *held.remoteID;
    design.revision = 2;
    design.document = titled(u"Atelier du site"_s);
    design.role = u"viewer"_s;
    // The base plus one view state entry. Which key comes first does not matter, since any of them
    // must be ignored when looking for unsent work.
    Scenario withLayout = *held.base;
    withLayout.fields.insert(ScenarioMerge::viewStateKeys().values().first(),
                             JSONObject{{u"zoom"_s, 2}});

    // A copy is kept when the role is viewer and the local content may exist nowhere else. Without
    // a base nothing shows it was sent, so it is kept; content equal to the site's document needs
    // no copy even though it differs from the base.
    const struct
    {
        const char *name;
        Scenario local;
        std::optional<Scenario> base;
        std::optional<QString> role;
        bool kept;
    } cases[] = {
        {"content edited, viewer", held.local, held.base, u"viewer"_s, true},
        {"no base, viewer", held.local, std::nullopt, u"viewer"_s, true},
        {"only the view state", withLayout, held.base, u"viewer"_s, false},
        {"same as the site", design.document, held.base, u"viewer"_s, false},
        {"content edited, editor", held.local, held.base, u"editor"_s, false},
        {"content edited, no role", held.local, held.base, std::nullopt, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        SiteSyncRecord r = held;
        r.local = each.local;
        r.base = each.base;
        SiteDesign d = design;
        d.role = each.role;
        const std::optional<SiteSyncRecord> copy = SiteSyncLocalCopy::keptBeforeViewer(r, d);
        ASSERT_EQ(copy.has_value(), each.kept);
        if (copy) {
            EXPECT_NE(copy->id, r.id);
            EXPECT_EQ(copy->local.name(), u"Atelier — copie locale"_s);
            EXPECT_FALSE(copy->remoteID || copy->base || copy->revision || copy->readOnly);
        }
    }
}

} // namespace
