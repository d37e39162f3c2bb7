// The presence loop of a window against the web service's double: two teachers' windows see
// each other, wake-ups send at once, failures back off, a newer site revision syncs once, and
// leaving tells the site only when the scenario is shared.
#include "site/sync/CollaborationSession.h"

#include "support/site/sync/LiveAccount.h"

#include <QTest>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Gives every test one design owned by ana with bea as an editor, and a local record of it in
// ana's account. Tests start windows through run() and judge them by the requests the double
// logged. Since bea is a member, a reply about this design marks a window as shared.
class CollaborationSessionTest : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
        design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                   {{QString::number(bea), u"editor"_s}});
        // The account is built here and not as a plain member, because it needs a site that
        // already knows ana; hold() then ties a local record to the design, and its id is what
        // run() takes.
        anaAccount = std::make_unique<LiveAccount>(site, session, ana, u"ana"_s);
        anaRecord = anaAccount->hold(workshop(), design).id;
        site.requests(true);
    }
    // A window that goes tells the site; its request ends before the network does.
    void TearDown() override { QTest::qWait(150); }

    static CollaborationSession::Timing fast()
    {
        // Shared and alone have the same length, so a test need not know whether a reply has
        // already marked the window as shared. Failures wait 20 ms and at most 40 ms, which keeps
        // retries within a test's patience.
        CollaborationSession::Timing timing;
        timing.shared = 20ms;
        timing.alone = 20ms;
        timing.failureStep = 20ms;
        timing.failureMax = 40ms;
        return timing;
    }
    // Only the first pass and wake-ups send.
    static CollaborationSession::Timing still()
    {
        // An hour outlasts any wait in these tests, so a request beyond the first can only come
        // from a wake-up or from leaving. The failure delays are as long, so that a failed pass is
        // not repeated unnoticed either.
        CollaborationSession::Timing timing;
        timing.shared = 1h;
        timing.alone = 1h;
        timing.failureStep = 1h;
        timing.failureMax = 1h;
        return timing;
    }

    // The network check keeps a bare pointer to the account's model, so the account must outlive
    // the window's loop. Tests therefore declare a local account before the windows that use it.
    void run(CollaborationSession &window, LiveAccount &account, const QUuid &record)
    {
        SiteAccountModel *model = account.model.get();
        window.run(account.workspace(), record, [model] { return model->networkAvailable(); });
    }

    // Goodbyes go to the same address as ordinary passes and are counted too: a shared window that
    // passes once and then stops gives 2.
    qsizetype presenceRequests() { return requestsTo(u"presence.php"_s).size(); }

    qint64 bea = 0;
    qint64 design = 0;
    std::unique_ptr<LiveAccount> anaAccount;
    QUuid anaRecord;
};

// The tests below shorten the rhythm; a session as the window makes it backs off failures by
// at most a minute, so that an unreachable site is tried again soon after it returns.
TEST(CollaborationSessionTiming, AFreshSessionBacksOffAtMostAMinute)
{
    // The session is left without setTiming(), since its own defaults are what is checked.
    const CollaborationSession session;
    EXPECT_EQ(session.timing().failureMax, 60s);
    EXPECT_LE(session.timing().failureStep, session.timing().failureMax);
}

TEST_F(CollaborationSessionTest, TwoWindowsOfTwoTeachersSeeWhereTheOtherWorks)
{
    // Bea gets an account and a record of her own for the same design; the two windows have only
    // the site in common. Declared before the windows, the account is destroyed after them.
    LiveAccount beaAccount(site, session, bea, u"bea"_s);
    const QUuid beaRecord = beaAccount.hold(workshop(), design).id;
    CollaborationSession anaWindow;
    CollaborationSession beaWindow;
    anaWindow.setTiming(fast());
    beaWindow.setTiming(fast());
    run(anaWindow, *anaAccount, anaRecord);
    run(beaWindow, beaAccount, beaRecord);

    // A focus is written as kind, item id and field. participantsOn() takes the item id alone,
    // here a1, while participantsEditing() takes the whole text.
    anaWindow.setEditingField(u"activity:a1:instructions"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !beaWindow.participantsOn(u"a1"_s).isEmpty(); }));
    const SiteParticipant seen = beaWindow.participantsOn(u"a1"_s).first();
    EXPECT_EQ(seen.userId, ana);
    EXPECT_EQ(seen.clientId, anaWindow.clientID());
    EXPECT_EQ(beaWindow.participantsEditing(u"activity:a1:instructions"_s).size(), 1);
    EXPECT_TRUE(beaWindow.participantsOn(u"m1"_s).isEmpty());
    // Nobody called markShared() on this window, so it is the site's replies that made it shared.
    EXPECT_TRUE(beaWindow.shared());
    // Each window lists the other, never itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !anaWindow.participants().isEmpty(); }));
    // Bea's window never set a field, so it is listed with its client id and no focus: being
    // present does not depend on editing something.
    EXPECT_EQ(anaWindow.participants().first().clientId, beaWindow.clientID());
    EXPECT_EQ(anaWindow.participants().first().focus, std::nullopt);

    // A shared window that stops says so: the other sees nobody at once, not after the site's
    // timeout (its clock does not move here).
    anaWindow.stop();
    // The window's own list is emptied within stop() itself; no event loop runs between the two
    // lines. The other window needs a further reply, hence the wait after this.
    EXPECT_TRUE(anaWindow.participants().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return beaWindow.participants().isEmpty(); }));
    const QList<JSONObject> sent = requestsTo(u"presence.php"_s);
    // Ordinary passes are told apart by their body: without a true "leave" they count as false.
    // Only ana's window has stopped by now, so one goodbye is expected however many passes ran.
    const auto left = std::count_if(sent.cbegin(), sent.cend(), [](const JSONObject &request) {
        return bodyOf(request).value(u"leave"_s).boolean().value_or(false);
    });
    EXPECT_EQ(left, 1);
}

TEST_F(CollaborationSessionTest, ChangesWakeTheLoopOnlyWhenTheyAreNewAndShared)
{
    CollaborationSession window;
    window.setTiming(still());
    // The wait further down ends when the request is logged, which may be before its reply is
    // handled. Marking the window beforehand keeps the first wake-up from depending on that reply.
    window.markShared();
    run(window, *anaAccount, anaRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 1; }));

    // Returns how many requests one change caused. The wait runs the event loop long enough for a
    // request to go out, and with still() no regular pass can slip into the difference.
    const auto sentAfter = [&](auto change) {
        const qsizetype before = presenceRequests();
        change();
        QTest::qWait(150);
        return presenceRequests() - before;
    };
    EXPECT_EQ(sentAfter([&] { window.setEditingField(u"moment:m1:objectives"_s); }), 1);
    EXPECT_EQ(bodyOf(requestsTo(u"presence.php"_s).last()).value(u"focus"_s).toString(),
              u"moment:m1:objectives"_s);
    // Setting the field it already has is no news and sends nothing; clearing it on the next line
    // is a change and does send.
    EXPECT_EQ(sentAfter([&] { window.setEditingField(u"moment:m1:objectives"_s); }), 0);
    EXPECT_EQ(sentAfter([&] { window.setEditingField(std::nullopt); }), 1);

    // Changes nothing but the title of the first moment, so that the place of the change is
    // moment:m1:title whichever two of the scenarios are compared.
    const auto retitled = [](const QString &title) {
        Scenario scenario = workshop();
        QList<Moment> moments = scenario.moments();
        moments[0].fields.insert(u"title"_s, title);
        scenario.setMoments(moments);
        return scenario;
    };
    const Scenario edited = workshop();
    const Scenario again = retitled(u"Accueil"_s);
    const Scenario third = retitled(u"Accueil !"_s);
    // The first change at a place is sent with its focus; a second one there only keeps it.
    EXPECT_EQ(sentAfter([&] { window.noteLocalChange(edited, again); }), 1);
    EXPECT_EQ(bodyOf(requestsTo(u"presence.php"_s).last()).value(u"focus"_s).toString(),
              u"moment:m1:title"_s);
    // From "Accueil" to "Accueil !" the text differs but the place is still moment:m1:title, which
    // the site already has, so nothing goes out.
    EXPECT_EQ(sentAfter([&] { window.noteLocalChange(again, third); }), 0);
    // While a field is edited, the field is what goes out.
    window.setEditingField(u"activity:a2:notes"_s);
    // Lets the request for the new field leave before sentAfter() takes its starting count;
    // otherwise it would be charged to the scenario change below.
    QTest::qWait(150);
    EXPECT_EQ(sentAfter([&] { window.noteLocalChange(third, edited); }), 0);
}

TEST_F(CollaborationSessionTest, AnUnsharedScenarioNeitherWakesNorSaysGoodbye)
{
    CollaborationSession window;
    window.setTiming(still());
    run(window, *anaAccount, anaRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 1; }));
    // The double lists bea as a member: the reply made the window shared. Without members it
    // stays alone.
    site.command(u"reset"_s);
    SetUp();
    CollaborationSession alone;
    alone.setTiming(still());
    // No members are given this time, so the reply has no reason to mark the window as shared.
    const qint64 own = site.createDesign(ana, u"Seul"_s, workshop().fields);
    const QUuid record = anaAccount->hold(workshop(), own).id;
    run(alone, *anaAccount, record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 1; }));
    EXPECT_FALSE(alone.shared());
    alone.setEditingField(u"moment:m1:objectives"_s);
    // Going from the workshop to an empty scenario is as large a change as can be noted, and it
    // still must not wake a window that is alone.
    alone.noteLocalChange(workshop(), Scenario());
    QTest::qWait(150);
    alone.stop();
    QTest::qWait(150);
    // The single request is the first pass: neither the field, nor the change, nor stop() added
    // one.
    EXPECT_EQ(presenceRequests(), 1);
}

TEST_F(CollaborationSessionTest, AWakeDuringARequestSendsTheNextOneRightAfterIt)
{
    CollaborationSession window;
    window.setTiming(still());
    window.markShared();
    // The request reaches the double and is logged, but its reply waits until gate "p" is
    // released. That holds the window in the middle of a pass for as long as the test needs.
    site.fault(u"presence.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"p"_s}});
    run(window, *anaAccount, anaRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 1; }));
    window.setEditingField(u"activity:a1:instructions"_s);
    QTest::qWait(100);
    // The wake-up is remembered and not sent beside the open request, so two passes of one window
    // never overlap here. Once the gate opens, the second request carries the focus set meanwhile.
    EXPECT_EQ(presenceRequests(), 1);
    site.command(u"release"_s, {{u"gate"_s, u"p"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 2; }));
    EXPECT_EQ(bodyOf(requestsTo(u"presence.php"_s).last()).value(u"focus"_s).toString(),
              u"activity:a1:instructions"_s);
}

TEST_F(CollaborationSessionTest, FailuresHideTheOthersAndBackOffWhileMissingNetworkSendsNothing)
{
    CollaborationSession window;
    // Only the failure delays are lengthened. Were the 20 ms cadence still followed after the
    // error, the 200 ms wait below would let about ten more requests through.
    CollaborationSession::Timing timing = fast();
    timing.failureStep = 1h;
    timing.failureMax = 1h;
    window.setTiming(timing);
    // Fills the list with two sample people and marks the window as shared, so that the failure
    // has someone to hide and stop() has a reason to say goodbye.
    window.showDemo(workshop());
    site.fault(u"presence.php"_s,
               {{u"kind"_s, u"reply"_s}, {u"status"_s, 500}, {u"json"_s, JSONObject()}});
    run(window, *anaAccount, anaRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 1; }));
    // The request is logged before its error reply is handled; this gives the window time to react
    // to it.
    QTest::qWait(50);
    EXPECT_TRUE(window.participants().isEmpty());
    // The cadence is 20 ms, the back-off after a failure an hour.
    QTest::qWait(200);
    EXPECT_EQ(presenceRequests(), 1);
    // A failure empties the list but does not make the scenario unshared, which is why the goodbye
    // below is still sent.
    EXPECT_TRUE(window.shared());
    // Leaving a shared scenario is said once.
    window.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() == 2; }));

    CollaborationSession offline;
    offline.setTiming(fast());
    offline.markShared();
    // The network check always answers no. The window is shared and due every 20 ms, yet the count
    // stays at the 2 requests of the first window.
    offline.run(anaAccount->workspace(), anaRecord, [] { return false; });
    QTest::qWait(200);
    EXPECT_EQ(presenceRequests(), 2);
}

TEST_F(CollaborationSessionTest, ANewerSiteRevisionStartsOneSyncForThatRevision)
{
    CollaborationSession window;
    window.setTiming(fast());
    // The record holds the site's revision: nothing to fetch.
    run(window, *anaAccount, anaRecord);
    // Several passes, not one, show that a reply naming the revision already held never leads to a
    // download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() >= 4; }));
    EXPECT_TRUE(requestsTo(u"get_design.php"_s).isEmpty());
    window.stop();

    // The edit is made on the site while no window runs, so the local record stays one revision
    // behind until the next run.
    site.command(u"edit"_s, {{u"design"_s, design}, {u"title"_s, u"Atelier 2"_s}});
    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"d"_s}});
    run(window, *anaAccount, anaRecord);
    // Many replies name revision 2 while the download waits: one sync only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenceRequests() >= 8; }));
    EXPECT_EQ(requestsTo(u"get_design.php"_s).size(), 1);
    site.command(u"release"_s, {{u"gate"_s, u"d"_s}});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return anaAccount->workspace().record(anaRecord)->revision == 2; }));
    // The count is taken once the record has reached revision 2 and compared with itself later:
    // further replies naming that revision must not fetch it again.
    const qsizetype downloads = requestsTo(u"get_design.php"_s).size();
    QTest::qWait(150);
    EXPECT_EQ(requestsTo(u"get_design.php"_s).size(), downloads);
}

TEST_F(CollaborationSessionTest, QueriesReadTheRepliedFociAtTheirFirstTwoColons)
{
    // The first two colons cut a focus into kind, id and field. "activity:x:notes:more:colons"
    // gives the id x and the field "notes:more:colons": on the item, but not editing its notes.
    // "moment:x" has no field and still counts for x, "moment::x" has an empty id, and "xy" must
    // not match x.
    const struct
    {
        qint64 user;
        std::optional<QString> focus;
        bool onItem;
        bool editingNotes;
    } cases[] = {
        {bea, u"moment:x"_s, true, false},
        {bea, u"activity:x:notes:more:colons"_s, true, false},
        {ana, u"activity:x:notes"_s, true, true},
        {bea, u"scenario::x"_s, false, false},
        {bea, u"moment::x"_s, false, false},
        {bea, u"x"_s, false, false},
        {bea, std::nullopt, false, false},
        {bea, u"activity:xy:notes"_s, false, false},
    };
    for (const auto &c : cases) {
        // Each row gets a client id of its own, so the site sees eight windows even though seven
        // of them belong to bea.
        JSONObject presence{{u"design"_s, design},
                            {u"user"_s, c.user},
                            {u"clientId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        // A row without focus leaves the key out of the command altogether.
        if (c.focus)
            presence.insert(u"focus"_s, *c.focus);
        site.command(u"addPresence"_s, presence);
    }
    CollaborationSession window;
    window.setTiming(still());
    run(window, *anaAccount, anaRecord);
    // All eight rows are listed, ana's included: a window leaves out its own client id, not its
    // user's other windows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.participants().size() == 8; }));
    const QList<SiteParticipant> onItem = window.participantsOn(u"x"_s);
    const QList<SiteParticipant> editing = window.participantsEditing(u"activity:x:notes"_s);
    for (const SiteParticipant &p : window.participants()) {
        // The focus can serve as the key back to the row because no two rows share one; the row
        // without focus matches through its empty optional.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const auto &c) { return c.focus == p.focus; });
        ASSERT_NE(c, std::end(cases));
        EXPECT_EQ(onItem.contains(p), c->onItem) << p.focus.value_or(u"-"_s).toStdString();
        EXPECT_EQ(editing.contains(p), c->editingNotes) << p.focus.value_or(u"-"_s).toStdString();
    }
    // Ana's other window stays listed; each teacher counts once among the people.
    const QList<SiteParticipant> people = window.people();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].userId, bea);
    // Of bea's seven entries the first one listed stands for her, so her focus is that of the
    // first row.
    EXPECT_EQ(people[0].focus, u"moment:x"_s);
    EXPECT_EQ(people[1].userId, ana);
}

TEST_F(CollaborationSessionTest, TheDemoPlacesTwoSampleCoEditorsWhereTheScenarioAllows)
{
    CollaborationSession window;
    // The demo needs neither run() nor an account: the two people are there as soon as the call
    // returns.
    window.showDemo(workshop());
    ASSERT_EQ(window.participants().size(), 2);
    EXPECT_EQ(window.participants()[0].userId, 2);
    EXPECT_EQ(window.participants()[0].focus, u"activity:a1:instructions"_s);
    EXPECT_EQ(window.participants()[1].userId, 3);
    EXPECT_EQ(window.participants()[1].focus, u"moment:m2:objectives"_s);
    EXPECT_NE(window.participants()[0].clientId, window.participants()[1].clientId);
    EXPECT_TRUE(window.shared());

    CollaborationSession sparse;
    // One moment without activities leaves neither sample person a place to work. Both are still
    // shown, without focus, and the window still counts as shared.
    sparse.showDemo(Scenario(JSONValue::parse(R"({"sessions": [{"id": "m"}]})").toObject()));
    ASSERT_EQ(sparse.participants().size(), 2);
    EXPECT_EQ(sparse.participants()[0].focus, std::nullopt);
    EXPECT_EQ(sparse.participants()[1].focus, std::nullopt);
    EXPECT_TRUE(sparse.shared());
}

} // namespace
