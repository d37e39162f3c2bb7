// The account model against the web service's double: sign-in through the browser, the cached
// identity across restarts, sign-out, the busy rules and the automatic refresh's timing.
#include "site/sync/SiteAccountModel.h"

#include "library/OrganizationStore.h"
#include "platform/SafeFiles.h"
#include "site/account/SiteBrowserAuthorization.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/MemorySecretStore.h"
#include "support/TestWake.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Access = SiteSyncWorkspaceAccess;
using Action = SiteAccountModel::Action;

// Taken from the model's own constant, so that the tests read and plant the very entry the model
// uses.
const QString identityKey = QString::fromLatin1(SiteAccountModel::cachedIdentityKey);

// A browser that opens the page and never comes back, as a teacher who walked away.
class IdleBrowser : public SignInBrowser
{
public:
    // Reporting success makes the sign-in go on to wait for an answer that does not come; only a
    // cancel ends it.
    bool open(const QUrl &) override { return true; }
    void bringBack() override {}
};

// Holds what outlives a launch: settings, keyring, folder and organization. Each model from make()
// is built on them, so destroying one and making another plays a restart. The callbacks handed to
// the model write into counters and lists that the tests read.
class SiteAccountModelTest : public SiteFixture
{
protected:
    QDateTime now()
    {
        // The time is the double's, not the computer's, so expiry dates computed here agree with
        // the site that judges them. It comes in seconds, with fractions: 12.5 becomes 12500 ms.
        const double seconds = site.command(u"time"_s).toObject().value(u"now"_s).number().value();
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
    }

    std::unique_ptr<SiteAccountModel> make(SecretStore *keyring = nullptr)
    {
        // The fields are filled by position, so their order must follow the declaration of Setup.
        // The interval is copied here; a test that wants another one sets it before calling
        // make().
        SiteAccountModel::Setup setup{
            &settings,
            SiteOAuthClient(configuration(), session),
            keyring ? keyring : &secrets,
            [this](SiteOAuthConfiguration configuration, QPointer<CancelToken> cancel) {
                // Read when a sign-in starts, not when the model is made, so a test may set the
                // script, or swap signInBrowser below, on a model that already exists.
                if (scriptedAuthorize)
                    return scriptedAuthorize();
                browser.statuses.clear();
                return SiteBrowserAuthorization::authorize(std::move(configuration), signInBrowser,
                                                           std::move(cancel));
            },
            &organization,
            folder.filePath(u"SiteSync"_s),
            [this] { return now(); },
            interval,
            [this](SiteSyncWorkspace &) -> QCoro::Task<void> {
                // Stands in for the workspace's refresh in the automatic timing. It counts before
                // it waits, so a pass that is being held is already included in the number.
                ++refreshes;
                if (holdRefresh)
                    co_await refreshWake.next();
            },
            [this](const SyncDocumentIdentity &identity, const std::optional<QString> &,
                   const std::optional<Scenario> &) { cleanedUp.append(identity); },
            [this] { ++flushes; },
            [this](const QUuid &id) { staged.append(id); }};
        return std::make_unique<SiteAccountModel>(std::move(setup));
    }

    void connectAs(SiteAccountModel &model, qint64 user)
    {
        // Tells the double which user accepts the next sign-in. The helper also demands that
        // connecting leaves no message, so tests that expect one, such as a change of account,
        // call connect() themselves.
        site.command(u"authorize"_s, {{u"user"_s, user}});
        std::optional<QCoro::Task<void>> task = model.connect();
        ASSERT_TRUE(task);
        runTask(std::move(*task));
        ASSERT_EQ(model.message(), std::nullopt);
    }

    // A keyring holding a live session of `user`, as left by an earlier launch.
    void storeSession(qint64 user, const QString &name)
    {
        // The tokens are issued by the double and so are known to it. With 15 minutes for access
        // and 30 days for refresh by the site's clock, the session is still valid when the next
        // model starts.
        const auto [access, refresh] = site.issueTokens(user);
        const SiteOAuthTokens tokens{access, refresh, now().addSecs(900), now().addDays(30),
                                     SiteOAuthConfiguration::scopes()};
        const StoredSiteSession stored{site.issuer(), SiteUser{user, name, name + u"@x.test"_s},
                                       tokens};
        // Stored in the model's own encoding, under its own service and account names. It has to
        // be there before make(), since the tests expect the session as soon as the model exists.
        secrets.items.insert({QString::fromLatin1(SiteAccountAuth::keyringService),
                              QString::fromLatin1(SiteAccountAuth::keyringAccount)},
                             stored.encode());
    }

    QString keyOf(qint64 user) const { return StoredSiteSession::accountKey(site.issuer(), user); }

    // Must stay above the settings and the organization: members are built in this order and both
    // take their paths from it. It is also destroyed after them, so the directory outlasts its
    // users.
    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    MemorySecretStore secrets;
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    DoubleBrowser browser{access.get()};
    // Points at the browser for the next sign-in; tests replace the pointer, not the browser
    // object.
    SignInBrowser *signInBrowser = &browser;
    std::chrono::milliseconds interval = SiteAccountModel::refreshInterval;
    int refreshes = 0;
    bool holdRefresh = false;
    QList<SyncDocumentIdentity> cleanedUp;
    int flushes = 0;
    QList<QUuid> staged;
    Wake refreshWake;
    // Replaces the browser when set.
    std::function<QCoro::Task<SiteOAuthGrant>()> scriptedAuthorize;
};

TEST_F(SiteAccountModelTest, ConnectSignsInCachesTheIdentityAndOpensTheAccountWorkspace)
{
    const auto model = make();
    EXPECT_EQ(model->workspace(), nullptr);
    EXPECT_FALSE(model->networkAvailable());

    site.command(u"authorize"_s, {{u"user"_s, ana}});
    // connect() is called directly and not through connectAs(), because the test looks at the
    // model before the task is run to its end.
    std::optional<QCoro::Task<void>> task = model->connect();
    ASSERT_TRUE(task);
    EXPECT_EQ(model->action(), Action::connecting);
    EXPECT_TRUE(model->busy());
    // An empty optional is the refusal: while one action runs, neither a second connect nor a
    // disconnect gets a task.
    EXPECT_FALSE(model->connect());
    EXPECT_FALSE(model->disconnect());
    runTask(std::move(*task));

    EXPECT_EQ(model->action(), Action::idle);
    EXPECT_EQ(model->message(), std::nullopt);
    ASSERT_NE(model->workspace(), nullptr);
    EXPECT_EQ(model->workspace()->account(), (SiteSyncAccount{keyOf(ana), u"ana"_s}));
    EXPECT_TRUE(model->networkAvailable());
    EXPECT_FALSE(model->busy());

    const QByteArray cached = settings.value(identityKey).toByteArray();
    const JSONObject identity = JSONValue::parse(cached).toObject();
    // The settings hold who signed in and where, nothing more. The checks below make sure that
    // neither token ends up in this plain file.
    EXPECT_EQ(identity.keys(), (QStringList{u"issuer"_s, u"user"_s}));
    EXPECT_EQ(identity.value(u"issuer"_s).toString(), configuration().issuerText());
    EXPECT_EQ(SiteUser::fromJSON(identity.value(u"user"_s)), *model->auth().user());
    EXPECT_FALSE(cached.contains('\n'));
    const SiteOAuthTokens &tokens = *model->auth().session()->tokens;
    EXPECT_FALSE(cached.contains(tokens.access.toUtf8()));
    EXPECT_FALSE(cached.contains(tokens.refresh.toUtf8()));
}

// After a disconnect and a restart the account's local copies are there, without network.
TEST_F(SiteAccountModelTest, ACachedIdentityOpensTheWorkspaceOfflineAtTheNextLaunch)
{
    SiteSyncRecord kept = record(u"kept"_s);
    {
        const auto first = make();
        connectAs(*first, ana);
        Access::commit(*first->workspace(), {kept}, kept.id);
        // The model is destroyed at the end of this block, after signing out, so the next one can
        // learn of the record only from the disk and of the account only from the settings.
        runTask(std::move(*first->disconnect()));
    }
    // With no session to read, the workspace can open only through the cached identity. This also
    // shows that the local copies do not depend on the keyring.
    MemorySecretStore emptyKeyring;
    const auto model = make(&emptyKeyring);
    EXPECT_FALSE(model->auth().session());
    ASSERT_NE(model->workspace(), nullptr);
    EXPECT_EQ(model->workspace()->account().key, keyOf(ana));
    EXPECT_EQ(model->workspace()->records(), QList{kept});
    EXPECT_FALSE(model->networkAvailable());
    EXPECT_EQ(model->message(), std::nullopt);

    connectAs(*model, ana);
    EXPECT_TRUE(model->networkAvailable());
}

TEST_F(SiteAccountModelTest, OnlyACachedIdentityOfThisIssuerAndARealUserCounts)
{
    const JSONValue user = SiteUser{ana, u"ana"_s, u"ana@example.test"_s}.toJSON();
    // Writes an identity in the compact form the model itself stores, so that a refused case is
    // refused for its issuer or its user and not for its layout.
    const auto identity = [&](const QString &issuer, JSONValue who) {
        return JSONValue(JSONObject{{u"issuer"_s, issuer}, {u"user"_s, std::move(who)}})
            .toJson({.pretty = false});
    };
    const struct
    {
        const char *name;
        std::optional<QByteArray> bytes;
        bool opens;
    } cases[] = {
        {"this issuer", identity(configuration().issuerText(), user), true},
        {"missing", std::nullopt, false},
        {"not JSON", QByteArray("{\"issuer\":"), false},
        {"another issuer", identity(u"https://other.example.test"_s, user), false},
        {"user id 0",
         identity(configuration().issuerText(), SiteUser{0, u"ana"_s, u"a@x.test"_s}.toJSON()),
         false},
        {"no user", JSONValue(JSONObject{{u"issuer"_s, configuration().issuerText()}}).toJson(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are shared by all rows; without this the row "missing" would find the
        // identity of the row before it.
        settings.remove(identityKey);
        if (c.bytes)
            settings.setValue(identityKey, *c.bytes);
        const auto model = make();
        EXPECT_EQ(model->workspace() != nullptr, c.opens);
        EXPECT_EQ(model->cachedUser().has_value(), c.opens);
        // Holds for the accepted row too: an identity opens the local copies, but the network
        // needs a session.
        EXPECT_FALSE(model->networkAvailable());
    }
}

TEST_F(SiteAccountModelTest, AnUnreadableStoreIsReportedAndSignInStaysPossible)
{
    settings.setValue(identityKey,
                      JSONValue(JSONObject{{u"issuer"_s, configuration().issuerText()},
                                           {u"user"_s, SiteUser{ana, u"ana"_s, u""_s}.toJSON()}})
                          .toJson({.pretty = false}));
    // The store is opened only to learn which folder belongs to the account, so the test does not
    // repeat its naming rule.
    const QString accountFolder =
        SiteSyncDisk::open(folder.filePath(u"SiteSync"_s))->accountFolder({keyOf(ana), u"ana"_s});
    QDir().mkpath(accountFolder);
    // An opening brace alone cannot be parsed, as if the write had been cut short.
    SafeFiles::writeReplacing(accountFolder + u"/state.json"_s, "{");

    const auto model = make();
    EXPECT_EQ(model->workspace(), nullptr);
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->contains(u"illisible"_s)) << model->message()->toStdString();
    // The damaged file was set aside: signing in opens an empty workspace.
    connectAs(*model, ana);
    ASSERT_NE(model->workspace(), nullptr);
    EXPECT_TRUE(model->workspace()->records().isEmpty());
}

// A damaged checkpoint costs its record's last edits, not the account: the workspace opens
// and the teacher is told of the local file, not of the site.
TEST_F(SiteAccountModelTest, ADamagedCheckpointIsSetAsideAndTheWorkspaceOpens)
{
    storeSession(ana, u"ana"_s);
    const SiteSyncRecord kept = record(u"Gardé"_s);
    const auto store = SiteSyncDisk::open(folder.filePath(u"SiteSync"_s));
    const SiteSyncAccount account{keyOf(ana), u"ana"_s};
    // The record is written to the account's list first and then checkpointed. Only the checkpoint
    // is overwritten below, so the list still has a good copy to fall back on.
    store->write({kept}, account);
    ASSERT_TRUE(store->checkpoint(kept, account));
    SafeFiles::writeReplacing(store->accountFolder(account) + u"/Checkpoints/"_s +
                                  SyncDocumentIdentity::uuidText(kept.id) + u".json"_s,
                              "\x01");

    const auto model = make();
    ASSERT_NE(model->workspace(), nullptr);
    // The record equals the one in the list, and the message names the account's folder, where the
    // teacher can find the file.
    EXPECT_EQ(model->workspace()->records(), QList{kept});
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->contains(store->accountFolder(account)))
        << model->message()->toStdString();
}

TEST_F(SiteAccountModelTest, DisconnectKeepsTheWorkspaceAndTheIdentityAndShowsTheNotice)
{
    const auto model = make();
    connectAs(*model, ana);
    SiteSyncWorkspace *workspace = model->workspace();
    // Puts one entry into the list of the site's designs, so that its being empty after the
    // disconnect means something.
    Access::setRemoteDesigns(*workspace, {SiteDesignSummary{}});
    const QVariant cached = settings.value(identityKey);
    // The site answers the revocation with an error. Signing out must still finish locally and
    // merely report that the remote part failed.
    site.fault(u"oauth-revoke.php"_s, {{u"kind"_s, u"reply"_s},
                                       {u"status"_s, 500},
                                       {u"contentType"_s, u"application/json"_s},
                                       {u"json"_s, JSONObject{}}});
    std::optional<QCoro::Task<void>> task = model->disconnect();
    ASSERT_TRUE(task);
    EXPECT_EQ(model->action(), Action::disconnecting);
    // The network is given up as soon as the disconnect starts, not when the site has answered, so
    // nothing new is sent with a session on its way out.
    EXPECT_FALSE(model->networkAvailable());
    runTask(std::move(*task));

    EXPECT_EQ(model->action(), Action::idle);
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->contains(u"révocation distante"_s));
    // The very same workspace object stays, with its local records; only what described the site
    // is emptied. The identity is unchanged, so the next launch can open it again.
    EXPECT_EQ(model->workspace(), workspace);
    EXPECT_TRUE(workspace->remoteDesigns().isEmpty());
    EXPECT_EQ(settings.value(identityKey), cached);
    EXPECT_FALSE(model->networkAvailable());

    // Nothing to report the second time; the old notice goes.
    runTask(std::move(*model->disconnect()));
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(SiteAccountModelTest, ARefusalOrACancelSaysNothingAndOtherFailuresAreShown)
{
    IdleBrowser idle;
    const struct
    {
        const char *name;
        // Runs after make() and before connect(). That is early enough to swap the browser,
        // because the model's callback looks it up only when the sign-in starts.
        std::function<void(SiteAccountModel &)> before;
        std::optional<QString> message;
    } cases[] = {
        {"refused in the browser",
         [&](SiteAccountModel &) {
             site.command(u"authorize"_s, {{u"user"_s, ana}, {u"decision"_s, u"deny"_s}});
         },
         std::nullopt},
        {"cancelled while waiting for the browser",
         [&](SiteAccountModel &model) {
             signInBrowser = &idle;
             // The timer fires only when the event loop turns, which happens once runTask() is
             // waiting for the browser. A direct call would cancel before there was anything to
             // cancel.
             QTimer::singleShot(0, &model, [&model] { model.cancel(); });
         },
         std::nullopt},
        {"no browser", [&](SiteAccountModel &) { browser.opens = false; },
         SiteAuthError(SiteAuthError::Kind::unavailable).message()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows change these two fixture members, so each one starts again from a browser that
        // works.
        signInBrowser = &browser;
        browser.opens = true;
        const auto model = make();
        c.before(*model);
        std::optional<QCoro::Task<void>> task = model->connect();
        ASSERT_TRUE(task);
        runTask(std::move(*task));
        EXPECT_EQ(model->message(), c.message);
        EXPECT_EQ(model->action(), Action::idle);
        EXPECT_EQ(model->workspace(), nullptr);
        // None of the three endings leaves anything half done: no session, no workspace, and the
        // model ready for another attempt.
        EXPECT_FALSE(model->auth().session());
    }
}

// The application may drop the model while a connect or a disconnect waits; the wait then
// ends without touching it.
TEST_F(SiteAccountModelTest, AModelDestroyedDuringAConnectOrADisconnectIsLeftAlone)
{
    Wake browserWake;
    // Waits in place of the browser and then fails, so the sign-in resumes with an exception at a
    // moment when its model is already gone.
    scriptedAuthorize = [&]() -> QCoro::Task<SiteOAuthGrant> {
        co_await browserWake.next();
        throw SiteAuthError(SiteAuthError::Kind::denied);
    };
    for (const bool connecting : {true, false}) {
        SCOPED_TRACE(connecting ? "connect" : "disconnect");
        storeSession(ana, u"ana"_s);
        auto model = make();
        bool ended = false;
        // Wraps the model's task to record that it ended. Destroying the model must not leave the
        // caller waiting for ever, and this flag is the only thing left to observe afterwards.
        const auto body = [&](QCoro::Task<void> task) -> QCoro::Task<void> {
            co_await std::move(task);
            ended = true;
        };
        // Connecting waits on the scripted browser above; disconnecting needs a wait of its own,
        // so the revocation's reply is held at the gate.
        if (!connecting)
            site.fault(u"oauth-revoke.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"out"_s}});
        site.requests(true);
        auto running = body(std::move(connecting ? *model->connect() : *model->disconnect()));
        if (!connecting) {
            // The request must have reached the site before the model goes, or the test would not
            // cover a disconnect that is waiting for a reply.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !requestsTo(u"oauth-revoke.php"_s).isEmpty(); }, 5000));
        }
        // Proves that the task is still waiting; had it ended already, dropping the model would
        // show nothing.
        ASSERT_FALSE(ended);
        model.reset();
        // Both waits are let go in either turn, so the code need not ask which one is in use. What
        // resumes now must finish without its model.
        browserWake.notify();
        site.command(u"release"_s, {{u"gate"_s, u"out"_s}});
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
        site.command(u"clearFaults"_s);
    }
}

TEST_F(SiteAccountModelTest, ARefreshOrASyncInProgressRefusesConnectAndDisconnect)
{
    const auto model = make();
    connectAs(*model, ana);
    SiteSyncWorkspace &workspace = *model->workspace();
    for (const bool refreshing : {true, false}) {
        SCOPED_TRACE(refreshing ? "refreshing" : "syncing");
        Access::setRefreshing(workspace, refreshing);
        // One state is set at a time: the first turn refreshes with no record syncing, the second
        // syncs one record with refreshing off. Each must be enough by itself to refuse both
        // actions.
        Access::setSyncing(workspace, refreshing ? QSet<QUuid>{} : QSet{QUuid::createUuid()});
        EXPECT_TRUE(model->busy());
        EXPECT_FALSE(model->connect());
        EXPECT_FALSE(model->disconnect());
        EXPECT_EQ(model->action(), Action::idle);
        // A refusal has no side effect: the action stays idle and the session is not touched.
        EXPECT_TRUE(model->auth().connected());
    }
    // The last turn already switched refreshing off, so clearing the records in sync is all it
    // takes to be free again.
    Access::setSyncing(workspace, {});
    EXPECT_FALSE(model->busy());
}

// Signing in again to the same account keeps its workspace and its one store, so what was
// committed before is never overwritten by an older list.
TEST_F(SiteAccountModelTest, ReconnectingTheSameAccountKeepsItsWorkspaceAndStore)
{
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    const auto model = make();
    connectAs(*model, ana);
    SiteSyncWorkspace *workspace = model->workspace();
    SiteSyncRecord first = record(u"first"_s), second = record(u"second"_s);
    // Committed before signing out, so that the second sign-in has an earlier list it could
    // wrongly bring back.
    Access::commit(*workspace, {first}, first.id);
    runTask(std::move(*model->disconnect()));

    connectAs(*model, ana);
    EXPECT_EQ(model->workspace(), workspace);
    Access::commit(*workspace, {second, first}, second.id);
    // Connecting sends what waited; the account is busy until it is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->busy(); }, 10000));
    // Copied only once the account is no longer busy, because sending changes the records. From
    // here on this list is what must survive the change of account.
    const QList<SiteSyncRecord> last = workspace->records();
    const SiteSyncAccount account = workspace->account();
    // Opening the same folder again hands back the store the workspace already uses. One store for
    // each folder means there is no second one with an older list to write.
    EXPECT_EQ(SiteSyncDisk::open(folder.filePath(u"SiteSync"_s)).get(), workspace->disk());

    // Another account gets a workspace of its own; coming back reads what was last committed.
    // Regression: the browser's other account replaced the library without a word.
    const auto signOut = [&] {
        // Connecting starts to send what waited, and a busy model refuses to disconnect; without
        // this wait the task below could be missing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->busy(); }, 10000));
        std::optional<QCoro::Task<void>> out = model->disconnect();
        ASSERT_TRUE(out);
        runTask(std::move(*out));
    };
    signOut();
    site.command(u"authorize"_s, {{u"user"_s, bea}});
    // connectAs() would fail here, as it wants no message, and signing in as someone other than
    // the last account is meant to give one.
    runTask(std::move(*model->connect()));
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->contains(u"« bea » et non « ana »"_s))
        << model->message()->toStdString();
    model->setMessage(std::nullopt);
    ASSERT_NE(model->workspace(), workspace);
    EXPECT_EQ(model->workspace()->account().key, keyOf(bea));
    EXPECT_TRUE(model->workspace()->records().isEmpty());
    // Ana's list is read through the store of bea's workspace: both accounts live in one store,
    // and opening bea's has not altered ana's records.
    EXPECT_EQ(model->workspace()->disk()->read(account), last);
    signOut();
    site.command(u"authorize"_s, {{u"user"_s, ana}});
    runTask(std::move(*model->connect()));
    ASSERT_TRUE(model->message());
    EXPECT_TRUE(model->message()->contains(u"« ana » et non « bea »"_s));
    EXPECT_EQ(model->workspace()->account(), account);
    EXPECT_EQ(model->workspace()->records(), last);
    // The same account again says nothing.
    model->setMessage(std::nullopt);
    signOut();
    model->setMessage(std::nullopt);
    // connectAs() itself checks the silence: ana follows ana, so no message may be left.
    connectAs(*model, ana);
}

// A scenario joined to the account while signed out is uploaded as soon as the teacher connects.
TEST_F(SiteAccountModelTest, ConnectingSyncsWhatWaited)
{
    const auto model = make();
    connectAs(*model, ana);
    runTask(std::move(*model->disconnect()));
    Scenario waiting = Scenario::blank();
    waiting.fields.insert(u"name"_s, u"En attente"_s);
    // Signed out, the workspace still accepts scenarios. The record has no design on the site yet,
    // which is what marks it as waiting.
    const SyncDocumentIdentity identity = model->workspace()->addLocal(waiting);
    ASSERT_FALSE(model->workspace()->record(identity.id)->remoteID);

    connectAs(*model, ana);
    // Nothing here asks for a sync; connecting alone must start the upload. It goes on after the
    // connect task has ended, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->workspace()->record(identity.id)->remoteID.has_value(); }, 10000));
}

// The last launch died after the site stored the first upload and before its reply came in:
// the next launch sends it again, and the site's answer joins the record to that design.
TEST_F(SiteAccountModelTest, ALaunchSendsWhatTheLastOneLeftPending)
{
    storeSession(ana, u"ana"_s);
    SiteSyncRecord waiting = record(u"Coupé"_s);
    qint64 stored = 0;
    {
        // Plays the last launch without a model. It lives only within this block, so what the next
        // model finds comes from the disk.
        SiteSyncWorkspace before(SiteSyncAccount{keyOf(ana), u"ana"_s},
                                 std::make_unique<SiteSyncAPI>(api()),
                                 SiteSyncDisk::open(folder.filePath(u"SiteSync"_s)), organization);
        Access::commit(before, {waiting});
        // Calls the service directly, past the workspace, so the site stores the design while the
        // committed record learns nothing of it. That is the state a lost reply leaves behind.
        stored = runTask(before.service().save(SiteSaveRequest{
                             waiting.id, std::nullopt, std::nullopt, u"Coupé"_s, waiting.local}))
                     .id;
    }
    const auto model = make();
    ASSERT_TRUE(model->networkAvailable());
    ASSERT_FALSE(model->workspace()->record(waiting.id)->remoteID);
    // The refresh given in make() only counts, so the upload awaited below has to come from the
    // start itself and not from that pass.
    model->startAutomaticRefresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The design's number is compared with the one stored earlier, and the sync must be
            // over too, since the status is read next.
            return model->workspace()->record(waiting.id)->remoteID == stored &&
                   model->workspace()->syncing().isEmpty();
        },
        10000));
    EXPECT_EQ(model->workspace()->record(waiting.id)->status(), SiteSyncStatus::synced);
    // One design and not two: the repeated upload was recognised by the site and did not create a
    // copy.
    EXPECT_EQ(site.command(u"designs"_s).toArray().size(), 1);
}

// The account's workspace cleans up after designs deleted on the site, the library's changes
// reach it while online, and it has the open windows write their edits first.
TEST_F(SiteAccountModelTest, TheWorkspaceIsJoinedToTheWindowsAndTheLibrary)
{
    const auto model = make();
    connectAs(*model, ana);
    SiteSyncWorkspace *workspace = model->workspace();
    ASSERT_TRUE(workspace->host());
    const SyncDocumentIdentity gone{QUuid::createUuid(), keyOf(ana)};
    // Each call on the host must come out at the matching callback from make(): the identity in
    // cleanedUp, the flush in the counter, the id in staged.
    workspace->host()->removedFromSite(gone, std::nullopt, std::nullopt);
    EXPECT_EQ(cleanedUp, QList{gone});
    workspace->host()->flushOpenDocuments();
    EXPECT_EQ(flushes, 1);
    workspace->host()->stageOpenDocuments(gone.id);
    EXPECT_EQ(staged, QList{gone.id});
    ASSERT_TRUE(organization.onLocalChange);
    // With an hour's delay the sync can be seen as scheduled without running during the test.
    workspace->automatic().setOrganizationSyncDelay(std::chrono::hours(1));
    // Calls the hook as the library would after a local change. The check on the line before
    // matters, since calling an empty function throws.
    organization.onLocalChange();
    EXPECT_TRUE(workspace->automatic().organizationSyncScheduled());
}

TEST_F(SiteAccountModelTest, OrganizationChangesTravelBothWaysThroughTheAccount)
{
    const auto model = make();
    connectAs(*model, ana);
    SiteSyncWorkspace *workspace = model->workspace();
    // Short, so that the local changes below reach the site soon without a call to refresh().
    workspace->automatic().setOrganizationSyncDelay(std::chrono::milliseconds(20));
    const qint64 plan = site.createDesign(ana, u"Plan"_s, {});
    // Entries are filed by account and design number, so one design has one key on both ways of
    // the journey.
    const QString planKey = OrganizationStore::remoteKey(keyOf(ana), plan);
    // The refresh moves entries to keys of listed designs only: the design is listed first.
    runTask(workspace->refresh());

    // Within this test the name hides the fixture's temporary directory; it means the folder in
    // the library.
    const ScenarioOrgFolder folder =
        organization.createFolder(u"Projets"_s, FolderColor::Green, keyOf(ana), false);
    organization.setOrganization({folder.id, true, {u"maths"_s}}, planKey, {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A numeric folderId shows that the folder exists on the site and that the entry
            // refers to it there. Both sides must also be at rest, or the change made on the site
            // below could meet a pass still under way.
            const JSONArray entries = site.command(u"organization"_s).toArray();
            return !entries.isEmpty() && entries.at(0).toObject().value(u"folderId"_s).number() &&
                   !workspace->refreshing() && !organization.synchronizing();
        },
        5000));
    const JSONArray folders = site.command(u"folders"_s).toArray();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.at(0).toObject().value(u"name"_s).toString(), u"Projets"_s);

    // Now the site changes all three values at once: no folder, no longer a favourite, another
    // tag. After the refresh each local value must have been replaced, with nothing of "Projets"
    // or "maths" left over.
    site.command(u"organize"_s, {{u"user"_s, ana},
                                 {u"action"_s, u"set_organization"_s},
                                 {u"designId"_s, plan},
                                 {u"folderId"_s, nullptr},
                                 {u"favorite"_s, false},
                                 {u"tags"_s, JSONArray{u"histoire"_s}}});
    runTask(workspace->refresh());
    EXPECT_EQ(organization.organization(planKey),
              (ItemOrganization{std::nullopt, false, {u"histoire"_s}}));
}

TEST_F(SiteAccountModelTest, NetworkNeedsTheWorkspacesOwnConnectedAccount)
{
    storeSession(ana, u"ana"_s);
    const auto model = make();
    ASSERT_NE(model->workspace(), nullptr);
    EXPECT_TRUE(model->networkAvailable());
    // The session at launch is cached as the identity of the next launch.
    EXPECT_EQ(model->cachedUser()->id, ana);
    EXPECT_FALSE(settings.value(identityKey).toByteArray().isEmpty());

    // Another account signs in but its workspace cannot be opened: the old one stays shown,
    // and the network is not its own.
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    SiteSyncWorkspace *shown = model->workspace();
    // Bea's folder is prepared in the store already in use, before she has ever signed in here, so
    // her first opening meets the bad file.
    const QString beaFolder = shown->disk()->accountFolder({keyOf(bea), u"bea"_s});
    QDir().mkpath(beaFolder);
    // This parses as JSON but is a list, so the failure does not depend on broken syntax.
    SafeFiles::writeReplacing(beaFolder + u"/state.json"_s, "[]");
    site.command(u"authorize"_s, {{u"user"_s, bea}});
    runTask(std::move(*model->connect()));
    EXPECT_TRUE(model->message());
    EXPECT_EQ(model->workspace(), shown);
    EXPECT_TRUE(model->auth().connected());
    EXPECT_EQ(model->auth().user()->id, bea);
    // Someone is connected and a workspace is shown, but they are bea and ana. Sending ana's
    // records with bea's session would put them in the wrong account, so both must match.
    EXPECT_FALSE(model->networkAvailable());
}

TEST_F(SiteAccountModelTest, AutomaticRefreshRunsAtOnceThenAfterEachPassAndOnActivation)
{
    // Set before make(), which copies the value into the model.
    interval = 20ms;
    storeSession(ana, u"ana"_s);
    const auto model = make();
    // Keeps the first pass open, so the test decides when it ends.
    holdRefresh = true;
    model->startAutomaticRefresh();
    model->startAutomaticRefresh();
    // The first pass begins within the call, with no turn of the event loop, and starting a second
    // time adds neither a pass nor another timer.
    EXPECT_EQ(refreshes, 1);

    // The next pass counts from the end of this one, however long it takes.
    QTest::qWait(100);
    EXPECT_EQ(refreshes, 1);
    // Lowered before the waiting pass is woken, so that the passes after it end by themselves.
    // Reaching 3 means that two more followed the first.
    holdRefresh = false;
    refreshWake.notify();
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes >= 3; }, 5000));

    // From here to the check for one more, no event loop runs, so the timer cannot add a pass. The
    // signal is emitted directly and answered at once: becoming inactive does nothing, becoming
    // active adds one.
    const int before = refreshes;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(refreshes, before);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(refreshes, before + 1);

    // No second refresh beside a running one, and none offline.
    Access::setRefreshing(*model->workspace(), true);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // Five intervals long, so it covers the timer as well as the activation: neither may start a
    // pass while the workspace is refreshing.
    QTest::qWait(100);
    EXPECT_EQ(refreshes, before + 1);
    // Has to come before the disconnect, which a refreshing workspace would refuse, leaving no
    // task to run.
    Access::setRefreshing(*model->workspace(), false);
    runTask(std::move(*model->disconnect()));
    // Taken after signing out, so the unchanged number at the end shows that neither activation
    // nor timer refreshes without a session.
    const int offline = refreshes;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTest::qWait(100);
    EXPECT_EQ(refreshes, offline);
}

} // namespace
