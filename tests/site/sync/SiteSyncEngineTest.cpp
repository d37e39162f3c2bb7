// Staging, synchronising one record, the refresh and designs deleted on the site, against the
// web service's double.
#include "model/ScenarioMerge.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "support/site/sync/EngineFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Access = SiteSyncWorkspaceAccess;

// Drives a SiteSyncWorkspace against the web service's double and compares, after each step, the
// outcome text of the call, the record held here and the design held there. A test adds a record,
// edits it here with stage or there with editOnSite, sets a fault for one endpoint and then
// synchronises or refreshes. Calling requests(true) starts the request counts anew, so it comes
// just before the part to be counted. A held reply waits for its named gate, which lets a test act
// in the middle of a pass. Two derived fixtures add a full upload queue and the refresh.
class SiteSyncEngineTest : public EngineFixture
{
protected:
    // Two fields, so that one side can edit a while the other edits b, or both edit a to provoke a
    // conflict. The tests derive their edits from it with withMeta and compare against it as the
    // common starting point.
    const Scenario plan = scenarioWith({{u"a"_s, u"a0"_s}, {u"b"_s, u"b0"_s}});
};

TEST_F(SiteSyncEngineTest, FirstUploadCreatesTheDesignAndMovesItsOrganization)
{
    const QUuid id = add(plan, false);
    // Filed under the key made from the local id, since there is no site id yet. After the upload
    // the same entry has to be found under the key made from the site's id, or the favourite would
    // be lost.
    ItemOrganization filed;
    filed.isFavorite = true;
    organization.setOrganization(filed, OrganizationStore::syncKey(account.key, id), {});

    ASSERT_EQ(sync(id), u"ok"_s);
    const SiteSyncRecord r = get(id);
    ASSERT_TRUE(r.remoteID);
    EXPECT_EQ(r.status(), SiteSyncStatus::synced);
    EXPECT_EQ(onSite(*r.remoteID), plan);
    EXPECT_TRUE(organization.organization(OrganizationStore::remoteKey(account.key, *r.remoteID))
                    .isFavorite);

    // In step: downloaded and integrated, nothing uploaded.
    site.requests(true);
    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_EQ(count(u"save_design.php"_s), 0);
    EXPECT_EQ(count(u"get_design.php"_s), 1);
}

// The double makes a new design for every first save here, as a site without deduplication
// would: only the id recorded from the save reply keeps the retry from saving again.
TEST_F(SiteSyncEngineTest, ALostCheckDownloadNeverMakesASecondDesign)
{
    site.command(u"firstSaves"_s, {{u"mode"_s, u"duplicate"_s}});
    const QUuid id = add(plan, false);
    // The save goes through and only the download that checks it fails. The pass therefore reports
    // an error although the design exists, and the record must already hold the design's id at
    // that point.
    reply(u"get_design.php"_s, 500);
    EXPECT_EQ(sync(id), u"invalidResponse"_s);
    ASSERT_TRUE(get(id).remoteID);

    EXPECT_EQ(sync(id), u"ok"_s);
    EXPECT_EQ(site.command(u"designs"_s).toArray().size(), 1);
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
    // A later edit has to reach the same design as well, so the count on the site stays at one.
    stage(id, withMeta(plan, u"a"_s, u"a1"_s));
    EXPECT_EQ(sync(id), u"ok"_s);
    EXPECT_EQ(site.command(u"designs"_s).toArray().size(), 1);
    EXPECT_EQ(onSite(remoteOf(id)), withMeta(plan, u"a"_s, u"a1"_s));
}

// From a0 and b0 the site changes a to "site" and this side changes b to "here". Neither field was
// changed twice, so the merge takes both values and the result is the same in the record and on
// the site.
TEST_F(SiteSyncEngineTest, EditsOfOtherFieldsOnBothSidesAreMergedAndUploaded)
{
    const QUuid id = add(plan);
    editOnSite(remoteOf(id), withMeta(plan, u"a"_s, u"site"_s));
    stage(id, withMeta(plan, u"b"_s, u"here"_s));

    ASSERT_EQ(sync(id), u"ok"_s);
    const Scenario both = withMeta(withMeta(plan, u"a"_s, u"site"_s), u"b"_s, u"here"_s);
    EXPECT_EQ(get(id).local, both);
    EXPECT_EQ(onSite(remoteOf(id)), both);
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
}

// Without the check the merge keeps the local value and the co-editor's is overwritten.
TEST_F(SiteSyncEngineTest, OneFieldEditedOnBothSidesIsKeptForTheConflictSheet)
{
    const QUuid id = add(plan);
    const qint64 design = remoteOf(id);
    // The site also adds a field c that nobody touched here. It shows that a conflict over a does
    // not hold back the site's other changes from the working copy.
    editOnSite(design, withMeta(withMeta(plan, u"a"_s, u"site"_s), u"c"_s, u"new"_s));
    stage(id, withMeta(plan, u"a"_s, u"here"_s));

    site.requests(true);
    // Finding the conflict is not a failure: the pass ends ok and leaves the site's copy in
    // remoteConflict. Only the next pass, which starts with that conflict still open, is refused.
    ASSERT_EQ(sync(id), u"ok"_s);
    const SiteSyncRecord r = get(id);
    EXPECT_EQ(r.status(), SiteSyncStatus::conflict);
    ASSERT_TRUE(r.remoteConflict);
    EXPECT_EQ(r.remoteConflict->document, onSite(design));
    // The local value and the site's other change are both in the working copy.
    EXPECT_EQ(r.local, withMeta(withMeta(plan, u"a"_s, u"here"_s), u"c"_s, u"new"_s));
    EXPECT_EQ(count(u"save_design.php"_s), 0);

    // The engine, not only the interface, refuses to go over the site's copy.
    EXPECT_EQ(sync(id), u"conflict"_s);
    EXPECT_EQ(count(u"save_design.php"_s), 0);
    EXPECT_EQ(onSite(design).fields.value(u"meta"_s).toObject().value(u"a"_s).toString(),
              u"site"_s);
}

// Swapping the sides of the merge moves where two insertions land; that is no one's edit.
// A value changed differently on both sides stays a conflict.
TEST_F(SiteSyncEngineTest, InsertionsOnBothSidesMergeWithoutAConflict)
{
    // Without a title the id serves as one, so the same id gives identical content on both sides.
    // The conflict cases pass "here" and "there" as titles to make one id differ.
    const auto activity = [](const QString &id, const JSONArray &tools = {},
                             const QString &title = {}) {
        return JSONValue(JSONObject{{u"id"_s, id},
                                    {u"title"_s, title.isEmpty() ? id : title},
                                    {u"duration"_s, 10},
                                    {u"tools"_s, tools}});
    };
    // The first moment is m1 in every case and the extra ones follow it, so the activities and the
    // list of moments can be varied independently.
    const auto moments = [](const JSONArray &activities, const JSONArray &extra = {}) {
        JSONArray list{JSONValue(JSONObject{{u"id"_s, u"m1"_s}, {u"activities"_s, activities}})};
        for (const JSONValue &moment : extra)
            list.append(moment);
        return list;
    };
    // Tags go in through scenarioWith while sessions become a field of their own, which lets the
    // cases cover insertions into a plain list and into nested lists of objects.
    const auto with = [](JSONArray sessions, JSONArray tags) {
        Scenario s = scenarioWith({{u"tags"_s, tags}});
        s.fields.insert(u"sessions"_s, JSONValue(std::move(sessions)));
        return s;
    };
    const JSONValue extraMoment(JSONObject{{u"id"_s, u"m2"_s}, {u"activities"_s, JSONArray()}});
    const JSONValue otherMoment(JSONObject{{u"id"_s, u"m3"_s}, {u"activities"_s, JSONArray()}});
    // The common ancestor of all cases: moment m1 with activities a1 and a2, and the tag t1. What
    // a case has beyond this, or in another order, counts as that side's edit.
    const Scenario start = with(moments({activity(u"a1"_s), activity(u"a2"_s)}), {u"t1"_s});
    // Each case gives both sides' versions of the same start. Insertions and moves must combine,
    // even where the order of the result depends on which side is merged first. Only the last two
    // cases give one id two different contents, a2 by editing its title and n by inserting it
    // twice, and there no merge can keep both.
    const struct
    {
        const char *name;
        Scenario here;
        Scenario there;
        bool conflict;
    } cases[] = {
        {"an activity each",
         with(moments({activity(u"a1"_s), activity(u"a2"_s), activity(u"h"_s)}), {u"t1"_s}),
         with(moments({activity(u"a1"_s), activity(u"a2"_s), activity(u"s"_s)}), {u"t1"_s}), false},
        {"a moment each",
         with(moments({activity(u"a1"_s), activity(u"a2"_s)}, {extraMoment}), {u"t1"_s}),
         with(moments({activity(u"a1"_s), activity(u"a2"_s)}, {otherMoment}), {u"t1"_s}), false},
        {"a tool each", with(moments({activity(u"a1"_s, {u"x"_s}), activity(u"a2"_s)}), {u"t1"_s}),
         with(moments({activity(u"a1"_s, {u"y"_s}), activity(u"a2"_s)}), {u"t1"_s}), false},
        {"a tag each", with(moments({activity(u"a1"_s), activity(u"a2"_s)}), {u"t1"_s, u"here"_s}),
         with(moments({activity(u"a1"_s), activity(u"a2"_s)}), {u"t1"_s, u"there"_s}), false},
        {"an insertion here, a move there",
         with(moments({activity(u"a1"_s), activity(u"h"_s), activity(u"a2"_s)}), {u"t1"_s}),
         with(moments({activity(u"a2"_s), activity(u"a1"_s)}), {u"t1"_s}), false},
        {"the same move on both sides",
         with(moments({activity(u"a2"_s), activity(u"a1"_s), activity(u"h"_s)}), {u"t1"_s}),
         with(moments({activity(u"a2"_s), activity(u"a1"_s)}, {extraMoment}), {u"t1"_s}), false},
        {"one activity's title on both sides",
         with(moments({activity(u"a1"_s), activity(u"a2"_s, {}, u"here"_s), activity(u"h"_s)}),
              {u"t1"_s}),
         with(moments({activity(u"a1"_s), activity(u"a2"_s, {}, u"there"_s), activity(u"s"_s)}),
              {u"t1"_s}),
         true},
        {"one id inserted with two contents",
         with(moments({activity(u"a1"_s), activity(u"a2"_s), activity(u"n"_s, {}, u"here"_s)}),
              {u"t1"_s}),
         with(moments({activity(u"a1"_s), activity(u"a2"_s), activity(u"n"_s, {}, u"there"_s)}),
              {u"t1"_s}),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a record and a design of its own, so that an open conflict from one case
        // cannot influence another.
        const QUuid id = add(start);
        editOnSite(remoteOf(id), c.there);
        stage(id, c.here);
        ASSERT_EQ(sync(id), u"ok"_s);
        const SiteSyncRecord r = get(id);
        EXPECT_EQ(r.remoteConflict.has_value(), c.conflict);
        // With a conflict nothing is uploaded and the site keeps its own version, so the
        // comparisons below apply to merged cases only.
        if (c.conflict)
            continue;
        EXPECT_EQ(r.status(), SiteSyncStatus::synced);
        EXPECT_EQ(onSite(remoteOf(id)), r.local);
        // Nothing of either side is lost.
        EXPECT_EQ(r.local, ScenarioMerge::merge(start, c.here, c.there, true));
    }
}

// The site stored an update whose answer never came: what the next pass finds there is this
// computer's own work, and a later edit of the same field is no conflict with it.
TEST_F(SiteSyncEngineTest, AnUpdateWhoseAnswerWasLostIsNoConflictWithItself)
{
    const QUuid id = add(plan);
    // The 30 s idle limit in 30 ms.
    NetworkSession quick{access.get(), &cancel, 0.001};
    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    const QString sent = token;
    // The new workspace works with the same disk and organization as the one it replaces, so it
    // takes up the record added above. Only the network session differs, with its shortened limit.
    workspace = std::make_unique<SiteSyncWorkspace>(
        account,
        std::make_unique<SiteSyncAPI>(base, quick,
                                      [sent]() -> QCoro::Task<QString> { co_return sent; }),
        disk, organization);
    const Scenario first = withMeta(plan, u"a"_s, u"first"_s);
    stage(id, first);
    // The save is applied and just its answer is held back, so the client runs into the idle limit
    // without knowing that its edit arrived. The check after the release confirms that the site
    // has it.
    site.fault(u"save_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"lost"_s}});
    EXPECT_NE(sync(id), u"ok"_s);
    site.command(u"release"_s, {{u"gate"_s, u"lost"_s}});
    ASSERT_EQ(onSite(remoteOf(id)), first);
    // A co-editor's change of another field lands over it.
    site.command(u"editMeta"_s,
                 {{u"design"_s, remoteOf(id)}, {u"meta"_s, JSONObject{{u"b"_s, u"theirs"_s}}}});

    // Against the old base, a went from a0 to "first" on the site and from a0 to "later" here,
    // which looks like two edits of one field. The pass must recognise "first" as what it sent
    // itself; then a becomes "later" and the co-editor's b stays "theirs".
    const Scenario later = withMeta(plan, u"a"_s, u"later"_s);
    stage(id, later);
    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_FALSE(get(id).remoteConflict);
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
    EXPECT_EQ(onSite(remoteOf(id)), withMeta(later, u"b"_s, u"theirs"_s));

    // Not taken by the site: the site's own edit of the field stays a conflict.
    const Scenario mine = withMeta(get(id).local, u"a"_s, u"mine"_s);
    stage(id, mine);
    site.fault(u"save_design.php"_s,
               {{u"kind"_s, u"reply"_s}, {u"status"_s, 503}, {u"body"_s, u"{}"_s}});
    EXPECT_NE(sync(id), u"ok"_s);
    site.command(u"editMeta"_s,
                 {{u"design"_s, remoteOf(id)}, {u"meta"_s, JSONObject{{u"a"_s, u"site"_s}}}});
    // The site now holds "site" for a, which is neither the last common value "later" nor the
    // "mine" that was sent in vain. Having sent something must not excuse that difference, so it
    // is a conflict.
    stage(id, withMeta(mine, u"a"_s, u"mine again"_s));
    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_TRUE(get(id).remoteConflict);
}

// A refused save makes the pass start again from the site's current state. The cases fix how often
// that happens before the refusal is passed on to the caller.
TEST_F(SiteSyncEngineTest, StaleRevisionsAreRetriedAFewTimesThenReported)
{
    const struct
    {
        const char *name;
        int status;
        int times;
        QString outcome;
        // Saves sent in one pass, the refused ones included. Two refusals are followed by a third
        // save that succeeds; four refusals use up the attempts, so there is no fifth.
        qsizetype saves;
    } cases[] = {
        {"two conflicts, then through", 409, 2, u"ok"_s, 3},
        // Reported, not passed off as success; the merge waits for the next pass.
        {"four conflicts", 409, 4, u"conflict"_s, 4},
        // A save refused is a stale revision too, and a refusal once it lasts.
        {"two refusals, then through", 403, 2, u"ok"_s, 3},
        {"four refusals", 403, 4, u"forbidden"_s, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = add(plan);
        const Scenario edited = withMeta(plan, u"a"_s, QString::fromLatin1(c.name));
        stage(id, edited);
        reply(u"save_design.php"_s, c.status, c.times);
        site.requests(true);
        EXPECT_EQ(sync(id), c.outcome);
        EXPECT_EQ(count(u"save_design.php"_s), c.saves);
        // The edit stays in the record whether or not the pass got through, so a later pass can
        // still send it.
        EXPECT_EQ(get(id).local, edited);
        site.command(u"clearFaults"_s);
        // Sends the edit in the cases that gave up. In the others it is already on the site and
        // the pass merely has to end ok.
        EXPECT_EQ(sync(id), u"ok"_s);
        EXPECT_EQ(onSite(remoteOf(id)), edited);
    }
}

TEST_F(SiteSyncEngineTest, ADowngradeToViewerKeepsUnsentChangesAsALocalCopy)
{
    // A bystander whose content and version must come through unchanged, although splitting off
    // the copy changes the list of records.
    const QUuid other = add(withMeta(plan, u"a"_s, u"other"_s));
    const QUuid id = add(plan);
    const Scenario edited = withMeta(plan, u"a"_s, u"mine"_s);
    stage(id, edited);
    const quint64 otherVersion = workspace->recordVersion(other);
    // Only the role in the downloaded design is altered. The record learns that it may no longer
    // write before anything is uploaded, hence the expected count of no saves.
    site.fault(u"get_design.php"_s,
               {{u"kind"_s, u"patch"_s}, {u"set"_s, JSONObject{{u"design.role"_s, u"viewer"_s}}}});
    site.requests(true);

    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_EQ(count(u"save_design.php"_s), 0);
    const SiteSyncRecord held = get(id);
    EXPECT_EQ(held.readOnly, std::optional<bool>(true));
    // The record goes back to what the site holds, and the edit lives on in the copy alone.
    EXPECT_EQ(held.local, plan);
    // The bystander, the record that is now read-only and the new copy. The copy comes first in
    // the list and has no site id, so it belongs to no design there.
    ASSERT_EQ(workspace->records().size(), 3);
    const SiteSyncRecord copy = workspace->records().first();
    EXPECT_NE(copy.id, id);
    EXPECT_FALSE(copy.remoteID);
    // Named as a kept local version, so that the library does not list two of one title.
    EXPECT_EQ(copy.local, withMeta(edited, u"name"_s, SiteSyncLocalCopy::copyName(edited)));
    // The other records are neither touched nor told.
    EXPECT_EQ(workspace->recordVersion(other), otherVersion);
    EXPECT_EQ(workspace->record(other)->local, withMeta(plan, u"a"_s, u"other"_s));
    // What an account opened after a kill finds, once the queued write has landed: the merged
    // record and the copy, not the checkpoint of the edit that the copy now holds.
    disk->flush();
    EXPECT_EQ(disk->read(account), workspace->records());

    // Editor again: the mark goes (absent, not false).
    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_FALSE(get(id).readOnly);
}

// A copy that cannot be the site's next state changes nothing here.
TEST_F(SiteSyncEngineTest, ADownloadThatContradictsTheRecordIsRefused)
{
    const struct
    {
        const char *name;
        // Values written over the double's reply, addressed by path. Each case breaks one rule: a
        // revision may not fall, the answer must be for the design that was asked for, and one
        // revision stands for one content.
        JSONObject set;
    } cases[] = {
        {"revision gone backwards", {{u"design.revision"_s, 0}}},
        {"another design", {{u"design.id"_s, 999}}},
        {"other content under the same revision",
         {{u"design.document"_s, JSONValue(withMeta(plan, u"a"_s, u"other"_s).fields)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = add(plan);
        // An unsent edit gives the pass something to upload, so the count below shows that the
        // refusal comes before the save.
        stage(id, withMeta(plan, u"b"_s, u"here"_s));
        // The whole record is compared afterwards, so a base, revision or mark taken over from the
        // refused download would show as well.
        const SiteSyncRecord before = get(id);
        site.fault(u"get_design.php"_s, {{u"kind"_s, u"patch"_s}, {u"set"_s, c.set}});
        site.requests(true);
        EXPECT_EQ(sync(id), u"invalidResponse"_s);
        EXPECT_EQ(get(id), before);
        EXPECT_EQ(count(u"save_design.php"_s), 0);
    }
}

TEST_F(SiteSyncEngineTest, ADesignDeletedOnTheSiteIsForgottenOnlyWhenNothingIsUnsent)
{
    // Both records start from the same content and lose their designs. They differ only in the
    // edit staged below, which is what decides between forgetting and keeping.
    const QUuid clean = add(plan);
    const qint64 cleanDesign = remoteOf(clean);
    const QUuid edited = add(plan);
    deleteOnSite(cleanDesign);
    deleteOnSite(remoteOf(edited));
    stage(edited, withMeta(plan, u"a"_s, u"unsent"_s));

    EXPECT_EQ(sync(clean), u"ok"_s);
    EXPECT_FALSE(workspace->record(clean));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first, (SyncDocumentIdentity{clean, account.key}));
    // A forgotten record is announced together with a path whose file name is made from the
    // record's id.
    ASSERT_TRUE(removed.first().second);
    EXPECT_TRUE(
        removed.first().second->endsWith(SyncDocumentIdentity::uuidText(clean) + u".json"_s));

    // Nothing on the site can take the edit any more, so the pass reports "missing". The record
    // stays with its content and is marked, and no second removal is announced.
    EXPECT_EQ(sync(edited), u"missing"_s);
    EXPECT_EQ(get(edited).status(), SiteSyncStatus::deletedOnSite);
    EXPECT_EQ(get(edited).local, withMeta(plan, u"a"_s, u"unsent"_s));
    EXPECT_EQ(removed.size(), 1);
}

// Only the service's own 404 that a listing agrees with forgets a record.
TEST_F(SiteSyncEngineTest, A404ThatIsNotTheServicesConfirmedAnswerForgetsNothing)
{
    // Both cases answer 404 and differ in the content type. The HTML page is rejected as no answer
    // of the service; the JSON one is checked against the listing, which still has the design, so
    // the pass reports it as unavailable.
    const struct
    {
        const char *name;
        QString contentType;
        QString outcome;
    } cases[] = {
        {"a proxy's page", u"text/html"_s, u"invalidResponse"_s},
        {"the design still listed", u"application/json"_s, u"unavailable"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = add(plan);
        reply(u"get_design.php"_s, 404, 1, c.contentType);
        EXPECT_EQ(sync(id), c.outcome);
        EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
        EXPECT_TRUE(removed.isEmpty());
    }
}

TEST_F(SiteSyncEngineTest, ARecordThatVanishesDuringItsSyncIsReported)
{
    const QUuid id = add(plan);
    stage(id, withMeta(plan, u"a"_s, u"a1"_s));
    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"g"_s}});
    // Empty until the pass has ended, which tells a pass still waiting from one that has finished
    // with some outcome.
    std::optional<QString> first;
    // The lambda is kept in a variable because the coroutine reaches its captures through the
    // lambda object, which has to exist for as long as the coroutine runs.
    const auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await workspace->synchronize(id);
            first = u"ok"_s;
        } catch (const SiteSyncError &error) {
            first = kindName(error.kind());
        }
    };
    auto running = body();
    // The upload in add has already downloaded the design once and the counts were not reset, so
    // the held request is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(u"get_design.php"_s) > 1; }, 5000));
    EXPECT_EQ(sync(id), u"busy"_s);
    // Empties the list of records while the pass waits for its download. On resuming, the pass has
    // to look its record up again rather than rely on what it read at the start.
    Access::commit(*workspace, {});
    site.command(u"release"_s, {{u"gate"_s, u"g"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 5000));
    EXPECT_EQ(*first, u"missing"_s);
    EXPECT_TRUE(workspace->syncing().isEmpty());
}

TEST_F(SiteSyncEngineTest, StagingWritesACheckpointOrTheWholeStateAndRefusesWhatIsNotItsOwn)
{
    const QUuid id = add(plan, false);
    const QString checkpoint = disk->accountFolder(account) + u"/Checkpoints/"_s +
                               SyncDocumentIdentity::uuidText(id) + u".json"_s;
    const quint64 before = workspace->recordVersion(id);
    // Staging the content the record already has is no change, so its version must stay the same.
    stage(id, plan);
    EXPECT_EQ(workspace->recordVersion(id), before);

    const Scenario edited = withMeta(plan, u"a"_s, u"a1"_s);
    stage(id, edited);
    EXPECT_TRUE(QFileInfo::exists(checkpoint));
    EXPECT_EQ(workspace->recordVersion(id), before + 1);
    EXPECT_EQ(get(id).local, edited);
    // Re-read from disk, as after a crash.
    workspace.reset();
    workspace = makeWorkspace();
    EXPECT_EQ(get(id).local, edited);

    // The previous value is what the caller believes the record holds, and the staging is refused
    // when that is out of date. The first two calls leave it out, as they must fail on the
    // identity alone.
    const auto refused = [&](const SyncDocumentIdentity &identity,
                             const std::optional<Scenario> &previous) {
        return outcome([&] { workspace->stage(identity, plan, previous, true); });
    };
    EXPECT_EQ(refused({id, u"other"_s}, std::nullopt), u"wrongAccount"_s);
    EXPECT_EQ(refused({QUuid::createUuid(), account.key}, std::nullopt), u"missing"_s);
    // The record holds the edited scenario by now, so naming plan as the previous content is
    // refused. The same call with the edited one goes through and puts plan back.
    EXPECT_EQ(refused({id, account.key}, plan), u"localChanged"_s);
    EXPECT_EQ(refused({id, account.key}, edited), u"ok"_s);
    EXPECT_EQ(get(id).local, plan);
}

TEST_F(SiteSyncEngineTest, AutomaticRequestsDuringAPassCollapseIntoOneMorePass)
{
    const QUuid id = add(plan);
    stage(id, withMeta(plan, u"a"_s, u"a1"_s));
    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"auto"_s}});
    site.requests(true);
    bool done = false;
    const auto body = [&]() -> QCoro::Task<void> {
        co_await workspace->automatic().synchronizeAutomatically(id);
        done = true;
    };
    auto running = body();
    // The requests below must arrive while the first pass is running, so the test waits until its
    // download has reached the site.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(u"get_design.php"_s) == 1; }, 5000));
    for (int i = 0; i < 3; ++i)
        runTask(workspace->automatic().synchronizeAutomatically(id));
    site.command(u"release"_s, {{u"gate"_s, u"auto"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // One download for the held pass and one for the single pass that follows, not four. The first
    // pass has already sent the edit, so the second finds nothing to save.
    EXPECT_EQ(count(u"get_design.php"_s), 2);
    EXPECT_EQ(count(u"save_design.php"_s), 1);
}

// The sheet's or the library's pass is not an automatic loop: the request parked during it
// is served once it ends.
TEST_F(SiteSyncEngineTest, AnEditDuringAManualSyncIsUploadedAfterIt)
{
    const QUuid id = add(plan);
    const Scenario first = withMeta(plan, u"a"_s, u"first"_s);
    stage(id, first);
    site.fault(u"save_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"manual"_s}});
    site.requests(true);
    QString manual;
    const auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await workspace->synchronize(id);
            manual = u"ok"_s;
        } catch (const SiteSyncError &error) {
            manual = kindName(error.kind());
        }
    };
    auto running = body();
    // The save is on its way with "first" in it, so the edit staged next is certain to come too
    // late for this pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(u"save_design.php"_s) == 1; }, 5000));
    const Scenario typed = withMeta(plan, u"a"_s, u"typed meanwhile"_s);
    stage(id, typed);
    runTask(workspace->automatic().synchronizeAutomatically(id));
    site.command(u"release"_s, {{u"gate"_s, u"manual"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manual.isEmpty(); }, 5000));
    EXPECT_EQ(manual, u"ok"_s);
    // The base is what was actually uploaded. Had it taken in the text typed meanwhile, that text
    // would count as sent and stay off the site.
    EXPECT_EQ(get(id).base, first);
    // Nobody awaits the pass that follows, so the test polls. It also waits for the record to be
    // free, because the site has the content before the reply is handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return onSite(remoteOf(id)) == typed && workspace->syncing().isEmpty(); }, 5000));
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
}

TEST_F(SiteSyncEngineTest, AFailedAutomaticSyncIsRetriedWithBackOffAndUserErrorsAreShown)
{
    // Short delays so that the retries fit into the test. Of the two 503 replies below, one meets
    // the first attempt and one the first retry; the second retry gets through.
    workspace->automatic().setRetryDelays(std::chrono::milliseconds(20),
                                          std::chrono::milliseconds(40));
    QSignalSpy shown(&workspace->automatic(), &SiteAutomaticSync::automaticSyncFailed);
    const QUuid id = add(plan);
    const Scenario edited = withMeta(plan, u"a"_s, u"a1"_s);
    stage(id, edited);
    reply(u"get_design.php"_s, 503, 2);
    runTask(workspace->automatic().synchronizeAutomatically(id));
    EXPECT_TRUE(workspace->automatic().automaticSyncScheduled(id));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return onSite(remoteOf(id)) == edited && workspace->syncing().isEmpty(); }, 5000));
    // Failures that a retry can cure stay silent, even though two attempts failed here.
    EXPECT_TRUE(shown.isEmpty());

    // An expired session waits for the user, who is told; reconnecting sends what is pending.
    stage(id, plan);
    reply(u"get_design.php"_s, 401);
    runTask(workspace->automatic().synchronizeAutomatically(id));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().at(1).toString(),
              SiteSyncError(SiteSyncError::Kind::unauthorized).message());
    // Trying again would not help before the user has signed in, so no retry is left waiting.
    EXPECT_FALSE(workspace->automatic().automaticSyncScheduled(id));
    workspace->automatic().synchronizePending();
    // Until the reply is in: the site applies the save before the workspace hears of it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return onSite(remoteOf(id)) == plan && workspace->syncing().isEmpty(); }, 5000));
}

// A site that stops answering, then answers 503: each pass ends with its request, the
// record is free again at once, and the workspace keeps why for the sheet and the account menu.
TEST_F(SiteSyncEngineTest, AFailedPassEndsWithItsRequestAndKeepsWhy)
{
    const QUuid id = add(plan);
    // The 30 s idle limit in 30 ms.
    NetworkSession quick{access.get(), &cancel, 0.001};
    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    const QString sent = token;
    workspace = std::make_unique<SiteSyncWorkspace>(
        account,
        std::make_unique<SiteSyncAPI>(base, quick,
                                      [sent]() -> QCoro::Task<QString> { co_return sent; }),
        disk, organization);
    QSignalSpy told(&workspace->failures(), &SiteSyncFailures::failuresChanged);
    stage(id, withMeta(plan, u"a"_s, u"unsent"_s));
    EXPECT_FALSE(workspace->failures().failing());

    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"dead"_s}});
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(sync(id), u"ok"_s);
    // Far above the 30 ms limit, to allow for a slow machine, yet low enough to fail if the pass
    // waited for the held reply.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(workspace->syncing().isEmpty());
    ASSERT_TRUE(workspace->failures().lastFailure(id));
    EXPECT_TRUE(workspace->failures().failing());
    // The failed pass told its listeners once, and not again when the record was freed.
    EXPECT_EQ(told.size(), 1);
    site.command(u"release"_s, {{u"gate"_s, u"dead"_s}});
    site.command(u"clearFaults"_s);

    reply(u"get_design.php"_s, 503);
    EXPECT_NE(sync(id), u"ok"_s);
    ASSERT_TRUE(workspace->failures().lastFailure(id));
    // A pass refused as busy says nothing new of the last attempt.
    Access::setSyncing(*workspace, {id});
    EXPECT_EQ(sync(id), u"busy"_s);
    Access::setSyncing(*workspace, {});
    EXPECT_TRUE(workspace->failures().lastFailure(id));

    // The 503 was for one request, so this pass succeeds, and success is what clears the kept
    // reason.
    EXPECT_EQ(sync(id), u"ok"_s);
    EXPECT_EQ(workspace->failures().lastFailure(id), std::nullopt);
    EXPECT_FALSE(workspace->failures().failing());
}

// A window that closes hands its pending sync over: it runs on the workspace's timer.
TEST_F(SiteSyncEngineTest, AScheduledAutomaticSyncRunsWithoutItsWindow)
{
    const QUuid id = add(plan);
    const Scenario edited = withMeta(plan, u"a"_s, u"a1"_s);
    stage(id, edited);
    // The call returns at once and nothing here holds on to the sync, so it has to start by itself
    // from the workspace.
    workspace->automatic().scheduleAutomaticSync(id, std::chrono::milliseconds(10));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return onSite(remoteOf(id)) == edited && workspace->syncing().isEmpty(); }, 5000));
}

// Records waiting for their first upload, as after signing in with a library; the site holds
// every save until released.
class SiteSyncPendingTest : public SiteSyncEngineTest
{
protected:
    // Has to be larger than the limit of passes in flight, otherwise nothing would be left waiting
    // in the queue.
    static constexpr int designs = 24;
    static constexpr int inFlight = SiteAutomaticSync::maxPendingInFlight;

    void SetUp() override
    {
        SiteSyncEngineTest::SetUp();
        QList<SiteSyncRecord> list;
        for (int i = 0; i < designs; ++i) {
            SiteSyncRecord r;
            r.id = QUuid::createUuid();
            r.local = withMeta(plan, u"a"_s, QString::number(i));
            list.append(r);
        }
        // The records are put in directly, without site ids, so that they all wait for a first
        // upload and none has been sent yet.
        Access::commit(*workspace, list, std::nullopt);
        // Connected before the passes start and updated on every change, because a moment with too
        // many passes could be over by the time a test looks.
        QObject::connect(workspace.get(), &SiteSyncWorkspace::syncingChanged,
                         [this] { most = std::max(most, workspace->syncing().size()); });
        site.requests(true);
        // The fault is repeated for every design. Held just once, later saves would go through and
        // the queue would drain before the test begins.
        site.fault(u"save_design.php"_s,
                   {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"pending"_s}, {u"times"_s, designs}});
        workspace->automatic().synchronizePending();
        EXPECT_TRUE(QTest::qWaitFor([&] { return count(u"save_design.php"_s) == inFlight; }, 5000));
    }

    // Both parts are needed: a record still waiting in the queue is not among those syncing, so an
    // empty syncing list alone does not mean that the work is done.
    bool settled()
    {
        return workspace->syncing().isEmpty() && !workspace->automatic().pendingQueued();
    }

    // The largest number of records seen syncing at once. It has the type of the list's size
    // because std::max needs both arguments to be of one type.
    qsizetype most = 0;
};

TEST_F(SiteSyncPendingTest, PendingRecordsGoAFewAtATimeAndEachOnce)
{
    EXPECT_EQ(workspace->syncing().size(), inFlight);
    EXPECT_EQ(workspace->automatic().pendingQueued(), designs - inFlight);
    site.command(u"release"_s, {{u"gate"_s, u"pending"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 20000));
    // Equal and not merely below: the passes must also use the places they are allowed.
    EXPECT_EQ(most, inFlight);
    EXPECT_EQ(count(u"save_design.php"_s), designs);
    QSet<qint64> onSite;
    for (const SiteSyncRecord &r : workspace->records()) {
        EXPECT_EQ(r.status(), SiteSyncStatus::synced);
        // A missing id is counted as 0, which the last check rules out. As many different ids as
        // records means that no two share a design and none was uploaded twice.
        onSite.insert(r.remoteID.value_or(0));
    }
    EXPECT_EQ(onSite.size(), designs);
    EXPECT_FALSE(onSite.contains(0));
}

TEST_F(SiteSyncPendingTest, ACancelDropsWhatWaitsAndLeavesNothingSyncing)
{
    // Cancelled before the gate opens, so the released replies meet passes that have already been
    // given up. The number of saves stays at the first batch, which shows that no waiting record
    // was started.
    cancel.cancel();
    site.command(u"release"_s, {{u"gate"_s, u"pending"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000));
    EXPECT_EQ(most, inFlight);
    EXPECT_EQ(count(u"save_design.php"_s), inFlight);
    for (const SiteSyncRecord &r : workspace->records())
        EXPECT_EQ(r.status(), SiteSyncStatus::pending);
}

TEST_F(SiteSyncPendingTest, SigningOutWhileRecordsWaitEndsTheirPasses)
{
    // The passes are suspended in their saves when the workspace goes away. They must not touch it
    // once their replies are released.
    workspace.reset();
    site.command(u"release"_s, {{u"gate"_s, u"pending"_s}});
    // Gives the released replies time to arrive, and a surviving queue time to send its next save,
    // which the count would show.
    QTest::qWait(50);
    EXPECT_EQ(count(u"save_design.php"_s), inFlight);
}

class SiteSyncRefreshTest : public SiteSyncEngineTest
{
protected:
    QString refresh() { return outcomeOf(workspace->refresh()); }
};

TEST_F(SiteSyncRefreshTest, DesignsDeletedOnTheSiteAreForgottenOrMarkedAndTheMarkClears)
{
    // First on the site, so the patched listing leaves it out and the 404 is its own.
    const QUuid unlisted = add(plan), clean = add(plan), edited = add(plan);
    deleteOnSite(remoteOf(clean));
    deleteOnSite(remoteOf(edited));
    // The unsent edit is what separates this record from the clean one; both designs are gone from
    // the site.
    stage(edited, withMeta(plan, u"a"_s, u"unsent"_s));
    // Left out of the listing and answered 404 once, but the second listing holds it.
    site.fault(u"list_designs.php"_s,
               {{u"kind"_s, u"patch"_s}, {u"remove"_s, JSONArray{u"items.0"_s}}});
    reply(u"get_design.php"_s, 404, 1);
    site.requests(true);

    // All three designs are absent from the first listing. The clean record is forgotten, the
    // edited one is marked, and the third stays as it was because the listing made to confirm the
    // 404 still has it.
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_FALSE(workspace->record(clean));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(get(edited).status(), SiteSyncStatus::deletedOnSite);
    EXPECT_EQ(get(unlisted).status(), SiteSyncStatus::synced);
    // The listing of the refresh itself and one more to confirm. The answers of 404 do not each
    // cost a listing of their own.
    EXPECT_EQ(count(u"list_designs.php"_s), 2);
    EXPECT_FALSE(workspace->refreshing());

    // A marked record is not asked about again and nothing is written.
    disk->flush();
    const QByteArray state = [&] {
        QFile file(disk->accountFolder(account) + u"/state.json"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    site.requests(true);
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(count(u"get_design.php"_s), 0);
    // Brings out a write that the second refresh might have queued; without it the unchanged file
    // would prove nothing.
    disk->flush();
    QFile file(disk->accountFolder(account) + u"/state.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), state);

    // Listed again (a restore on the site): no longer deleted there.
    const qint64 restored = site.createDesign(ana, u"Plan"_s, plan.fields);
    SiteSyncRecord r = get(edited);
    r.remoteID = restored;
    QList<SiteSyncRecord> list = workspace->records();
    // The search compares whole records, so it has to use the unchanged one and not r, whose site
    // id is already different.
    list.replace(list.indexOf(get(edited)), r);
    Access::commit(*workspace, list, edited);
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_FALSE(get(edited).remoteMissing);
}

// The design is gone, but what says so is a proxy's page: only the service's reply counts.
TEST_F(SiteSyncRefreshTest, AProxysNotFoundPageForgetsNothing)
{
    const QUuid id = add(plan);
    deleteOnSite(remoteOf(id));
    reply(u"get_design.php"_s, 404, 1, u"text/html"_s);
    // Synchronising a single record reports such a page as an invalid response. The refresh still
    // ends ok and leaves that record as it was.
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(SiteSyncRefreshTest, OpenWindowsAreFlushedFirstAndAnEditThereKeepsTheRecord)
{
    const QUuid id = add(plan);
    deleteOnSite(remoteOf(id));
    int flushed = 0;
    // Stands in for an open window with text not yet handed over. If the refresh judged the record
    // before calling this, it would see nothing unsent and forget it together with the new edit.
    hostOf(*workspace).flush = [&] {
        ++flushed;
        stage(id, withMeta(plan, u"a"_s, u"typed just now"_s));
    };
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(get(id).status(), SiteSyncStatus::deletedOnSite);
    EXPECT_TRUE(removed.isEmpty());
}

TEST_F(SiteSyncRefreshTest, OnlyABoundedNumberOfRecordsAreForgottenPerRefresh)
{
    // Two more than one refresh may forget. None has unsent changes, so only the limit can keep
    // those two, and they must at least carry the mark that they are missing on the site.
    const qsizetype total = SiteSyncWorkspace::maxForgottenPerRefresh + 2;
    for (qsizetype i = 0; i < total; ++i)
        deleteOnSite(remoteOf(add(plan)));
    ASSERT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(removed.size(), SiteSyncWorkspace::maxForgottenPerRefresh);
    ASSERT_EQ(workspace->records().size(), 2);
    for (const SiteSyncRecord &r : workspace->records())
        EXPECT_TRUE(r.remoteMissing);
}

TEST_F(SiteSyncRefreshTest, ARefreshDuringARefreshAndAFailedListingChangeNothing)
{
    const QUuid id = add(plan);
    // Pretends that a refresh is running. The second one ends ok without asking the site for
    // anything.
    Access::setRefreshing(*workspace, true);
    site.requests(true);
    EXPECT_EQ(refresh(), u"ok"_s);
    EXPECT_EQ(count(u"list_designs.php"_s), 0);
    Access::setRefreshing(*workspace, false);

    reply(u"list_designs.php"_s, 500);
    EXPECT_EQ(refresh(), u"invalidResponse"_s);
    // The failed listing must clear the flag too, or every later refresh would take itself for a
    // second one and do nothing.
    EXPECT_FALSE(workspace->refreshing());
    EXPECT_TRUE(workspace->remoteDesigns().isEmpty());

    // Records being synchronised are left alone.
    deleteOnSite(remoteOf(id));
    // The design is really gone and nothing is unsent, so without this mark the refresh would
    // forget the record while a pass might still be using it.
    Access::setSyncing(*workspace, {id});
    EXPECT_EQ(refresh(), u"ok"_s);
    EXPECT_TRUE(workspace->record(id));
    EXPECT_EQ(workspace->remoteDesigns().size(), 0);
}

TEST_F(SiteSyncRefreshTest, TheOrganizationSyncRunsOnceAfterTheLastChangeAndEndsWithTheWorkspace)
{
    add(plan);
    // Longer than the 20 ms between the requests below, so a new request comes while the earlier
    // one is still waiting and they can be served together.
    workspace->automatic().setOrganizationSyncDelay(std::chrono::milliseconds(60));
    int synced = 0;
    hostOf(*workspace).organization = [&](QList<SiteDesignSummary>,
                                          QList<SiteRemoteFolder>) -> QCoro::Task<void> {
        ++synced;
        co_return;
    };
    for (int i = 0; i < 3; ++i) {
        workspace->automatic().scheduleOrganizationSync();
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced == 1; }, 2000));
    // Waits longer than the delay, so that a second run left over from one of the three requests
    // would have happened by now.
    QTest::qWait(100);
    EXPECT_EQ(synced, 1);

    site.requests(true);
    workspace->automatic().scheduleOrganizationSync();
    // Destroyed with a sync still waiting. The 150 ms that follow exceed the delay, so a timer
    // that outlived the workspace would have fired.
    workspace.reset();
    QTest::qWait(150);
    EXPECT_EQ(count(u"list_designs.php"_s), 0);
}

} // namespace
