// The share sheet against the web service's double: the owner invites, changes roles and
// removes; a member leaves; the sheet explains why it cannot share, shows the site's words as
// they are, never lets a slow load replace a newer list and stays open while a change is sent.
#include "site/sync/views/ScenarioShareSheet.h"

#include "site/sync/CollaborationSession.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/views/PresenceViews.h"
#include "style/StudioStyle.h"
#include "support/RenderedText.h"
#include "support/site/sync/LiveAccount.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Opens the share sheet on records linked to designs of the site's double and checks both what it
// shows and what reaches the site. A test creates a design, has an account hold a record for it,
// opens the sheet and waits until the member list has loaded. It then acts through the widgets or
// through the sheet's own tasks, and compares the sheet, the workspace and the site afterwards.
// Held replies and injected errors put loads and changes into a chosen order.
class ScenarioShareSheetTest : public SiteFixture
{
protected:
    // Bea exists only as a user of the site here. Tests that need her side of a share build a
    // second account for her.
    void SetUp() override
    {
        SiteFixture::SetUp();
        bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
        owner = std::make_unique<LiveAccount>(site, session, ana, u"ana"_s);
    }

    std::unique_ptr<ScenarioShareSheet> open(LiveAccount &account,
                                             std::optional<SyncDocumentIdentity> identity)
    {
        // Kept in the fixture because the sheet asks for the identity through a callback.
        // Assigning it again changes what every sheet opened here reads from then on.
        linked = identity;
        auto sheet = std::make_unique<ScenarioShareSheet>(
            ScenarioShareSheet::Document{[this] { return linked; }, [] { return u"Atelier"_s; }},
            account.workspace(), *account.model, window);
        // Shown without a modal loop, so the test can go on while the sheet loads.
        sheet->show();
        return sheet;
    }

    static bool settled(const ScenarioShareSheet &sheet)
    {
        // Loading the list and sending a change are tracked apart, and a result is final only when
        // both are over.
        return !sheet.loading() && !sheet.busy();
    }

    // Whether the sheet shows that no one else has access yet.
    static bool aloneShown(const ScenarioShareSheet &sheet)
    {
        const QList<QLabel *> labels = sheet.findChildren<QLabel *>();
        // The label may exist while hidden, so its text alone proves nothing. Visibility is taken
        // relative to the sheet, which leaves the state of the sheet's own window out of it.
        return std::any_of(labels.begin(), labels.end(), [&sheet](const QLabel *label) {
            return label->text() == u"Personne d’autre n’a encore accès à ce scénario."_s &&
                   label->isVisibleTo(&sheet);
        });
    }

    // Gives each member as name and role, in the order of the list. It reads the loaded list
    // directly, so a caller must first have waited for it.
    static QStringList memberNames(const ScenarioShareSheet &sheet)
    {
        QStringList names;
        for (const SiteMember &member : sheet.sharing()->members)
            names.append(member.username + u':' + member.role);
        return names;
    }

    qint64 bea = 0;
    std::unique_ptr<LiveAccount> owner;
    std::optional<SyncDocumentIdentity> linked;
    CollaborationSession window;
};

TEST_F(ScenarioShareSheetTest, TheOwnerInvitesChangesTheRoleAndRemoves)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    const auto sheet = open(*owner, owner->hold(workshop(), design));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->sharing().has_value(); }));
    EXPECT_EQ(memberNames(*sheet), QStringList{u"ana:owner"_s});
    // The first row is the owner's, marked as the person using the sheet.
    EXPECT_TRUE(sheet->findChild<QLabel *>(u"memberName"_s)->text().endsWith(u" (vous)"_s));
    EXPECT_TRUE(aloneShown(*sheet));

    // Refused addresses leave the button off; the address goes out trimmed.
    for (const QString &typed : {u"bea@example"_s, u"@example.test"_s, u"b ea@example.test"_s}) {
        // The three addresses fail for different reasons: no dot in the domain, nothing before the
        // at sign, and a space inside, which trimming does not remove.
        sheet->emailField()->setText(typed);
        EXPECT_FALSE(sheet->inviteButton()->isEnabled()) << typed.toStdString();
    }
    sheet->emailField()->setText(u"  bea@example.test\n"_s);
    EXPECT_TRUE(sheet->inviteButton()->isEnabled());
    site.requests(true);
    QTest::mouseClick(sheet->inviteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(*sheet); }));
    // Looks at what was really sent, because the list alone would not show whether the spaces had
    // gone along.
    EXPECT_EQ(bodyOf(requestsTo(u"share_design.php"_s).first()).value(u"email"_s).toString(),
              u"bea@example.test"_s);
    // The sheet's button invites as editor unless another role is chosen.
    EXPECT_EQ(memberNames(*sheet), (QStringList{u"ana:owner"_s, u"bea:editor"_s}));
    EXPECT_FALSE(aloneShown(*sheet));
    EXPECT_TRUE(sheet->emailField()->text().isEmpty());
    // The invitation also tells the window's session that the scenario is now shared.
    EXPECT_TRUE(window.shared());
    EXPECT_EQ(sheet->message(), std::nullopt);

    // A copy, because the list it comes from is replaced once a change succeeds. It still says
    // editor, so asking for editor sends nothing and asking for viewer does.
    const SiteMember member = sheet->sharing()->members.at(1);
    runTask(sheet->changeRole(member, SiteShareRole::editor));
    EXPECT_TRUE(requestsTo(u"collaborator_role.php"_s).isEmpty());
    runTask(sheet->changeRole(member, SiteShareRole::viewer));
    EXPECT_EQ(memberNames(*sheet), (QStringList{u"ana:owner"_s, u"bea:viewer"_s}));

    // Taken from the list again, since the copy above still carries the former role.
    sheet->askRemoval(sheet->sharing()->members.at(1));
    ASSERT_TRUE(sheet->question());
    EXPECT_EQ(sheet->question()->informativeText(), u"bea ne pourra plus ouvrir ce scénario."_s);
    QTest::mouseClick(sheet->question()->findChild<QPushButton *>(u"confirmRemove"_s),
                      Qt::LeftButton);
    // Right after the click the sheet may still look settled, so the wait also asks for the
    // shorter list.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settled(*sheet) && memberNames(*sheet).size() == 1; }));
    // The site's own table of members does not count the owner, so it is empty while the sheet
    // still lists one person.
    EXPECT_EQ(site.design(design).toObject().value(u"members"_s).toObject().size(), 0);
}

TEST_F(ScenarioShareSheetTest, WithoutASiteIdOnlyTheReasonIsShownAndNothingIsSent)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    const SyncDocumentIdentity held = owner->hold(workshop(), design);
    // Held without a design, so the site has no id for it.
    const SyncDocumentIdentity neverSent = owner->hold(workshop(), std::nullopt);
    SiteSyncRecord gone = *owner->workspace().record(owner->hold(workshop(), design));
    gone.remoteMissing = true;
    QList<SiteSyncRecord> records = owner->workspace().records();
    // This relies on the record held last standing first in the list; otherwise another record
    // would be overwritten and this one would stay as it was.
    records[0] = gone;
    SiteSyncWorkspaceAccess::commit(owner->workspace(), records);
    // Four ways to have nothing to share: no record at all, a record under another account's key,
    // one never sent, and one whose design is gone from the site. In the second the id does exist
    // in the workspace, whose lookup ignores the account, so the sheet has to compare the key
    // itself.
    const std::optional<SyncDocumentIdentity> cases[] = {
        std::nullopt,
        SyncDocumentIdentity{held.id, u"another account"_s},
        neverSent,
        SyncDocumentIdentity{gone.id, owner->key()},
    };
    site.requests(true);
    for (const auto &identity : cases) {
        const auto sheet = open(*owner, identity);
        // There is no event to wait for when nothing should happen, so a short fixed wait gives an
        // unwanted request time to show up.
        QTest::qWait(50);
        EXPECT_EQ(sheet->statusText(),
                  u"Ce scénario doit d’abord rejoindre votre compte. Synchronisez-le, puis "
                  u"revenez ici pour inviter des collègues."_s);
        EXPECT_FALSE(sheet->sharing());
    }
    EXPECT_TRUE(site.requests().isEmpty());
}

// Signed out, a scenario the site knows still cannot be shared: the sheet asks to reconnect and
// sends nothing.
TEST_F(ScenarioShareSheetTest, SignedOutTheSheetAsksToReconnectAndSendsNothing)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    runTask(*owner->model->disconnect());
    ASSERT_FALSE(owner->model->networkAvailable());
    // Signing out leaves the workspace in place, which is why a record can still be held and a
    // sheet opened on it.
    ASSERT_NE(owner->model->workspace(), nullptr);
    const SyncDocumentIdentity held = owner->hold(workshop(), design);
    site.requests(true);
    const auto sheet = open(*owner, held);
    QTest::qWait(50);
    EXPECT_EQ(sheet->statusText(), u"Reconnectez votre compte pour gérer le partage."_s);
    EXPECT_FALSE(sheet->sharing());
    // No list was loaded, so the sheet must not claim that nobody else has access.
    EXPECT_FALSE(aloneShown(*sheet));
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(ScenarioShareSheetTest, AViewerSeesTheMembersAndLeavesKeepingUnsentWork)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"viewer"_s}});
    // A second account on the same site, seen from Bea's side; the owner's account from the setup
    // takes no part here.
    LiveAccount member(site, session, bea, u"bea"_s);
    Scenario edited = workshop();
    // Only the name differs from the copy that was held, which is enough to make the record carry
    // work that the site never received.
    edited.fields.insert(u"meta"_s, JSONObject{{u"name"_s, u"Atelier de Béa"_s}});
    const SyncDocumentIdentity identity = member.hold(workshop(), design);
    QList<SiteSyncRecord> records = member.workspace().records();
    records[0].local = edited;
    SiteSyncWorkspaceAccess::commit(member.workspace(), records);

    const auto sheet = open(member, identity);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->sharing().has_value(); }));
    EXPECT_FALSE(sheet->sharing()->canManage);
    EXPECT_FALSE(sheet->emailField()->isVisible());
    EXPECT_TRUE(sheet->leaveButton()->isVisible());
    // The button is not built at all for someone who cannot manage the share, so there is none to
    // find, not even a hidden one.
    EXPECT_TRUE(sheet->findChild<QPushButton *>(u"memberRemove"_s) == nullptr);
    const QList<QLabel *> labels = sheet->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->isVisible() &&
               label->text() ==
                   u"Scénario partagé avec vous en consultation par son propriétaire."_s;
    }));

    sheet->askLeave();
    ASSERT_TRUE(sheet->question());
    EXPECT_TRUE(sheet->question()->informativeText().contains(u"cet ordinateur"_s));
    QTest::mouseClick(sheet->question()->findChild<QPushButton *>(u"confirmLeave"_s),
                      Qt::LeftButton);
    // The sheet closes by itself once the leave has gone through, which makes its closing the sign
    // to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }));
    EXPECT_FALSE(member.workspace().record(identity));
    // What was never sent stays here, under a name of its own.
    ASSERT_EQ(member.workspace().records().size(), 1);
    // The linked record is gone and one without that link takes its place. It holds the edited
    // version under the name reserved for copies, so it cannot be mistaken for the shared
    // scenario.
    EXPECT_EQ(member.workspace().records().first().local.name(),
              SiteSyncLocalCopy::copyName(edited));
    EXPECT_FALSE(site.design(design)
                     .toObject()
                     .value(u"members"_s)
                     .toObject()
                     .contains(QString::number(bea)));
}

TEST_F(ScenarioShareSheetTest, TheSitesWordsAndAMissingShareReadAsTheyShould)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    // An empty body gives the sheet no words from the site to show, so it has to use its own
    // sentence for a 404.
    site.fault(u"collaborators.php"_s,
               {{u"kind"_s, u"reply"_s}, {u"status"_s, 404}, {u"json"_s, JSONObject()}});
    const auto sheet = open(*owner, owner->hold(workshop(), design));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->message().has_value(); }));
    EXPECT_EQ(*sheet->message(), u"Ce scénario n’est pas disponible pour le partage, ou le site "
                                 u"n’a pas encore été mis à jour."_s);

    // The fault answered one request only, so this second load succeeds and the sheet recovers
    // without being reopened.
    runTask(sheet->load());
    ASSERT_TRUE(sheet->sharing());
    const QString words = u"<b>Adresse</b> inconnue & refusée"_s;
    // This time the reply carries a description, and the sheet shows those words instead of a
    // sentence of its own.
    site.fault(u"share_design.php"_s, {{u"kind"_s, u"reply"_s},
                                       {u"status"_s, 422},
                                       {u"json"_s, JSONObject{{u"error_description"_s, words}}}});
    sheet->emailField()->setText(u"nobody@example.test"_s);
    runTask(sheet->invite(sheet->emailField()->text()));
    EXPECT_EQ(sheet->message(), words);
    auto *error = sheet->findChild<QLabel *>(u"shareError"_s);
    EXPECT_EQ(error->text(), words);
    // Plain text is needed for the words to stay as they are; with automatic detection the tags
    // would turn into bold type.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    // A failed invitation keeps what was typed.
    EXPECT_EQ(sheet->emailField()->text(), u"nobody@example.test"_s);
}

TEST_F(ScenarioShareSheetTest, NamesFromOtherAccountsShowAsTypedInTheQuestions)
{
    // A link and an image: shown as rich text, the name would lose its tags and point the message
    // box to a local file.
    const QString name =
        u"<a href=\"https://example.test/\">eve</a><img src=\"file:///etc/hostname\">"_s;
    const qint64 eve = site.addUser(name, u"eve@example.test"_s);
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(eve), u"editor"_s}});
    const auto sheet = open(*owner, owner->hold(workshop(), design));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->sharing().has_value(); }));
    ASSERT_EQ(sheet->sharing()->members.size(), 2);
    sheet->askRemoval(sheet->sharing()->members.at(1));
    ASSERT_TRUE(sheet->question());
    EXPECT_TRUE(showsPlainTexts(sheet->question()));
    // Compares what the label really draws, not the string it was given, so markup that is
    // swallowed on the way would be noticed.
    EXPECT_EQ(renderedText(informativeLabel(sheet->question())),
              name + u" ne pourra plus ouvrir ce scénario."_s);
    sheet->question()->close();

    // The member's side: the scenario's own name, as the owner gave it.
    LiveAccount member(site, session, eve, u"eve"_s);
    // The owner's sheet is still alive and reads this same identity, so nothing may be asked of it
    // from here on.
    linked = member.hold(workshop(), design);
    // Built by hand because the helper always names the scenario Atelier, while here the name
    // itself is the text under test.
    ScenarioShareSheet leaving(
        ScenarioShareSheet::Document{[this] { return linked; }, [name] { return name; }},
        member.workspace(), *member.model, window);
    leaving.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return leaving.sharing().has_value(); }));
    leaving.askLeave();
    ASSERT_TRUE(leaving.question());
    EXPECT_TRUE(showsPlainTexts(leaving.question()));
    EXPECT_TRUE(renderedText(informativeLabel(leaving.question())).contains(name));
}

TEST_F(ScenarioShareSheetTest, ASlowLoadNeverReplacesANewerListAndASendingSheetStaysOpen)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    site.fault(u"collaborators.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"load"_s}});
    const auto sheet = open(*owner, owner->hold(workshop(), design));
    // The load has to reach the site before the invitation is sent, or its reply would not be the
    // older of the two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(u"collaborators.php"_s).isEmpty(); }));
    EXPECT_EQ(sheet->statusText(), u"Chargement…"_s);

    site.fault(u"share_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"share"_s}});
    // The task runs up to its first wait as soon as it is called, so the sheet is already busy
    // when the next line looks.
    auto invitation = sheet->invite(u"bea@example.test"_s);
    ASSERT_TRUE(sheet->busy());
    // Neither the button nor Escape closes it while the invitation is on its way.
    sheet->reject();
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible());
    // The invitation is answered first while the load is still held. The sheet has to show the
    // list with Bea although the earlier request is open.
    site.command(u"release"_s, {{u"gate"_s, u"share"_s}});
    runTask(std::move(invitation));
    EXPECT_EQ(memberNames(*sheet), (QStringList{u"ana:owner"_s, u"bea:editor"_s}));

    // The load asked before the invitation answers with the list before it: dropped.
    site.command(u"release"_s, {{u"gate"_s, u"load"_s}});
    // The late reply lists only the owner. Nothing visible should change, so the test can only
    // give it time to arrive and then look again.
    QTest::qWait(300);
    EXPECT_EQ(memberNames(*sheet), (QStringList{u"ana:owner"_s, u"bea:editor"_s}));
    // The same call that was ignored while sending now closes the sheet.
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ScenarioShareSheetTest, AddressesAreCheckedAfterTrimming)
{
    // The ending adds 13 characters, so 178 letters make 191 and are refused, while 177 make 190
    // and pass.
    const QString local = QString(u'a').repeated(178);
    const struct
    {
        QString email;
        bool valid;
    } cases[] = {
        {u"ana@example.test"_s, true},
        {u" \n ana@example.test\t"_s, true},
        {u"a@b.c"_s, true},
        {local + u"@example.test"_s, false},
        {local.left(177) + u"@example.test"_s, true},
        {u"@example.test"_s, false},
        {u"ana@@example.test"_s, false},
        {u"ana@exa mple.test"_s, false},
        {u"ana@example"_s, false},
        {u"ana@example."_s, false},
        {u"ana@.test"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScenarioSharing::validEmail(c.email), c.valid) << c.email.toStdString();
    EXPECT_EQ(ScenarioSharing::roleOf(u"editor"_s), SiteShareRole::editor);
    // An unknown role is read as viewer, the lesser of the two, so a word the program does not
    // know never grants editing.
    EXPECT_EQ(ScenarioSharing::roleOf(u"owner?"_s), SiteShareRole::viewer);
}

// The list arrives after the sheet is on screen: every member row gets its whole height, the
// avatar whole and the e-mail below the name, never drawn over it.
TEST_F(ScenarioShareSheetTest, MemberRowsArrivingLaterKeepTheirWholeHeight)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"editor"_s}});
    const auto sheet = open(*owner, owner->hold(workshop(), design));
    // Makes sure the sheet was on screen before its rows existed; with the list already there, the
    // case would not be tested.
    ASSERT_TRUE(sheet->loading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->sharing().has_value(); }));
    // Lets the pending layout requests run, since the new rows have no final geometry before that.
    QApplication::processEvents();
    for (const SiteMember &member : sheet->sharing()->members) {
        SCOPED_TRACE(member.username.toStdString());
        QWidget *row = sheet->memberRow(member.id);
        ASSERT_TRUE(row);
        auto *avatar = row->findChild<ParticipantAvatar *>();
        auto *name = row->findChild<QLabel *>(u"memberName"_s);
        // The e-mail label is recognised by its text, and the row is looked up by the member's id.
        QLabel *email = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == member.email)
                email = label;
        ASSERT_TRUE(avatar && name && email);
        EXPECT_EQ(avatar->size(), QSize(30, 30));
        EXPECT_TRUE(row->rect().contains(avatar->geometry()));
        // A row squeezed into the height the sheet had before the list came would give its labels
        // less than their size hint.
        EXPECT_GE(name->height(), name->sizeHint().height());
        EXPECT_GE(email->height(), email->sizeHint().height());
        // Both positions are converted to the row's coordinates, as the labels need not share a
        // direct parent. The top of the e-mail may touch the bottom of the name but not lie above
        // it.
        EXPECT_GE(email->mapTo(row, QPoint()).y(), name->mapTo(row, QPoint(0, name->height())).y());
    }
}

// Opened while the list is on its way, the sheet shows with the list rather than growing on
// screen (which left it unframed at the screen's corner).
TEST_F(ScenarioShareSheetTest, OpeningWaitsAMomentForTheListAndFitsIt)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"editor"_s}});
    linked = owner->hold(workshop(), design);
    // The helper would show the sheet at once; here that is left to the modal call, which is the
    // one that waits for the list.
    ScenarioShareSheet sheet(
        ScenarioShareSheet::Document{[this] { return linked; }, [] { return u"Atelier"_s; }},
        owner->workspace(), *owner->model, window);
    ASSERT_TRUE(sheet.loading());
    // Three outcomes: never shown, shown before the list, and shown with it. A plain bool could
    // not tell the first two apart.
    std::optional<bool> listedAtShow;
    QSize shownSize;
    QTimer later;
    later.setSingleShot(true);
    // Ends the modal loop from inside. The size is taken first, while the sheet is still on
    // screen.
    QObject::connect(&later, &QTimer::timeout, &sheet, [&] {
        shownSize = sheet.size();
        sheet.reject();
    });
    // Notes the moment the sheet is shown and lets the event pass on by returning false, so the
    // sheet behaves as it would unwatched.
    struct ShowWatch : QObject
    {
        std::function<void()> shown;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                shown();
            return false;
        }
    } watch;
    watch.shown = [&] {
        listedAtShow = sheet.sharing().has_value();
        // A zero delay runs the timer from the event loop, after the show event has been dealt
        // with. Closing from within that event would interrupt the showing itself.
        later.start(0);
    };
    sheet.installEventFilter(&watch);
    // Returns only after the timer has closed the sheet, so everything checked below was recorded
    // while it ran.
    sheet.exec();
    ASSERT_TRUE(listedAtShow.has_value());
    EXPECT_TRUE(*listedAtShow);
    // The height at that moment must already suit the width with the member rows in place, which
    // leaves no reason to grow afterwards.
    EXPECT_GE(shownSize.height(), sheet.heightForWidth(shownSize.width()));
}

TEST_F(ScenarioShareSheetTest, ScreenshotsWhenAsked)
{
    // Unset and empty count alike: the test skips itself unless a folder is given.
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"editor"_s}});
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    for (const bool dark : {false, true}) {
        // The palette belongs to the whole application, so it is set before the sheet is built and
        // holds for every widget in it.
        StudioStyle::applyPalette(*app, dark);
        const auto sheet = open(*owner, owner->hold(workshop(), design));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->sharing().has_value(); }));
        // As it fits itself once the list came, without help.
        QApplication::processEvents();
        sheet->grab().save(QString::fromLocal8Bit(folder) + u"/share-sheet-"_s +
                           (dark ? u"dark"_s : u"light"_s) + u".png"_s);
    }
    // Back to the light palette, so that tests run later in the same process do not inherit the
    // dark one.
    StudioStyle::applyPalette(*app, false);
}

} // namespace
