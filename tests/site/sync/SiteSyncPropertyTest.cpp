// Random interleavings of local edits, a co-editor's edits on the site, synchronisations,
// refreshes and injected faults; once the faults stop and everything is synchronised, no edit
// may be lost: each is on the site and here, or in a conflict the user is shown.
#include "support/site/sync/EngineFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

struct Marker
{
    QUuid record;
    QString key;
    bool local = true;
};

// The records without the time of their last exchange, which every pass moves.
QList<SiteSyncRecord> content(QList<SiteSyncRecord> list)
{
    for (SiteSyncRecord &r : list)
        r.lastSyncedAt.reset();
    return list;
}

bool hasKey(const Scenario &scenario, const QString &key) { return scenario.meta().contains(key); }

class SiteSyncPropertyTest : public EngineFixture
{
protected:
    static constexpr int records = 3;
    int faults = 0;

    // The seed's run: `steps` random actions, then settling.
    void run(quint32 seed, int steps)
    {
        QRandomGenerator random(seed);
        faults = 0;
        // Virtual time runs for hours here; the session must outlive it.
        site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
        token = site.issueTokens(ana).first;
        workspace = makeWorkspace();
        workspace->automatic().setRetryDelays(std::chrono::milliseconds(1),
                                              std::chrono::milliseconds(8));
        const Scenario start = scenarioWith({{u"shared"_s, u"start"_s}});
        QList<QUuid> ids;
        for (int i = 0; i < records; ++i)
            ids.append(add(start, i > 0));
        QList<Marker> markers;
        int next = 0;
        const auto marker = [&](const QString &side) -> QString {
            return side + QString::number(next++);
        };
        for (int step = 0; step < steps; ++step) {
            const QUuid id = ids.at(random.bounded(records));
            const std::optional<SiteSyncRecord> r = workspace->record(id);
            const bool shared = random.bounded(10) == 0;
            const int action = int(random.bounded(9));
            switch (action) {
            case 0:
            case 1: {
                const QString key = marker(u"m"_s);
                Scenario edited = withMeta(r->local, key, key);
                if (shared)
                    edited = withMeta(edited, u"shared"_s, key);
                if (outcome([&] { stage(id, edited); }) == u"ok"_s)
                    markers.append({id, key, true});
                break;
            }
            case 2:
                if (r->remoteID) {
                    const QString key = marker(u"r"_s);
                    JSONObject fields{{key, key}};
                    if (shared)
                        fields.insert(u"shared"_s, key);
                    site.command(u"editMeta"_s, {{u"design"_s, *r->remoteID}, {u"meta"_s, fields}});
                    markers.append({id, key, false});
                }
                break;
            case 3:
                sync(id);
                break;
            case 4: {
                // Runs alongside what follows, as the editor's own passes do.
                [[maybe_unused]] QCoro::Task<void> pass =
                    workspace->automatic().synchronizeAutomatically(id);
                break;
            }
            case 5:
                outcomeOf(workspace->refresh());
                break;
            case 6:
                injectFault(random);
                break;
            case 7:
                if (r->remoteConflict && !workspace->syncing().contains(id)) {
                    keepMine(*r);
                    break;
                }
                [[fallthrough]];
            default:
                site.advance(random.bounded(30));
                QTest::qWait(int(random.bounded(3)));
                break;
            }
            // Nothing ever takes our own edits out of the working copy.
            for (const Marker &m : std::as_const(markers)) {
                if (m.local && !hasKey(workspace->record(m.record)->local, m.key)) {
                    ADD_FAILURE() << "step " << step << " lost " << m.key.toStdString();
                    return;
                }
            }
        }
        settle(ids);
        check(ids, markers);
        int conflicts = 0;
        for (const QUuid &id : std::as_const(ids))
            conflicts += workspace->record(id)->remoteConflict ? 1 : 0;
        std::printf("seed %u: %d steps, %lld markers, %d faults, %d of %d records in conflict\n",
                    seed, steps, qlonglong(markers.size()), faults, conflicts, records);
    }

    // The conflict sheet's "keep mine": the working copy, which holds the site's other changes
    // already, goes up over the site's copy.
    void keepMine(SiteSyncRecord r)
    {
        r.base = r.remoteConflict->document;
        r.revision = r.remoteConflict->revision;
        r.remoteConflict.reset();
        QList<SiteSyncRecord> list = workspace->records();
        list.replace(list.indexOf(*workspace->record(r.id)), r);
        SiteSyncWorkspaceAccess::commit(*workspace, list, r.id);
    }

    void injectFault(QRandomGenerator &random)
    {
        ++faults;
        static const QStringList endpoints{u"save_design.php"_s, u"get_design.php"_s,
                                           u"list_designs.php"_s};
        const QString endpoint = endpoints.at(random.bounded(int(endpoints.size())));
        switch (random.bounded(4)) {
        case 0:
            reply(endpoint, 503);
            break;
        case 1:
            reply(endpoint, 409);
            break;
        case 2:
            // Applied on the site, the answer lost.
            site.fault(endpoint, {{u"kind"_s, u"reset"_s}});
            break;
        default:
            site.fault(endpoint, {{u"kind"_s, u"delay"_s}, {u"ms"_s, 5}});
            break;
        }
    }

    // Faults off; synchronise until a whole round changes nothing.
    void settle(const QList<QUuid> &ids)
    {
        site.command(u"clearFaults"_s);
        // The passes still running or waiting for their retry end first.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return workspace->syncing().isEmpty() &&
                       std::none_of(ids.begin(), ids.end(), [&](const QUuid &id) {
                           return workspace->automatic().automaticSyncScheduled(id);
                       });
            },
            10000));
        for (int round = 0; round < 10; ++round) {
            const QList<SiteSyncRecord> before = content(workspace->records());
            const JSONValue designs = site.command(u"designs"_s);
            for (const QUuid &id : ids) {
                if (workspace->record(id) && !workspace->record(id)->remoteConflict) {
                    EXPECT_EQ(sync(id), u"ok"_s) << "round " << round;
                }
            }
            if (content(workspace->records()) == before && site.command(u"designs"_s) == designs)
                return;
        }
        ADD_FAILURE() << "never settled";
    }

    void check(const QList<QUuid> &ids, const QList<Marker> &markers)
    {
        const JSONArray designs = site.command(u"designs"_s).toArray();
        for (const QUuid &id : ids) {
            const SiteSyncRecord r = get(id);
            SCOPED_TRACE(r.toJSON().toJson().toStdString());
            int copies = 0;
            for (const JSONValue &design : designs) {
                if (design.toObject().value(u"client_uuid"_s).toString() ==
                    SyncDocumentIdentity::uuidText(id))
                    ++copies;
            }
            EXPECT_EQ(copies, 1);
            ASSERT_TRUE(r.remoteID);
            if (!r.remoteConflict) {
                EXPECT_EQ(r.status(), SiteSyncStatus::synced);
            }
            const Scenario site = onSite(*r.remoteID);
            for (const Marker &m : markers) {
                if (m.record != id)
                    continue;
                SCOPED_TRACE(m.key.toStdString());
                // Our own edits stay here; the co-editor's stay on the site.
                EXPECT_TRUE(hasKey(m.local ? r.local : site, m.key));
                if (!r.remoteConflict) {
                    EXPECT_TRUE(hasKey(m.local ? site : r.local, m.key));
                }
            }
        }
        // What is on disk is what the workspace holds.
        EXPECT_EQ(disk->read(account), workspace->records());
    }
};

TEST_F(SiteSyncPropertyTest, NoEditIsLostUnderFaultsAndCompetingEdits)
{
    const int steps = qEnvironmentVariableIntValue("LUMETRA_PROPERTY_STEPS");
    const int seeds = qEnvironmentVariableIntValue("LUMETRA_PROPERTY_SEEDS");
    for (int seed = 1; seed <= (seeds > 0 ? seeds : 4); ++seed) {
        SCOPED_TRACE(seed);
        if (seed > 1) {
            site.reset();
            ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
            token = site.issueTokens(ana).first;
            SiteSyncWorkspaceAccess::commit(*workspace, {});
        }
        run(quint32(seed), steps > 0 ? steps : 300);
        if (HasFatalFailure())
            return;
    }
}

} // namespace

namespace {

// The process dies with the edit checkpointed and its upload not yet started: the next launch
// finds the edit and sends it.
TEST_F(SiteSyncPropertyTest, AKillBetweenCheckpointAndUploadLosesNothing)
{
    const QUuid id = add(scenarioWith({}));
    workspace.reset();
    QProcess stager;
    stager.start(QStringLiteral(SITE_SYNC_STAGER),
                 {disk->directory(), account.key, id.toString(), u"typed"_s});
    ASSERT_TRUE(stager.waitForReadyRead(10000));
    ASSERT_EQ(stager.readAllStandardOutput(), "staged\n");
    ::kill(pid_t(stager.processId()), SIGKILL);
    stager.waitForFinished();

    workspace = makeWorkspace();
    ASSERT_TRUE(hasKey(get(id).local, u"typed"_s));
    ASSERT_EQ(sync(id), u"ok"_s);
    EXPECT_TRUE(hasKey(onSite(remoteOf(id)), u"typed"_s));
    EXPECT_EQ(get(id).status(), SiteSyncStatus::synced);
}

// Killed with SIGKILL at random points of a first sync of 200 designs, then reopened: every
// record is there once and whole, and the site holds each one's design at most once; the run
// that is left alone uploads the rest.
TEST_F(SiteSyncPropertyTest, AFirstSyncKilledAnywhereLosesDuplicatesAndTearsNothing)
{
    constexpr int designs = 200;
    constexpr int kills = 3;
    QList<SiteSyncRecord> originals;
    QHash<QUuid, Scenario> written;
    for (int i = 0; i < designs; ++i) {
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.local = scenarioWith({{u"title"_s, u"Plan %1"_s.arg(i)}, {u"n"_s, i}});
        originals.append(r);
        written.insert(r.id, r.local);
    }
    workspace.reset();
    disk->write(originals, account);
    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    QRandomGenerator random(51);

    for (int round = 0; round <= kills; ++round) {
        SCOPED_TRACE(round);
        QProcess uploader;
        uploader.start(
            QStringLiteral(SITE_SYNC_UPLOADER),
            {disk->directory(), account.key, base.toString(), token, site.authorityPath()});
        ASSERT_TRUE(uploader.waitForStarted());
        if (round < kills) {
            const int after = int(random.bounded(15, 60));
            int synced = 0;
            while (synced < after && uploader.waitForReadyRead(20000))
                synced += int(uploader.readAllStandardOutput().count("synced\n"));
            // Somewhere inside the next upload, its commit or the store's queued writes.
            QThread::usleep(random.bounded(4000));
            ::kill(pid_t(uploader.processId()), SIGKILL);
        }
        ASSERT_TRUE(uploader.waitForFinished(60000));
        if (round == kills) {
            EXPECT_EQ(uploader.exitStatus(), QProcess::NormalExit);
            EXPECT_FALSE(uploader.readAllStandardOutput().contains("failed"));
        }

        const QList<SiteSyncRecord> reopened = disk->read(account);
        ASSERT_EQ(reopened.size(), designs);
        QHash<QString, qint64> designOf;
        for (const JSONValue &design : site.command(u"designs"_s).toArray()) {
            const QString client = design.toObject().value(u"client_uuid"_s).toString();
            EXPECT_FALSE(designOf.contains(client))
                << "twice on the site: " << client.toStdString();
            designOf.insert(client, qint64(design.toObject().value(u"id"_s).number().value_or(0)));
        }
        QSet<QUuid> seen;
        qsizetype uploaded = 0;
        for (const SiteSyncRecord &r : reopened) {
            ASSERT_TRUE(written.contains(r.id));
            EXPECT_FALSE(seen.contains(r.id));
            seen.insert(r.id);
            EXPECT_EQ(r.local, written.value(r.id));
            if (r.remoteID) {
                ++uploaded;
                EXPECT_EQ(designOf.value(r.id.toString(QUuid::WithoutBraces).toUpper()),
                          *r.remoteID);
            }
        }
        if (round == kills) {
            EXPECT_EQ(uploaded, designs);
            EXPECT_EQ(designOf.size(), designs);
        }
    }
}

} // namespace
