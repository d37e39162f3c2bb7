// Leaving a share, the listed "shared" mark after the share sheet's changes, and the presence
// relay, against the double.
#include "site/sync/SiteSyncWorkspace.h"
#include "support/site/sync/SiteWorkspaceFixture.h"

#include <QFileInfo>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Access = SiteSyncWorkspaceAccess;

// Tests of leaving, inviting and presence between two users, ana and bo. The set-up records what
// the workspace reports to its host and how often the list of designs is announced, so tests can
// also check that nothing was reported.
class SiteSyncSharingTest : public SiteWorkspaceFixture
{
protected:
    void SetUp() override
    {
        SiteWorkspaceFixture::SetUp();
        bo = site.addUser(u"bo"_s, u"bo@example.test"_s);
        // Stores the identity and the working file's path in the order of the calls. The scenario
        // passed as third argument is not kept.
        hostOf(*workspace).removed = [this](const SyncDocumentIdentity &identity,
                                            const std::optional<QString> &file,
                                            const std::optional<Scenario> &) {
            removed.append({identity, file});
        };
        QObject::connect(workspace.get(), &SiteSyncWorkspace::remoteDesignsChanged,
                         [this] { ++designsTold; });
    }

    // A design of bo's shared with ana, held here in step with the site.
    SiteSyncRecord sharedWithAna()
    {
        return synced(bo, u"Partagé"_s, {{QString::number(ana), u"editor"_s}});
    }

    qint64 bo = 0;
    QList<std::pair<SyncDocumentIdentity, std::optional<QString>>> removed;
    // Counts signals, not changed entries. It starts at zero for each test, since the framework
    // builds a new fixture object every time.
    int designsTold = 0;
};

TEST_F(SiteSyncSharingTest, LeavingWithoutAKnownUserRefusesAndSendsNothing)
{
    const SiteSyncRecord held = sharedWithAna();
    put({held});
    Access::setRemoteDesigns(*workspace, {listed(*held.remoteID, u"Partagé"_s)});
    const QList<SiteDesignSummary> designs = workspace->remoteDesigns();
    // An absent user and the id 0 both count as unknown. The refusal must come before any request
    // is sent.
    for (const std::optional<qint64> user : {std::optional<qint64>(), std::optional<qint64>(0)}) {
        EXPECT_EQ(outcomeOf(workspace->sharing().leave(*held.remoteID, user)), u"unauthorized"_s);
    }
    // Above all no deletion: the design is bo's.
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_FALSE(site.design(*held.remoteID).isNull());
    EXPECT_EQ(workspace->records(), QList{held});
    EXPECT_EQ(workspace->remoteDesigns(), designs);
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(SiteSyncSharingTest, LeavingARecordBeingSynchronisedIsRefused)
{
    const SiteSyncRecord held = sharedWithAna();
    put({held});
    // The user is valid and the design shared, so the syncing set is the one reason left for the
    // refusal.
    Access::setSyncing(*workspace, {held.id});
    EXPECT_EQ(outcomeOf(workspace->sharing().leave(*held.remoteID, ana)), u"busy"_s);
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_EQ(workspace->records(), QList{held});
}

TEST_F(SiteSyncSharingTest, LeavingADesignWithoutRecordOnlyDropsItsListing)
{
    const qint64 id = site.createDesign(bo, u"Ailleurs"_s, document(u"Ailleurs"_s),
                                        {{QString::number(ana), u"viewer"_s}});
    const SiteSyncRecord mine = record(u"à moi"_s);
    put({mine});
    const SiteDesignSummary other = listed(id + 50, u"autre"_s);
    // The design is listed twice under different titles around another one. Leaving must drop both
    // entries by id and keep the one between them.
    Access::setRemoteDesigns(*workspace,
                             {listed(id, u"Ailleurs"_s), other, listed(id, u"Ailleurs bis"_s)});

    EXPECT_EQ(outcomeOf(workspace->sharing().leave(id, ana)), u"ok"_s);
    const QList<JSONObject> sent = requestsTo(u"unshare_design.php"_s);
    ASSERT_EQ(sent.size(), 1);
    // Leaving is sent as an unshare in which the user taken off the design is the caller, ana, not
    // the owner.
    EXPECT_EQ(bodyOf(sent.first()), (JSONObject{{u"design_id"_s, id}, {u"user_id"_s, ana}}));
    EXPECT_EQ(workspace->remoteDesigns(), QList{other});
    EXPECT_EQ(workspace->records(), QList{mine});
    EXPECT_TRUE(removed.isEmpty());
    // Checks the site's side as well: after leaving, this account can no longer fetch the design.
    EXPECT_EQ(outcomeOf(api().download(id)), u"missing"_s);
}

TEST_F(SiteSyncSharingTest, LeavingDropsTheRecordAndItsWorkingFile)
{
    const SiteSyncRecord held = sharedWithAna();
    const SiteSyncRecord other = record(u"autre"_s);
    put({other, held});
    // Creates the file so that its removal can be seen, and keeps the path to compare with the one
    // reported to the host.
    const QString file = workspace->workingFile(held.id);
    QList<QUuid> staged;
    // Replaces the host's stage callback, through which leave() lets an open window hand in its
    // edits. It must be called once, for the record being left.
    hostOf(*workspace).stage = [&](const QUuid &id) { staged.append(id); };

    EXPECT_EQ(outcomeOf(workspace->sharing().leave(*held.remoteID, ana)), u"ok"_s);
    EXPECT_EQ(staged, QList{held.id});
    EXPECT_EQ(workspace->records(), QList{other});
    EXPECT_EQ(disk->read(account), QList{other});
    EXPECT_FALSE(QFileInfo::exists(file));
    // The version entry has to go along with the record, or the map would keep an id that no
    // longer has one.
    EXPECT_FALSE(workspace->recordVersions().contains(held.id));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first, (SyncDocumentIdentity{held.id, account.key}));
    EXPECT_EQ(removed.first().second, file);
}

// Edits already staged, and the ones the open window still held, outlive the share.
TEST_F(SiteSyncSharingTest, LeavingKeepsUnsentWorkAsAScenarioOfItsOwn)
{
    SiteSyncRecord held = sharedWithAna();
    held.local = titled(u"Partagé, retouché"_s);
    put({held});
    const Scenario lastWords = titled(u"Partagé, retouché encore"_s);
    // Commits newer content while leave() is running. The copy must therefore be made from the
    // record as it stands after this call; one read earlier would hold "retouché" without
    // "encore".
    hostOf(*workspace).stage = [&](const QUuid &id) {
        SiteSyncRecord staged = *workspace->record(id);
        staged.local = lastWords;
        Access::commit(*workspace, {staged}, id);
    };

    EXPECT_EQ(outcomeOf(workspace->sharing().leave(*held.remoteID, ana)), u"ok"_s);
    ASSERT_EQ(workspace->records().size(), 1);
    const SiteSyncRecord copy = workspace->records().first();
    EXPECT_NE(copy.id, held.id);
    EXPECT_FALSE(copy.remoteID || copy.base || copy.revision || copy.readOnly);
    EXPECT_EQ(copy.local.meta().value(u"title"_s), lastWords.meta().value(u"title"_s));
    // The scenario has a title but no name, so the copy's name starts from the word for untitled
    // while the title stays as it was.
    EXPECT_EQ(copy.local.name(), u"Sans titre — copie locale"_s);
    EXPECT_EQ(disk->read(account), workspace->records());
    ASSERT_EQ(removed.size(), 1);
    // The host is told of the record that was left, not of the copy, which has a new id.
    EXPECT_EQ(removed.first().first.id, held.id);
}

TEST_F(SiteSyncSharingTest, AFailedLeaveChangesNothing)
{
    const SiteSyncRecord held = sharedWithAna();
    put({held});
    Access::setRemoteDesigns(*workspace, {listed(*held.remoteID, u"Partagé"_s)});
    // The site refuses the request, so the record and the listing must still be there: local
    // removal waits for a successful answer.
    site.fault(u"unshare_design.php"_s, {{u"kind"_s, u"reply"_s}, {u"status"_s, 403}});
    EXPECT_EQ(outcomeOf(workspace->sharing().leave(*held.remoteID, ana)), u"forbidden"_s);
    EXPECT_EQ(workspace->records(), QList{held});
    EXPECT_EQ(workspace->remoteDesigns().size(), 1);
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(SiteSyncSharingTest, TheSharedMarkFollowsInvitationsAndRemovals)
{
    const qint64 id = site.createDesign(ana, u"À partager"_s, document(u"À partager"_s));
    const qint64 unlisted = site.createDesign(ana, u"Pas listé"_s, document(u"Pas listé"_s));
    const SiteDesignSummary other = listed(id + 50, u"autre"_s);
    Access::setRemoteDesigns(*workspace, {other, listed(id, u"À partager"_s)});
    // Reads the second entry, because the other design is listed first. This relies on the updates
    // keeping the order of the list.
    const auto mark = [&] { return workspace->remoteDesigns().at(1).shared; };

    // The two members are the owner and bo. More than one member sets the mark; once bo is
    // removed, one remains and the mark is cleared.
    EXPECT_EQ(runTask(workspace->sharing().invite(id, u"bo@example.test"_s, SiteShareRole::editor))
                  .members.size(),
              2);
    EXPECT_EQ(mark(), true);
    EXPECT_EQ(designsTold, 1);
    EXPECT_EQ(runTask(workspace->sharing().removeMember(id, bo))->members.size(), 1);
    EXPECT_EQ(mark(), false);
    EXPECT_EQ(designsTold, 2);

    // This design has no entry in the list. The invitation goes through, but there is no mark to
    // change, so no signal is sent.
    const QList<SiteDesignSummary> before = workspace->remoteDesigns();
    runTask(workspace->sharing().invite(unlisted, u"bo@example.test"_s, SiteShareRole::viewer));
    EXPECT_EQ(workspace->remoteDesigns(), before);
    EXPECT_EQ(designsTold, 2);
    // A refused invitation changes no mark.
    EXPECT_EQ(
        outcomeOf(workspace->sharing().invite(id, u"nobody@example.test"_s, SiteShareRole::editor)),
        u"rejected:Aucun compte vérifié ne correspond à cette adresse."_s);
    EXPECT_EQ(mark(), false);
}

TEST_F(SiteSyncSharingTest, PresenceIsRelayedOnlyForDesignsTheSiteHolds)
{
    const QString client = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const SiteSyncRecord local = record(u"jamais envoyé"_s);
    SiteSyncRecord deleted = synced(ana, u"supprimé"_s);
    deleted.remoteMissing = true;
    const SiteSyncRecord held = sharedWithAna();
    put({local, deleted, held});
    // One record was not uploaded, one is marked as missing on the site and one id is unknown.
    // They give an empty result rather than an error, and send nothing.
    for (const QUuid &id : {local.id, deleted.id, QUuid::createUuid()})
        EXPECT_EQ(runTask(workspace->sharing().presence(id, client, std::nullopt, false)),
                  std::nullopt);
    EXPECT_TRUE(asked().isEmpty());

    // Listed before the first call so that the answer has a mark to set, which the single signal
    // below confirms.
    Access::setRemoteDesigns(*workspace, {listed(*held.remoteID, u"Partagé"_s)});
    const std::optional<SitePresence> first =
        runTask(workspace->sharing().presence(held.id, client, u"moment:m1:title"_s, false));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->shared);
    EXPECT_EQ(first->revision, 1);
    EXPECT_EQ(workspace->remoteDesigns().first().shared, true);
    EXPECT_EQ(designsTold, 1);
    // The same answer again publishes nothing.
    runTask(workspace->sharing().presence(held.id, client, std::nullopt, false));
    EXPECT_EQ(designsTold, 1);
    runTask(workspace->sharing().presence(held.id, client, std::nullopt, true));

    const QList<JSONObject> sent = requestsTo(u"presence.php"_s);
    // Just the three calls for the shared design arrive. The bodies show that focus is left out
    // when absent and leave when false, instead of being sent as null or false.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(bodyOf(sent.at(0)), (JSONObject{{u"design_id"_s, *held.remoteID},
                                              {u"client_id"_s, client},
                                              {u"focus"_s, u"moment:m1:title"_s}}));
    EXPECT_EQ(bodyOf(sent.at(1)),
              (JSONObject{{u"design_id"_s, *held.remoteID}, {u"client_id"_s, client}}));
    EXPECT_EQ(bodyOf(sent.at(2)),
              (JSONObject{
                  {u"design_id"_s, *held.remoteID}, {u"client_id"_s, client}, {u"leave"_s, true}}));

    site.fault(u"presence.php"_s, {{u"kind"_s, u"reply"_s}, {u"status"_s, 403}});
    EXPECT_EQ(outcomeOf(workspace->sharing().presence(held.id, client, std::nullopt, false)),
              u"forbidden"_s);
    // A failed call says nothing about sharing, so the mark keeps the value of the last good
    // answer.
    EXPECT_EQ(workspace->remoteDesigns().first().shared, true);
}

} // namespace
