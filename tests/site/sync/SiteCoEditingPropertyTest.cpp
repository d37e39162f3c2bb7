// Two teachers, each with a workspace of their own, editing one shared design at once: field
// edits, activities inserted, moved and removed, edits made on the site, replies lost and
// restarts, in random order. At each quiet moment no edit may be lost, nothing may wait
// without a timer, and only values changed on both sides may stop for the conflict sheet.
#include "library/OrganizationStore.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/SiteWorkspaceFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

JSONObject metaOf(const Scenario &scenario) { return scenario.fields.value(u"meta"_s).toObject(); }

JSONArray activitiesOf(const Scenario &scenario)
{
    const JSONArray moments = scenario.fields.value(u"sessions"_s).toArray();
    return moments.isEmpty() ? JSONArray()
                             : moments.at(0).toObject().value(u"activities"_s).toArray();
}

QStringList activityIDs(const Scenario &scenario)
{
    QStringList ids;
    for (const JSONValue &activity : activitiesOf(scenario))
        ids.append(activity.toObject().value(u"id"_s).toString());
    return ids;
}

Scenario withActivities(Scenario scenario, const JSONArray &activities)
{
    JSONArray moments = scenario.fields.value(u"sessions"_s).toArray();
    JSONObject moment = moments.at(0).toObject();
    moment.insert(u"activities"_s, activities);
    moments.mutableAt(0) = JSONValue(std::move(moment));
    scenario.fields.insert(u"sessions"_s, JSONValue(std::move(moments)));
    return scenario;
}

Scenario withMetaField(Scenario scenario, const QString &key, const QString &value)
{
    JSONObject meta = metaOf(scenario);
    meta.insert(key, value);
    scenario.fields.insert(u"meta"_s, JSONValue(std::move(meta)));
    return scenario;
}

JSONValue activity(const QString &id)
{
    return JSONValue(JSONObject{{u"id"_s, id}, {u"title"_s, id}, {u"duration"_s, 15}});
}

Scenario startingPlan()
{
    const JSONArray activities{activity(u"a1"_s), activity(u"a2"_s), activity(u"a3"_s)};
    return Scenario(JSONObject{
        {u"meta"_s, JSONObject{{u"title"_s, u"Commun"_s}, {u"shared"_s, u"start"_s}}},
        {u"sessions"_s,
         JSONArray{JSONValue(JSONObject{{u"id"_s, u"m1"_s}, {u"activities"_s, activities}})}}});
}

// One teacher: a store, a library organization and a workspace of their own.
struct Teacher
{
    QString name;
    qint64 user = 0;
    QString token;
    SiteSyncAccount account;
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(folder->filePath(u"Sync"_s));
    std::unique_ptr<OrganizationStore> organization =
        std::make_unique<OrganizationStore>(folder->filePath(u"organization.json"_s));
    std::unique_ptr<SiteSyncWorkspace> workspace;
    QUuid record;

    SiteSyncRecord current() const { return workspace->record(record).value(); }
};

struct Marker
{
    enum class Kind { field, activity };
    int side = 0; // 0 and 1 are the teachers, 2 the site
    Kind kind = Kind::field;
    QString key;
    bool removed = false;
};

QCoro::Task<void> quietly(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

class SiteCoEditingPropertyTest : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
    }

    std::unique_ptr<SiteSyncWorkspace> open(Teacher &teacher)
    {
        QUrl base = site.issuer();
        base.setPath(u"/api/v1"_s);
        const QString sent = teacher.token;
        auto made = std::make_unique<SiteSyncWorkspace>(
            teacher.account,
            std::make_unique<SiteSyncAPI>(base, session,
                                          [sent]() -> QCoro::Task<QString> { co_return sent; }),
            teacher.disk, *teacher.organization);
        made->automatic().setOrganizationSyncDelay(std::chrono::hours(1));
        made->automatic().setRetryDelays(std::chrono::milliseconds(1),
                                         std::chrono::milliseconds(8));
        return made;
    }

    void prepare(quint32 seed)
    {
        site.reset();
        site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
        teachers.clear();
        markers.clear();
        for (const QString &name : {u"ana"_s, u"bea"_s}) {
            auto teacher = std::make_unique<Teacher>();
            teacher->name = name;
            teacher->user = site.addUser(name, name + u"@example.test"_s);
            teacher->token = site.issueTokens(teacher->user).first;
            teacher->account = accountOn(site, teacher->user, name);
            teacher->workspace = open(*teacher);
            teachers.push_back(std::move(teacher));
        }
        Teacher &ana = *teachers[0];
        Teacher &bea = *teachers[1];
        // Ana's first upload may lose its reply: the retry must not make a second design.
        ana.record = ana.workspace->addLocal(startingPlan()).id;
        if (seed % 2)
            site.fault(u"save_design.php"_s, {{u"kind"_s, u"reset"_s}});
        QString first;
        for (int attempt = 0; attempt < 3 && first != u"ok"_s; ++attempt)
            first = outcomeOf(ana.workspace->synchronize(ana.record));
        ASSERT_EQ(first, u"ok"_s);
        design = ana.current().remoteID.value();
        ASSERT_EQ(outcomeOf(ana.workspace->sharing().invite(design, u"bea@example.test"_s,
                                                            SiteShareRole::editor)),
                  u"ok"_s);
        bea.record = runTask(bea.workspace->downloadToMac(design)).id;
        ASSERT_EQ(bea.current().local, ana.current().local);
    }

    // A teacher's edit, staged and then synchronised shortly, as the editor's observer does.
    void edit(Teacher &teacher, int side, QRandomGenerator &random)
    {
        const SiteSyncRecord r = teacher.current();
        if (r.readOnly.value_or(false))
            return;
        Scenario edited = r.local;
        const QString key = teacher.name + QString::number(next++);
        switch (random.bounded(5)) {
        case 0:
            edited = withMetaField(edited, key, key);
            markers.append({side, Marker::Kind::field, key});
            break;
        case 1:
            // The one field both may change: a conflict may follow, and is allowed.
            edited = withMetaField(edited, u"shared"_s, key);
            contested[side] = true;
            break;
        case 2: {
            JSONArray list = activitiesOf(edited);
            list.insert(random.bounded(int(list.size()) + 1), activity(key));
            edited = withActivities(edited, list);
            markers.append({side, Marker::Kind::activity, key});
            break;
        }
        case 3: {
            // Removes one of this teacher's own activities, which nobody else edits.
            QList<qsizetype> own;
            for (qsizetype i = 0; i < markers.size(); ++i) {
                if (markers[i].side == side && markers[i].kind == Marker::Kind::activity &&
                    !markers[i].removed && activityIDs(edited).contains(markers[i].key))
                    own.append(i);
            }
            if (own.isEmpty())
                return;
            Marker &gone = markers[own.at(random.bounded(int(own.size())))];
            JSONArray list;
            for (const JSONValue &each : activitiesOf(edited)) {
                if (each.toObject().value(u"id"_s).toString() != gone.key)
                    list.append(each);
            }
            edited = withActivities(edited, list);
            gone.removed = true;
            break;
        }
        default: {
            JSONArray list = activitiesOf(edited);
            if (list.size() < 2)
                return;
            const int from = int(random.bounded(int(list.size())));
            const JSONValue moved = list.at(from);
            list.removeAt(from);
            list.insert(random.bounded(int(list.size()) + 1), moved);
            edited = withActivities(edited, list);
            contested[side] = true;
            break;
        }
        }
        teacher.workspace->stage(SyncDocumentIdentity{teacher.record, teacher.account.key}, edited,
                                 std::nullopt, false);
        teacher.workspace->automatic().scheduleAutomaticSync(
            teacher.record, std::chrono::milliseconds(random.bounded(4)));
    }

    void fault(QRandomGenerator &random)
    {
        static const QStringList endpoints{u"save_design.php"_s, u"get_design.php"_s};
        const QString endpoint = endpoints.at(random.bounded(int(endpoints.size())));
        switch (random.bounded(4)) {
        case 0:
            site.fault(endpoint, {{u"kind"_s, u"reply"_s},
                                  {u"status"_s, 503},
                                  {u"body"_s, u"{\"success\":false}"_s}});
            break;
        case 1:
            // A stale revision as the site answers it; on a download a refusal is a refusal.
            site.fault(u"save_design.php"_s, {{u"kind"_s, u"reply"_s},
                                              {u"status"_s, random.bounded(2) ? 409 : 403},
                                              {u"body"_s, u"{\"success\":false}"_s}});
            break;
        case 2:
            // Applied on the site, the answer lost: the next pass finds its own copy there.
            site.fault(endpoint, {{u"kind"_s, u"reset"_s}});
            lostReply = true;
            break;
        default:
            site.fault(endpoint, {{u"kind"_s, u"delay"_s}, {u"ms"_s, 5}});
            break;
        }
    }

    // The process ends and starts again on its store: what it staged is on disk, and the
    // launch sends what was pending.
    void restart(Teacher &teacher)
    {
        // Between two requests: the client's requests do not outlive their workspace.
        ASSERT_TRUE(QTest::qWaitFor([&] { return teacher.workspace->syncing().isEmpty(); }, 5000));
        lostBeforeRestart = lostBeforeRestart || lostReply;
        teacher.workspace.reset();
        teacher.workspace = open(teacher);
        teacher.workspace->automatic().synchronizePending();
    }

    bool quiet() const
    {
        for (const auto &teacher : teachers) {
            if (!teacher->workspace->syncing().isEmpty() ||
                teacher->workspace->automatic().automaticSyncScheduled(teacher->record))
                return false;
        }
        return true;
    }

    // Faults off; every pass and timer ends by itself; then the invariants.
    void checkQuiet(int step)
    {
        SCOPED_TRACE(step);
        site.command(u"clearFaults"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quiet(); }, 15000)) << "never quiet";
        for (int side = 0; side < 2; ++side) {
            const SiteSyncRecord r = teachers[side]->current();
            SCOPED_TRACE(teachers[side]->name.toStdString());
            // Nothing waits without a timer armed: pending work is either sent or shown.
            EXPECT_TRUE(r.status() == SiteSyncStatus::synced ||
                        r.status() == SiteSyncStatus::conflict)
                << "left pending: " << r.toJSON().toJson().toStdString();
            if (r.remoteConflict) {
                // Only values changed on both sides stop a record; insertions never do.
                // The copy of an update whose answer was lost is known as this computer's own
                // until the process ends.
                EXPECT_TRUE((contested[0] && contested[1]) ||
                            ((contested[0] || contested[1]) && lostBeforeRestart))
                    << "conflict without a value changed on both sides: "
                    << r.toJSON().toJson().toStdString();
            }
            checkOwnEdits(side, r.local);
        }
        EXPECT_EQ(site.command(u"designs"_s).toArray().size(), 1) << "a second design";

        // The conflict sheet's "keep mine", then the other side catches up.
        for (int round = 0; round < 4; ++round) {
            for (int side = 0; side < 2; ++side) {
                Teacher &teacher = *teachers[side];
                SiteSyncRecord r = teacher.current();
                if (r.remoteConflict) {
                    r.base = r.remoteConflict->document;
                    r.revision = r.remoteConflict->revision;
                    r.remoteConflict.reset();
                    SiteSyncWorkspaceAccess::commit(*teacher.workspace, {r}, r.id);
                }
                EXPECT_EQ(outcomeOf(teacher.workspace->synchronize(teacher.record)), u"ok"_s);
            }
        }
        const Scenario onSite(site.design(design).toObject().value(u"document"_s).toObject());
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(teachers[side]->name.toStdString());
            const SiteSyncRecord r = teachers[side]->current();
            EXPECT_EQ(r.status(), SiteSyncStatus::synced);
            EXPECT_EQ(r.local, onSite);
            EXPECT_EQ(teachers[side]->disk->read(teachers[side]->account),
                      teachers[side]->workspace->records());
        }
        // Every teacher's and the site's edits are in the one merged copy.
        for (int side = 0; side < 3; ++side)
            checkOwnEdits(side, onSite);
        contested[0] = contested[1] = false;
        lostReply = lostBeforeRestart = false;
    }

    void checkOwnEdits(int side, const Scenario &scenario)
    {
        const JSONObject meta = metaOf(scenario);
        const QStringList ids = activityIDs(scenario);
        for (const Marker &m : std::as_const(markers)) {
            if (m.side != side)
                continue;
            if (m.kind == Marker::Kind::field)
                EXPECT_TRUE(meta.contains(m.key)) << "lost field " << m.key.toStdString();
            else if (m.removed)
                EXPECT_FALSE(ids.contains(m.key)) << "came back " << m.key.toStdString();
            else
                EXPECT_EQ(ids.count(m.key), 1) << "lost activity " << m.key.toStdString();
        }
    }

    void run(quint32 seed, int steps)
    {
        QRandomGenerator random(seed);
        prepare(seed);
        if (HasFatalFailure())
            return;
        int faults = 0, restarts = 0;
        for (int step = 0; step < steps; ++step) {
            const int side = int(random.bounded(2));
            Teacher &teacher = *teachers[side];
            switch (random.bounded(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                edit(teacher, side, random);
                break;
            case 4: {
                const QString key = u"site"_s + QString::number(next++);
                site.command(u"editMeta"_s,
                             {{u"design"_s, design}, {u"meta"_s, JSONObject{{key, key}}}});
                markers.append({2, Marker::Kind::field, key});
                break;
            }
            case 5: {
                // The presence loop's news of a newer revision.
                [[maybe_unused]] QCoro::Task<void> pass =
                    teacher.workspace->automatic().synchronizeAutomatically(teacher.record);
                break;
            }
            case 6:
                // The sync sheet or the library, beside the automatic passes; edits go on
                // while it runs.
                if (random.bounded(2)) {
                    // Typing goes on while the pass's upload is on its way.
                    const QString gate = u"typing"_s + QString::number(next++);
                    const qsizetype saves = requestsTo(u"save_design.php"_s).size();
                    site.fault(u"save_design.php"_s,
                               {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, gate}});
                    [[maybe_unused]] QCoro::Task<void> pass =
                        quietly(teacher.workspace->synchronize(teacher.record));
                    [[maybe_unused]] const bool sending = QTest::qWaitFor(
                        [&] {
                            return teacher.workspace->syncing().isEmpty() ||
                                   requestsTo(u"save_design.php"_s).size() > saves;
                        },
                        2000);
                    edit(teacher, side, random);
                    QTest::qWait(5);
                    // Set for good: a pass with nothing to send leaves the hold to a later one.
                    site.command(u"release"_s, {{u"gate"_s, gate}});
                    // A quiet moment may come right after: nothing else would send that edit.
                    if (random.bounded(3) == 0) {
                        checkQuiet(step);
                        if (HasFailure())
                            return;
                    }
                } else {
                    outcomeOf(teacher.workspace->synchronize(teacher.record));
                }
                break;
            case 7:
                ++faults;
                fault(random);
                break;
            case 8:
                if (random.bounded(4) == 0) {
                    ++restarts;
                    restart(teacher);
                    break;
                }
                [[fallthrough]];
            default:
                QTest::qWait(int(random.bounded(4)));
                break;
            }
            if ((step + 1) % 25 == 0 || step + 1 == steps) {
                checkQuiet(step);
                if (HasFailure())
                    return;
            }
        }
        std::printf("seed %u: %d steps, %lld markers, %d faults, %d restarts\n", seed, steps,
                    qlonglong(markers.size()), faults, restarts);
    }

    std::vector<std::unique_ptr<Teacher>> teachers;
    QList<Marker> markers;
    qint64 design = 0;
    int next = 0;
    bool contested[2] = {false, false};
    bool lostReply = false;
    bool lostBeforeRestart = false;
};

TEST_F(SiteCoEditingPropertyTest, TwoTeachersEditingOneDesignLoseNothing)
{
    const int steps = qEnvironmentVariableIntValue("LUMETRA_PROPERTY_STEPS");
    const int seeds = qEnvironmentVariableIntValue("LUMETRA_PROPERTY_SEEDS");
    for (int seed = 1; seed <= (seeds > 0 ? seeds : 3); ++seed) {
        SCOPED_TRACE(seed);
        run(quint32(seed), steps > 0 ? steps : 100);
        if (HasFailure())
            return;
    }
}

} // namespace
