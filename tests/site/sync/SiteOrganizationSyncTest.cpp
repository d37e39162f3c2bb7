/*
 * Checks that folders, favourites and tags travel both ways between the local organization store
 * and the simulated site when a workspace refreshes. A test changes the store directly or the site
 * by command, refreshes, then compares the requests sent, the site's state and the store's
 * archive. The refresh reaches a store through a callback on the workspace's host, so a new
 * workspace or a second store has to be hooked before it takes part. Reading the sent bodies
 * empties the site's request log, so tests read it once beforehand to discard earlier traffic. The
 * last cases hold replies back to test overlapping syncs and a workspace destroyed in mid-request.
 */
#include "library/OrganizationText.h"
#include "site/sync/SiteOrganizationService.h"
#include "support/site/sync/EngineFixture.h"

#include <QSet>
#include <QSignalSpy>

namespace lumetra::test {
namespace {

using Access = SiteSyncWorkspaceAccess;

class SiteOrganizationSyncTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the hook dereferences the workspace at once.
        EngineFixture::SetUp();
        hook(organization);
    }

    // Points the workspace's organization step at the given store, replacing the one hooked
    // before. The callback keeps a reference, so the store must outlive the refreshes that follow.
    // It is set on the current workspace's host and has to be set again once that workspace is
    // replaced.
    void hook(OrganizationStore &store)
    {
        hostOf(*workspace).organization = [this, &store](QList<SiteDesignSummary> items,
                                                         QList<SiteRemoteFolder> folders) {
            return SiteOrganizationService::sync(*workspace, store, std::move(items),
                                                 std::move(folders));
        };
    }

    qint64 design(const QString &title) { return site.createDesign(ana, title, {}); }
    QString refresh() { return outcomeOf(workspace->refresh()); }
    QString key(qint64 designID) const
    {
        return OrganizationStore::remoteKey(account.key, designID);
    }

    // Another client of ana's changes the organization on the site.
    JSONObject organizeOnSite(JSONObject body)
    {
        // The command acts as ana but bypasses the app's endpoint, so these changes do not show up
        // among the sent bodies.
        body.insert(u"user"_s, ana);
        return site.command(u"organize"_s, std::move(body)).toObject();
    }
    qint64 folderOnSite(const QString &name, const QString &color)
    {
        const JSONObject reply = organizeOnSite(
            {{u"action"_s, u"create_folder"_s}, {u"name"_s, name}, {u"color"_s, color}});
        return qint64(reply.value(u"id"_s).number().value());
    }
    // Sets the whole entry at once: tags left out of the list are dropped, and no folder is sent
    // as an explicit null, which takes the design out of its folder.
    void fileOnSite(qint64 designID, std::optional<qint64> folder, bool favorite,
                    const QStringList &tags)
    {
        JSONArray list;
        for (const QString &tag : tags)
            list.append(tag);
        organizeOnSite({{u"action"_s, u"set_organization"_s},
                        {u"designId"_s, designID},
                        {u"folderId"_s, folder ? JSONValue(*folder) : JSONValue(nullptr)},
                        {u"favorite"_s, favorite},
                        {u"tags"_s, list}});
    }

    QList<JSONObject> siteFolders()
    {
        QList<JSONObject> folders;
        for (const JSONValue &each : site.command(u"folders"_s).toArray())
            folders.append(each.toObject());
        return folders;
    }
    // The site's entry of ana's for the design: folder (0 for none), favourite, tags.
    std::tuple<qint64, bool, QStringList> siteEntry(qint64 designID)
    {
        for (const JSONValue &each : site.command(u"organization"_s).toArray()) {
            const JSONObject entry = each.toObject();
            if (qint64(entry.value(u"design"_s).number().value_or(0)) != designID)
                continue;
            QStringList tags;
            for (const JSONValue &tag : entry.value(u"tags"_s).toArray())
                tags.append(tag.toString());
            return {qint64(entry.value(u"folderId"_s).number().value_or(0)),
                    entry.value(u"isFavorite"_s).boolean().value_or(false), tags};
        }
        // A design without an entry reads the same as one whose entry is empty, so callers cannot
        // tell the two apart.
        return {0, false, {}};
    }

    // The bodies the app sent to the organization endpoint since the last call.
    QList<JSONObject> sentBodies()
    {
        // Takes the whole log, not just the organization requests, so requests to other endpoints
        // are gone from it as well.
        QList<JSONObject> bodies;
        for (const JSONObject &request : site.requests(true)) {
            if (request.value(u"path"_s).toString().endsWith(u"/organize_designs.php"_s))
                bodies.append(
                    JSONValue::parse(request.value(u"body"_s).toString().toUtf8()).toObject());
        }
        return bodies;
    }
    // Compared as a set, the order of the fields does not matter, but a missing or additional
    // field fails the test.
    static QSet<QString> keysOf(const JSONObject &body)
    {
        QSet<QString> keys;
        for (const auto &[name, value] : body)
            keys.insert(name);
        return keys;
    }

    // Looks among the account's visible folders and returns the first with that name. A folder
    // waiting for its deletion on the site is therefore not found.
    ScenarioOrgFolder folderNamed(const QString &name, OrganizationStore *store = nullptr)
    {
        for (const ScenarioOrgFolder &each :
             (store ? store : &organization)->visibleFolders(account.key)) {
            if (each.name == name)
                return each;
        }
        // A non-fatal failure: the test goes on with an empty folder, which has no site id.
        ADD_FAILURE() << "no folder " << name.toStdString();
        return {};
    }
};

TEST_F(SiteOrganizationSyncTest, LocalFoldersFavouritesAndTagsReachTheSite)
{
    const qint64 plan = design(u"Plan"_s);
    ASSERT_EQ(refresh(), u"ok"_s);
    // The name carries stray spaces on purpose: "  Sorties   scolaires " must reach the site as
    // "Sorties scolaires". The last argument is what puts autoNumber in the request.
    const ScenarioOrgFolder trips = organization.createFolder(u"  Sorties   scolaires "_s,
                                                              FolderColor::Teal, account.key, true);
    organization.setOrganization({trips.id, true, {u"cycle 3"_s, u"Maths"_s}}, key(plan), {});
    sentBodies();

    ASSERT_EQ(refresh(), u"ok"_s);
    QList<JSONObject> sent = sentBodies();
    // One request for the folder, then one for the design. The order matters, since the design's
    // entry needs the site's folder id, which is known only from the reply to the creation.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(keysOf(sent[0]),
              (QSet<QString>{u"action"_s, u"name"_s, u"color"_s, u"autoNumber"_s}));
    EXPECT_EQ(sent[0].value(u"action"_s).toString(), u"create_folder"_s);
    EXPECT_EQ(sent[0].value(u"autoNumber"_s).boolean(), true);
    EXPECT_EQ(keysOf(sent[1]),
              (QSet<QString>{u"action"_s, u"designId"_s, u"folderId"_s, u"favorite"_s, u"tags"_s}));
    const QList<JSONObject> folders = siteFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].value(u"name"_s).toString(), u"Sorties scolaires"_s);
    EXPECT_EQ(folders[0].value(u"color"_s).toString(), u"teal"_s);
    const qint64 siteID = qint64(folders[0].value(u"id"_s).number().value());
    // The local folder has taken the id from the reply; later renames and the deletion address the
    // site's folder by it.
    EXPECT_EQ(folderNamed(u"Sorties scolaires"_s).remoteID, siteID);
    EXPECT_EQ(siteEntry(plan),
              std::make_tuple(siteID, true, QStringList{u"cycle 3"_s, u"Maths"_s}));
    // Nothing changed since: nothing is sent.
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_TRUE(sentBodies().isEmpty());

    // Three changes to the store give two requests: the new name and colour travel together in one
    // folder update, and the design's entry follows.
    organization.renameFolder(trips.id, u"Sorties"_s, std::nullopt);
    organization.setFolderColor(trips.id, FolderColor::Amber);
    organization.setOrganization({std::nullopt, true, {u"Maths"_s}}, key(plan), {});
    ASSERT_EQ(refresh(), u"ok"_s);
    sent = sentBodies();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(keysOf(sent[0]), (QSet<QString>{u"action"_s, u"id"_s, u"name"_s, u"color"_s}));
    EXPECT_EQ(sent[1].value(u"folderId"_s), JSONValue(nullptr));
    EXPECT_EQ(siteFolders()[0].value(u"name"_s).toString(), u"Sorties"_s);
    EXPECT_EQ(siteFolders()[0].value(u"color"_s).toString(), u"amber"_s);
    EXPECT_EQ(siteEntry(plan), std::make_tuple(qint64(0), true, QStringList{u"Maths"_s}));

    // A folder the site knows waits, hidden, until the site has deleted it too.
    organization.deleteFolder(trips.id);
    EXPECT_EQ(organization.archive().folders.size(), 1);
    ASSERT_EQ(refresh(), u"ok"_s);
    sent = sentBodies();
    // The design had already left the folder in the previous round, so the deletion goes out
    // alone.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(keysOf(sent[0]), (QSet<QString>{u"action"_s, u"id"_s}));
    EXPECT_TRUE(siteFolders().isEmpty());
    EXPECT_TRUE(organization.archive().folders.isEmpty());
    EXPECT_EQ(organization.syncProblem(), std::nullopt);
}

TEST_F(SiteOrganizationSyncTest, ChangesOnTheSiteReachTheStoreAndAreRememberedAcrossLaunches)
{
    const qint64 plan = design(u"Plan"_s);
    // The colour is padded and capitalised to show that it is normalised on arrival, to Rose. The
    // unknown "magenta" of the next folder falls back to Slate.
    const qint64 projects = folderOnSite(u"Projets"_s, u" Rose\n"_s);
    folderOnSite(u"Divers"_s, u"magenta"_s);
    fileOnSite(plan, projects, true, {u"a"_s, u"b"_s});
    // With the plan this makes six designs with marks. Signalling for each item would give seven
    // changes with the one for folders, instead of two.
    for (int i = 0; i < 5; ++i)
        fileOnSite(design(u"Séance"_s), std::nullopt, true, {});

    // Taken in one change of the store for the folders and one for the items, not one per item.
    QSignalSpy changes(&organization, &OrganizationStore::archiveChanged);
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(changes.count(), 2);
    // What was taken in from the site must not be sent back as if it were a local change.
    EXPECT_TRUE(sentBodies().isEmpty());
    const ScenarioOrgFolder local = folderNamed(u"Projets"_s);
    EXPECT_EQ(local.color, FolderColor::Rose);
    EXPECT_EQ(local.remoteID, projects);
    EXPECT_EQ(local.accountKey, account.key);
    EXPECT_EQ(folderNamed(u"Divers"_s).color, FolderColor::Slate);
    EXPECT_EQ(organization.organization(key(plan)),
              (ItemOrganization{local.id, true, {u"a"_s, u"b"_s}}));

    // Taken back from the site rather than merged with what this computer had.
    organizeOnSite({{u"action"_s, u"update_folder"_s},
                    {u"id"_s, projects},
                    {u"name"_s, u"Projets 2026"_s},
                    {u"color"_s, u"green"_s}});
    // Nothing changed locally since the last agreement, so the site's values replace the local
    // ones. A union would have kept the tag "a" and the favourite.
    fileOnSite(plan, projects, false, {u"b"_s});
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_TRUE(sentBodies().isEmpty());
    EXPECT_EQ(folderNamed(u"Projets 2026"_s).color, FolderColor::Green);
    EXPECT_EQ(organization.organization(key(plan)), (ItemOrganization{local.id, false, {u"b"_s}}));

    // What was agreed outlives the store: a relaunch still tells a removal on the site.
    OrganizationStore relaunched(organization.filePath());
    // From here on refreshes work on the second store, read from the same file; the fixture's own
    // store no longer follows.
    hook(relaunched);
    fileOnSite(plan, projects, false, {});
    organizeOnSite({{u"action"_s, u"delete_folder"_s}, {u"id"_s, projects}});
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_TRUE(sentBodies().isEmpty());
    EXPECT_EQ(relaunched.organization(key(plan)), ItemOrganization{});
    EXPECT_FALSE(relaunched.folder(local.id));
    // Only "Divers" is left, which the site did not delete.
    EXPECT_EQ(relaunched.visibleFolders(account.key).size(), 1);
}

TEST_F(SiteOrganizationSyncTest, WhenBothSidesChangedTheComputerWinsAndTagsAreMergedAsSets)
{
    const qint64 plan = design(u"Plan"_s);
    // This first sync sets the agreed state that later changes are measured against: "Commun" in
    // Slate, and the plan with no folder, no favourite and the tag "x".
    const ScenarioOrgFolder shared =
        organization.createFolder(u"Commun"_s, FolderColor::Slate, account.key, false);
    organization.setOrganization({std::nullopt, false, {u"x"_s}}, key(plan), {});
    ASSERT_EQ(refresh(), u"ok"_s);
    const qint64 sharedID = folderNamed(u"Commun"_s).remoteID.value();
    // Created after that sync, so nothing has been agreed on for this design yet.
    const qint64 other = design(u"Autre"_s);

    const ScenarioOrgFolder here =
        organization.createFolder(u"Ici"_s, FolderColor::Teal, account.key, false);
    // Against the agreed tag "x", the computer drops it and adds "local", while the site keeps it
    // and adds "site". Applying both changes gives "local" and "site"; a plain union would have
    // brought "x" back.
    organization.setOrganization({here.id, true, {u"local"_s}}, key(plan), {});
    organization.renameFolder(shared.id, u"Commun ici"_s, std::nullopt);
    const qint64 there = folderOnSite(u"Là-bas"_s, u"purple"_s);
    fileOnSite(plan, there, false, {u"x"_s, u"site"_s});
    organizeOnSite({{u"action"_s, u"update_folder"_s},
                    {u"id"_s, sharedID},
                    {u"name"_s, u"Commun là-bas"_s},
                    {u"color"_s, u"rose"_s}});
    // Never agreed on: each side's marks are kept, the site's folder fills an empty one.
    organization.setOrganization({std::nullopt, true, {u"a"_s}}, key(other), {});
    // With no agreed state there is no removal to detect: the tags "a" and "b" are joined, the
    // favourite set on one side stays, and the site's folder is used because the computer has
    // none.
    fileOnSite(other, there, false, {u"b"_s});

    ASSERT_EQ(refresh(), u"ok"_s);
    const qint64 hereID = folderNamed(u"Ici"_s).remoteID.value();
    EXPECT_EQ(siteEntry(plan), std::make_tuple(hereID, true, QStringList{u"local"_s, u"site"_s}));
    EXPECT_EQ(organization.organization(key(plan)),
              (ItemOrganization{here.id, true, {u"local"_s, u"site"_s}}));
    EXPECT_EQ(siteEntry(other), std::make_tuple(there, true, QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(organization.organization(key(other)),
              (ItemOrganization{folderNamed(u"Là-bas"_s).id, true, {u"a"_s, u"b"_s}}));
    bool renamed = false;
    for (const JSONObject &folder : siteFolders())
        renamed = renamed || folder.value(u"name"_s).toString() == u"Commun ici"_s;
    EXPECT_TRUE(renamed);
    // The folder is decided as a whole. The computer changed just the name and the site changed
    // the colour too, yet the computer's Slate stands along with its name.
    EXPECT_EQ(folderNamed(u"Commun ici"_s).color, FolderColor::Slate);
}

TEST_F(SiteOrganizationSyncTest, TheCreatedFolderIsStoredAsTheSiteAnswered)
{
    // Each case rewrites fields in the site's reply to the creation. The folder is always created
    // as "Carnet" in Rose, so a stored value that differs can only come from the reply; the last
    // case leaves the colour alone and keeps Rose.
    const struct
    {
        const char *name;
        JSONObject set;
        QString storedName;
        FolderColor storedColor;
    } cases[] = {
        {"colour with capitals and spaces",
         {{u"folder.color"_s, u"  TEAL\n"_s}},
         u"Carnet"_s,
         FolderColor::Teal},
        {"unknown colour", {{u"folder.color"_s, u"magenta"_s}}, u"Carnet"_s, FolderColor::Slate},
        {"name numbered by the site",
         {{u"folder.name"_s, u"Carnet 2"_s}},
         u"Carnet 2"_s,
         FolderColor::Rose},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const ScenarioOrgFolder &each : organization.visibleFolders(account.key))
            organization.deleteFolder(each.id);
        // Sends the deletion of the previous case's folder before the fault is set; otherwise the
        // fault would hit that request instead of the creation.
        ASSERT_EQ(refresh(), u"ok"_s);
        const ScenarioOrgFolder made =
            organization.createFolder(u"Carnet"_s, FolderColor::Rose, account.key, false);
        site.fault(u"organize_designs.php"_s, {{u"kind"_s, u"patch"_s}, {u"set"_s, c.set}});
        ASSERT_EQ(refresh(), u"ok"_s);
        const std::optional<ScenarioOrgFolder> stored = organization.folder(made.id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->name, c.storedName);
        EXPECT_EQ(stored->color, c.storedColor);
        EXPECT_TRUE(stored->remoteID.has_value());
    }
}

TEST_F(SiteOrganizationSyncTest, FailuresAreKeptByTheStoreAndTheNextSyncSendsWhatIsLeft)
{
    const qint64 plan = design(u"Plan"_s);
    ASSERT_EQ(refresh(), u"ok"_s);
    organization.setOrganization({std::nullopt, true, {}}, key(plan), {});
    const struct
    {
        const char *name;
        JSONObject fault;
    } cases[] = {
        {"success false",
         {{u"kind"_s, u"reply"_s},
          {u"status"_s, 200},
          {u"json"_s, JSONObject{{u"success"_s, false}}}}},
        {"server error", {{u"kind"_s, u"reply"_s}, {u"status"_s, 500}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        site.fault(u"organize_designs.php"_s, c.fault);
        // The refresh itself still succeeds: an organization failure is kept as the store's
        // problem and does not fail the list of designs.
        EXPECT_EQ(refresh(), u"ok"_s);
        EXPECT_TRUE(organization.syncProblem().has_value());
        // The running mark has to be cleared after a failure too, or the next sync would return at
        // once as if one were still under way.
        EXPECT_FALSE(organization.synchronizing());
        EXPECT_EQ(std::get<1>(siteEntry(plan)), false);
    }
    // The favourite was never accepted, so it is still pending. This refresh meets no fault, sends
    // it without a new edit and clears the problem.
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(organization.syncProblem(), std::nullopt);
    EXPECT_EQ(std::get<1>(siteEntry(plan)), true);
}

TEST_F(SiteOrganizationSyncTest, ASecondSyncWhileOneRunsReturnsAtOnce)
{
    organization.createFolder(u"Carnet"_s, FolderColor::Rose, account.key, false);
    site.fault(u"organize_designs.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"org"_s}});
    sentBodies();
    bool done = false;
    // The coroutine uses the lambda's captures after it suspends, so the lambda is kept in a named
    // variable that lives until the task has ended.
    const auto body = [&]() -> QCoro::Task<void> {
        co_await workspace->refresh();
        done = true;
    };
    auto running = body();
    // Waiting for the request to reach the site guarantees that the first sync is really under way
    // when the second starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(u"organize_designs.php"_s) == 1; }, 5000));
    EXPECT_TRUE(organization.synchronizing());
    // The gate is still closed here, so a second sync that waited for the first could not finish.
    // It must also send nothing, which the single body below confirms.
    runTask(workspace->host()->syncOrganization({}, {}));
    site.command(u"release"_s, {{u"gate"_s, u"org"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(sentBodies().size(), 1);
    EXPECT_EQ(siteFolders().size(), 1);
}

// The workspace goes (sign-out, another account) while the site still holds a reply: what
// resumes afterwards must not reach the freed workspace or its client.
TEST_F(SiteOrganizationSyncTest, AWorkspaceDestroyedWhileARequestIsOutIsLeftAlone)
{
    const Scenario plan = scenarioWith({});
    // Each case suspends a different operation at a closed gate. The 409 and 404 replies would
    // normally lead to further handling, and the refresh has more folders to send.
    const struct
    {
        const char *name;
        QString endpoint;
        JSONObject fault;
        std::function<QCoro::Task<void>(SiteSyncWorkspace &, const QUuid &)> start;
    } cases[] = {
        {"a save answered with a stale revision",
         u"save_design.php"_s,
         {{u"kind"_s, u"reply"_s}, {u"status"_s, 409}, {u"gate"_s, u"gone"_s}},
         [](SiteSyncWorkspace &w, const QUuid &id) { return w.synchronize(id); }},
        {"a deletion the site answers with 404",
         u"delete_design.php"_s,
         {{u"kind"_s, u"reply"_s}, {u"status"_s, 404}, {u"gate"_s, u"gone"_s}},
         [](SiteSyncWorkspace &w, const QUuid &id) { return w.deleteRecord(id); }},
        {"the refresh's organization sync",
         u"organize_designs.php"_s,
         {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"gone"_s}},
         [](SiteSyncWorkspace &w, const QUuid &) { return w.refresh(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = add(plan);
        stage(id, withMeta(plan, u"a"_s, u"a1"_s));
        organization.createFolder(u"Un"_s, FolderColor::Teal, account.key, false);
        // Two folders, so that with the first creation held a second is still to be sent. A sync
        // that carried on after the workspace was gone would show up as another request.
        organization.createFolder(u"Deux"_s, FolderColor::Teal, account.key, false);
        site.requests(true);
        site.fault(c.endpoint, c.fault);
        std::optional<QString> ended;
        const auto body = [&]() -> QCoro::Task<void> {
            try {
                co_await c.start(*workspace, id);
                ended = u"ok"_s;
            } catch (const CancellationError &) {
                // Kept apart from a user error, so the test can tell a quiet cancellation from a
                // failure that would be shown.
                ended = u"cancelled"_s;
            } catch (const UserError &error) {
                ended = error.message();
            }
        };
        ended.reset();
        auto running = body();
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(c.endpoint) == 1; }, 5000));
        // The operation is suspended on its request at this point, and the reference it was
        // started with is dangling from here on.
        workspace.reset();
        // Empties the log after the held request has arrived, so whatever it contains later was
        // sent after the destruction.
        site.requests(true);
        site.command(u"release"_s, {{u"gate"_s, u"gone"_s}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 5000));
        // The outcome is a cancellation in all three cases, even where the released reply is a 409
        // or a 404.
        EXPECT_EQ(*ended, u"cancelled"_s);
        QTest::qWait(50);
        // Nothing further went out on the gone workspace's behalf.
        EXPECT_TRUE(site.requests().isEmpty());
        // The store outlives the workspace. A running mark left behind would block the syncs of
        // the next workspace, and a cancellation is not a problem to report.
        EXPECT_FALSE(organization.synchronizing());
        EXPECT_EQ(organization.syncProblem(), std::nullopt);
        for (const ScenarioOrgFolder &each : organization.visibleFolders(account.key))
            organization.deleteFolder(each.id);
        site.command(u"clearFaults"_s);
        // The next case needs a live workspace, and the callback went with the old one's host, so
        // the store is hooked again.
        workspace = makeWorkspace();
        hook(organization);
    }
}

} // namespace
} // namespace lumetra::test
