// The account window offscreen over the web service's double: every action of a row, its
// confirmation and the account controls, driven with the mouse and keyboard.
#include "library/LibrarySidebarCounts.h"
#include "library/views/FolderEditorSheet.h"
#include "library/views/LibraryFilterBar.h"
#include "library/views/OrganizationSidebar.h"
#include "library/views/ScenarioOrganizationSheet.h"
#include "model/L10n.h"
#include "site/library/views/SiteAccountControls.h"
#include "site/library/views/SiteAccountView.h"
#include "site/library/views/SiteLibraryList.h"
#include "style/StudioStyle.h"
#include "support/RenderedText.h"
#include "support/site/library/SiteLibraryFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Control = SiteLibraryList::Control;

// Drives the real window over the fixture's model, store and service double. open() builds the
// window with a Host that notes each request in the members at the end of the class, and the tests
// then find rows by title, click where a control is drawn and read back the rows, the store or the
// site. Anything that starts a scan, a request or a rebuild is followed by settle() or a wait on
// its result.
class SiteLibraryWindowTest : public SiteLibraryFixture
{
protected:
    // Records what the library asked of the application.
    class Host : public SiteLibraryHost
    {
    public:
        explicit Host(SiteLibraryWindowTest &test)
            : m_test(test)
        {
        }
        void openFile(const QString &path) override { m_test.openedFiles.append(path); }
        // Returns without suspending, so the id is noted as soon as the library calls it. The
        // workspace is not needed here.
        QCoro::Task<void> openRecord(QUuid id, SiteSyncWorkspace &) override
        {
            m_test.openedRecords.append(id);
            co_return;
        }
        // Throws where the headless host returns false: the exception's text is what the window
        // must then show. On success the file is truly removed, so a later scan no longer finds
        // it.
        bool moveToTrash(const QString &path) override
        {
            if (m_test.trashFails)
                throw UserError(u"Le gestionnaire de fichiers refuse."_s);
            QFile::remove(path);
            return true;
        }
        // Stands in for editor windows: a test puts a record's id in openEdits to claim that one
        // of them holds edits not yet in the record.
        bool hasOpenEdits(const SiteSyncRecord &record) const override
        {
            return m_test.openEdits.contains(record.id);
        }

    private:
        SiteLibraryWindowTest &m_test;
    };

    void TearDown() override
    {
        // The window goes first: it was built on the fixture's model and store, and its Host
        // refers to this object.
        view.reset();
        SiteLibraryFixture::TearDown();
    }

    // The account window, shown and settled: its first refresh has run.
    SiteLibraryShellView &open()
    {
        SiteLibraryShellView::Hooks hooks;
        hooks.library = std::make_unique<Host>(*this);
        // Notes the id and returns an empty dialog in place of the conflict sheet. Its parent is
        // the window's widget, which therefore owns it.
        hooks.examine = [this](const QUuid &id, SiteSyncWorkspace &, QWidget *parent) {
            examined.append(id);
            return new QDialog(parent);
        };
        // Assigning destroys an earlier window only after the new one is built. The screenshot
        // tests, which open two in turn, reset the view themselves between rounds.
        view = std::make_unique<SiteAccountView>(model(), organization, std::move(hooks));
        view->resize(1100, 700);
        view->show();
        settle();
        return *view->library();
    }

    // Valid only after open(), as are the two accessors below; view is null until then.
    SiteLibraryShellView &shell() { return *view->library(); }
    SiteLibraryModel &library() { return shell().library(); }
    SiteLibraryList &list() { return *shell().list(); }

    void settle()
    {
        // Lets queued work start first. Without this pause the condition below could hold before
        // the scan or refresh has even begun.
        QTest::qWait(30);
        // A timeout is recorded as a failure but does not end the test, since this helper also
        // runs inside open().
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                // Without an account there is no workspace, and only the scan is waited for.
                return !library().scanner().isScanning() &&
                       (!model().workspace() || !model().workspace()->refreshing());
            },
            5000));
        // One more turn for what the finished scan or refresh has queued, such as the rebuild of
        // the rows.
        QTest::qWait(30);
    }

    // The titles the list shows at the moment, after filters and in row order, unlike the
    // listing's full set of entries.
    QStringList listed() const
    {
        QStringList titles;
        for (const LibraryUnifiedEntry &entry : view->library()->list()->rows()->entries())
            titles.append(entry.title);
        return titles;
    }

    // Rows are found by title each time because an id changes with what the entry is made of: a
    // design listed as "remote-9" gets a "rec-" id once a record carries it. With equal titles the
    // first row is returned.
    QString idOf(const QString &title) const
    {
        for (const LibraryUnifiedEntry &entry : view->library()->list()->rows()->entries()) {
            if (entry.title == title)
                return entry.id;
        }
        // Names the missing title and those present, then returns an empty id, so the caller goes
        // on and may report further failures.
        ADD_FAILURE() << "no row " << title.toStdString() << " among "
                      << listed().join(u", "_s).toStdString();
        return {};
    }

    // A reference into the row model: read it before the list changes and ask again afterwards, as
    // the tests do for each new state.
    const SiteLibraryRow &rowOf(const QString &title)
    {
        return list().rows()->row(list().rows()->indexOf(idOf(title)));
    }

    void click(const QString &title, Control control)
    {
        const QRect rect = list().controlRect(idOf(title), control);
        // An empty rectangle leaves no place to click. The ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Waits up to 2 seconds for a visible message box among the top-level windows and returns null
    // if none appears. The window's own alert is a message box too, so the tests close it before
    // they look for a confirmation.
    QMessageBox *confirmation()
    {
        QMessageBox *box = nullptr;
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *found = qobject_cast<QMessageBox *>(widget);
                        found && found->isVisible())
                        box = found;
                }
                return box != nullptr;
            },
            2000);
        return box;
    }

    // Finds the button by its exact label, which also checks the wording. It returns right after
    // the click, because the click may close the box whose buttons are being walked.
    void press(QMessageBox *box, const QString &label)
    {
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == label) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
    }

    QStringList endpoints()
    {
        QStringList paths;
        // Keeps the last part of each path, so "/api/v1/delete_design.php" gives
        // "delete_design.php". Tests that watch one action call requests(true) just before it and
        // drop the result, then read the endpoints once afterwards.
        for (const JSONObject &request : site.requests(true))
            paths.append(request.value(u"path"_s).toString().section(u'/', -1));
        return paths;
    }

    // Null until open() is called; TearDown and the screenshot loops reset it.
    std::unique_ptr<SiteAccountView> view;
    QList<QUuid> openedRecords;
    QStringList openedFiles;
    QList<QUuid> examined;
    // Set by a test, read by the Host; the lists above go the other way, written by the Host or
    // the examine hook.
    QSet<QUuid> openEdits;
    // Read at each call, so a test can switch it while the window is open.
    bool trashFails = false;
};

TEST_F(SiteLibraryWindowTest, WithoutAnAccountTheSaveFolderIsOrganizedLocally)
{
    // Dated two days back so that the default order, most recent first, puts Biologie before
    // Algèbre; row 1 below relies on it.
    writeFile(u"a.json"_s, u"Algèbre"_s, std::nullopt, QDateTime::currentDateTime().addDays(-2));
    writeFile(u"b.json"_s, u"Biologie"_s);
    open();
    EXPECT_EQ(listed(), (QStringList{u"Biologie"_s, u"Algèbre"_s}));
    EXPECT_FALSE(shell().sourcePicker()->isVisible());
    EXPECT_FALSE(shell().refreshAction()->isVisible());
    EXPECT_TRUE(shell().accountStrip()->isVisible());
    EXPECT_EQ(shell().connectionButton()->connectButton()->text(), u"Se connecter à Lumetra"_s);
    EXPECT_EQ(shell().headerCount()->text(), u"2"_s);
    EXPECT_EQ(rowOf(u"Biologie"_s).sourceText, u"Sur cet ordinateur"_s);

    // The star, the folder of a drop, and a tag: each through the window.
    click(u"Algèbre"_s, Control::star);
    // With no account the organization is stored under the key relative to the save folder.
    EXPECT_TRUE(organization.organization(u"file:rel:a.json"_s).isFavorite);
    const ScenarioOrgFolder folder =
        organization.createFolder(u"Maths"_s, FolderColor::Teal, std::nullopt, false);
    EXPECT_FALSE(folder.accountKey);
    // Row 1 is Algèbre. mimeData() hands its object to the caller, hence the delete further down.
    QMimeData *drag = list().rows()->mimeData({list().rows()->index(1)});
    // The keys travel under a format of their own only, so a drop on a text field finds no text to
    // insert.
    EXPECT_FALSE(drag->hasText());
    // Several keys are joined by line breaks in the drag data; splitting them gives the list the
    // sidebar expects.
    EXPECT_TRUE(shell().sidebar()->dropOntoFolder(
        folder.id,
        QString::fromUtf8(drag->data(QString::fromLatin1(OrganizationSidebar::itemKeysMime)))
            .split(u'\n')));
    delete drag;
    // The drop changes the folder and leaves the star set just before.
    EXPECT_EQ(organization.organization(u"file:rel:a.json"_s),
              (ItemOrganization{folder.id, true, {}}));
    // A drop without keys is refused, so the caller is not told that something was filed.
    EXPECT_FALSE(shell().sidebar()->dropOntoFolder(folder.id, {}));

    shell().sidebar()->setSelection(LibrarySidebarItem::favorites());
    // Emitted by hand to stand for a user's choice in the sidebar; the list and the header are
    // expected to follow it.
    emit shell().sidebar()->selectionChanged(LibrarySidebarItem::favorites());
    EXPECT_EQ(listed(), (QStringList{u"Algèbre"_s}));
    EXPECT_EQ(shell().headerTitle()->text(), u"Favoris"_s);

    // Opening a file goes to the shell's open-file path, by double click or by the keyboard.
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {},
                       list().visualRect(list().rows()->index(0)).center());
    EXPECT_EQ(openedFiles, (QStringList{savePath() + u"/a.json"_s}));
    // The key goes to the current row of the focused list, so both are set first. The second path
    // in openedFiles shows that Return takes the same way as the double click.
    list().setFocus();
    list().setCurrentIndex(list().rows()->index(0));
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(openedFiles.size(), 2);
}

TEST_F(SiteLibraryWindowTest, SignedInTheAccountsDesignsAndSharesJoinTheList)
{
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    const SiteSyncRecord mine = synced(u"Mon cours"_s);
    site.createDesign(ana, u"Sur le site seulement"_s, named(u"x"_s).fields);
    // Owned by bruno and lent to ana as viewer, which is where the row's icon, its caption and
    // sharedWithMe come from.
    site.createDesign(bruno, u"Prêté"_s, named(u"y"_s).fields,
                      {{QString::number(ana), u"viewer"_s}});
    put({mine});
    // Marked with the record's identity, so the file and the record merge into one row instead of
    // two entries called "Mon cours".
    writeFile(u"mine.json"_s, u"Mon cours"_s, SyncDocumentIdentity{mine.id, accountKey()});
    open();

    // One row for the file with its record, one for ana's design that is only on the site, and one
    // for the loan.
    EXPECT_EQ(listed().size(), 3);
    EXPECT_FALSE(shell().accountStrip()->isVisible());
    EXPECT_TRUE(shell().sourcePicker()->isVisible());
    EXPECT_TRUE(shell().refreshAction()->isEnabled());
    EXPECT_EQ(rowOf(u"Mon cours"_s).sourceText, u"Synchronisé"_s);
    EXPECT_EQ(rowOf(u"Sur le site seulement"_s).sourceText, u"Sur le site"_s);
    const SiteLibraryRow &lent = rowOf(u"Prêté"_s);
    EXPECT_EQ(lent.sourceIcon, u"person.2"_s);
    EXPECT_EQ(lent.sourceText, u"Partagé par bruno · consultation"_s);
    EXPECT_TRUE(lent.sharedWithMe);

    // The source picker, then a search typed into the toolbar's field.
    shell().sourceButton(LibrarySourceFilter::local)->click();
    EXPECT_EQ(listed(), (QStringList{u"Mon cours"_s}));
    shell().sourceButton(LibrarySourceFilter::all)->click();
    // Typed without accents, and still finds "Prêté".
    QTest::keyClicks(shell().searchField(), u"pret"_s);
    EXPECT_EQ(listed(), (QStringList{u"Prêté"_s}));
    EXPECT_TRUE(shell().filterBar()->resetButton()->isVisible());
    shell().filterBar()->resetButton()->click();
    // The bar's reset also empties the toolbar field, so the text on screen and the filter stay in
    // step.
    EXPECT_EQ(shell().searchField()->text(), QString());
    EXPECT_EQ(listed().size(), 3);

    // Filing a scenario from the window schedules the account's organization sync.
    click(u"Mon cours"_s, Control::star);
    // The record has a remote id, so the star is stored under the remote key, not under the
    // file's, even though the row has a local file.
    EXPECT_TRUE(
        organization.organization(OrganizationStore::remoteKey(accountKey(), *mine.remoteID))
            .isFavorite);
    EXPECT_TRUE(workspace().automatic().organizationSyncScheduled());

    // Ctrl+R refreshes on demand.
    site.requests(true);
    // Sent to the window rather than to the list: the shortcut must work wherever the focus is.
    QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(endpoints().contains(u"list_designs.php"_s));
}

TEST_F(SiteLibraryWindowTest, OpeningARemoteDesignDownloadsItOnceAndLocksTheAccountMenu)
{
    signIn();
    const qint64 id = site.createDesign(ana, u"Distant"_s, named(u"Distant"_s).fields);
    open();
    // Holds the reply until the gate is released, which keeps the download in progress while the
    // test looks at the row and the menu.
    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"open"_s}});
    click(u"Distant"_s, Control::open);
    EXPECT_EQ(library().opening(), id);
    // Signing out is blocked while a design is being downloaded; opening the profile stays
    // possible.
    EXPECT_FALSE(shell().accountMenu()->commandAction()->isEnabled());
    EXPECT_TRUE(shell().accountMenu()->profileAction()->isEnabled());
    EXPECT_EQ(rowOf(u"Distant"_s).state, SiteLibraryRow::State::progress);
    EXPECT_FALSE(rowOf(u"Distant"_s).openEnabled);
    // A second click during the download. The check for a single request below shows that it
    // started nothing.
    click(u"Distant"_s, Control::open);
    site.command(u"release"_s, {{u"gate"_s, u"open"_s}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !library().opening(); }, 5000));
    settle();
    // Checked before the element is read. One opening follows from two clicks.
    ASSERT_EQ(openedRecords.size(), 1);
    EXPECT_EQ(workspace().record(openedRecords[0])->remoteID, id);
    EXPECT_EQ(requestsTo(u"get_design.php"_s).size(), 1);
    EXPECT_TRUE(shell().accountMenu()->commandAction()->isEnabled());
}

TEST_F(SiteLibraryWindowTest, SynchronisingEndsInTheConflictSheetOnlyOnConflict)
{
    signIn();
    SiteSyncRecord pending = synced(u"En attente"_s);
    // Changes the local document and leaves the rest as synced() made it, so the record has work
    // to send and its row offers to synchronize.
    pending.local = named(u"En attente, modifié"_s);
    SiteSyncRecord clashing = synced(u"Conflit ici"_s);
    // Changes the single field meta.level. The inner object is a copy, so it has to be inserted
    // again for the change to reach the scenario.
    const auto withLevel = [](const QString &level) {
        Scenario scenario = named(u"Conflit ici"_s);
        JSONObject meta = scenario.fields.value(u"meta"_s).toObject();
        meta.insert(u"level"_s, level);
        scenario.fields.insert(u"meta"_s, meta);
        return scenario;
    };
    // Here the field reads "ici", on the site it will read "là-bas": both sides change the same
    // field, which cannot be merged without asking.
    clashing.local = withLevel(u"ici"_s);
    put({pending, clashing});
    open();
    // Another client changes the same field on the site after the window's listing.
    site.command(u"edit"_s, {{u"design"_s, *clashing.remoteID},
                             {u"title"_s, u"Conflit ici"_s},
                             {u"document"_s, withLevel(u"là-bas"_s).fields}});
    EXPECT_EQ(rowOf(u"En attente, modifié"_s).state, SiteLibraryRow::State::synchronize);
    click(u"En attente, modifié"_s, Control::state);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace().record(pending.id)->status() == SiteSyncStatus::synced; }, 5000));
    settle();
    // A synchronization that ends well must not open the sheet.
    EXPECT_TRUE(examined.isEmpty());
    EXPECT_EQ(library().examining(), std::nullopt);

    click(u"Conflit ici"_s, Control::state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return library().examining().has_value(); }, 5000));
    settle();
    EXPECT_EQ(workspace().record(clashing.id)->status(), SiteSyncStatus::conflict);
    // The hook ran once, for the clashing record only. The row then offers to examine the conflict
    // instead of synchronizing.
    EXPECT_EQ(examined, (QList<QUuid>{clashing.id}));
    EXPECT_EQ(rowOf(u"Conflit ici"_s).state, SiteLibraryRow::State::examine);
}

// Regression: the rows' buttons were only drawn, so assistive tools and the keyboard could not
// reach them; only the mouse and the row menu could.
TEST_F(SiteLibraryWindowTest, RowButtonsAreReachedByAssistiveToolsAndTheKeyboard)
{
    signIn();
    SiteSyncRecord pending = synced(u"En attente"_s);
    pending.local = named(u"En attente, modifié"_s);
    // A second row makes the index count: with one row, a wrong lookup would still land on the
    // right child.
    put({pending, synced(u"Autre"_s)});
    open();
    const QString title = u"En attente, modifié"_s;
    QAccessibleInterface *listed = QAccessible::queryAccessibleInterface(&list());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->childCount(), int(list().rows()->entries().size()));
    QAccessibleInterface *row = listed->child(list().rows()->indexOf(idOf(title)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QAccessible::Name), title);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    // The way back from child to index must agree with the way in.
    EXPECT_EQ(listed->indexOfChild(row), list().rows()->indexOf(idOf(title)));
    QStringList names;
    QAccessibleInterface *sync = nullptr;
    for (int i = 0; i < row->childCount(); ++i) {
        QAccessibleInterface *button = row->child(i);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->parent(), row);
        // A button without a rectangle on screen could not be located by an assistive tool.
        EXPECT_FALSE(button->rect().isEmpty());
        names.append(button->text(QAccessible::Name));
        if (names.last() == u"Synchroniser ce scénario"_s)
            sync = button;
    }
    // The order matters as well as the names: it runs from the star to the deletion. The button
    // for the state is there because the record has unsent work.
    EXPECT_EQ(names, (QStringList{u"Ajouter aux favoris"_s, u"Synchroniser ce scénario"_s,
                                  u"Classer (dossier, étiquettes, favori)"_s,
                                  u"Ouvrir ce scénario"_s, u"Supprimer ce scénario"_s}));
    ASSERT_TRUE(sync && sync->actionInterface());
    // Takes the place of a mouse click, and must start the same synchronization.
    sync->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace().record(pending.id)->status() == SiteSyncStatus::synced; }, 5000));
    settle();

    // The keyboard: Right walks the row's buttons, Space presses the one it stands on.
    list().setFocus();
    list().setCurrentIndex(list().rows()->index(list().rows()->indexOf(idOf(title))));
    // No value means that the row itself is current, not one of its buttons.
    EXPECT_EQ(list().keyboardControl(), std::nullopt);
    QTest::keyClick(&list(), Qt::Key_Right);
    EXPECT_EQ(list().keyboardControl(), Control::star);
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_TRUE(rowOf(title).organization.isFavorite);
    // More presses than the row has buttons left: the walk must stop at the last one instead of
    // starting over.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&list(), Qt::Key_Right);
    EXPECT_EQ(list().keyboardControl(), Control::remove);
    // On a button Return presses that button. The check at the end, a single opened record, shows
    // that it did not open the row as well.
    QTest::keyClick(&list(), Qt::Key_Return);
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    box->button(QMessageBox::Cancel)->click();
    settle();
    QTest::keyClick(&list(), Qt::Key_Left);
    EXPECT_EQ(list().keyboardControl(), Control::open);
    // Escape goes back from the button to the row, after which Return opens the scenario again.
    QTest::keyClick(&list(), Qt::Key_Escape);
    EXPECT_EQ(list().keyboardControl(), std::nullopt);
    // Return on the row itself still opens it.
    QTest::keyClick(&list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(openedRecords, QList<QUuid>{pending.id});
}

TEST_F(SiteLibraryWindowTest, DeletingAnOwnRecordAsksThenDeletesOnTheSiteAndHere)
{
    signIn();
    const SiteSyncRecord mine = synced(u"À supprimer"_s);
    put({mine});
    open();
    site.requests(true);
    click(u"À supprimer"_s, Control::remove);
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Supprimer ce scénario ?"_s);
    // The record has a design on the site, so the text names both places.
    EXPECT_EQ(box->informativeText(),
              u"Il sera définitivement supprimé de cet ordinateur et de votre compte Lumetra."_s);
    // Cancelling changes nothing.
    box->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_EQ(library().removal().pendingConfirmation(), std::nullopt);
    EXPECT_TRUE(workspace().record(mine.id));

    click(u"À supprimer"_s, Control::remove);
    box = confirmation();
    ASSERT_TRUE(box);
    press(box, u"Supprimer"_s);
    // Checked with no wait in between: the row is locked as soon as the deletion starts, so it
    // cannot be asked for twice.
    EXPECT_TRUE(rowOf(u"À supprimer"_s).deleteEnabled == false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace().record(mine.id); }, 5000));
    settle();
    EXPECT_TRUE(endpoints().contains(u"delete_design.php"_s));
    EXPECT_TRUE(site.design(*mine.remoteID).isNull());
    // The removal passes on the identity of the deleted record, with its account, for the cleanup
    // that goes with it.
    EXPECT_EQ(cleanedUp, (QList<SyncDocumentIdentity>{{mine.id, accountKey()}}));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(library().removal().deleting().isEmpty());
}

TEST_F(SiteLibraryWindowTest, LeavingAShareWarnsOfUnsentWorkAndKeepsItAsACopy)
{
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    // Owned by bruno, with ana as editor, so the removal means leaving and not deleting.
    SiteSyncRecord lent = synced(u"Partagé avec moi"_s, bruno, u"editor"_s);
    lent.local = named(u"Partagé avec moi"_s);
    // A field only the local copy has, which makes the record hold unsent work; the longer text
    // below depends on it.
    lent.local.fields.insert(u"notes"_s, u"pas encore envoyé"_s);
    put({lent});
    open();
    EXPECT_EQ(rowOf(u"Partagé avec moi"_s).sharedWithMe, true);
    click(u"Partagé avec moi"_s, Control::remove);
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Quitter ce scénario partagé ?"_s);
    EXPECT_EQ(box->informativeText(),
              SiteLibraryRemoval::leaveWarning() +
                  u" Les modifications pas encore envoyées seront gardées dans une copie sur "
                  u"cet ordinateur."_s);
    site.requests(true);
    press(box, u"Quitter le partage"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace().record(lent.id); }, 5000));
    settle();
    // Read once and kept, since both checks concern the same requests.
    const QStringList asked = endpoints();
    EXPECT_TRUE(asked.contains(u"unshare_design.php"_s));
    EXPECT_FALSE(asked.contains(u"delete_design.php"_s));
    EXPECT_FALSE(site.design(*lent.remoteID).isNull());
    // The shared record is gone and one takes its place. It has no remote id, so it is no longer
    // tied to bruno's design.
    ASSERT_EQ(workspace().records().size(), 1);
    EXPECT_FALSE(workspace().records()[0].remoteID);
}

TEST_F(SiteLibraryWindowTest, LeavingWarnsOfEditsStillInAnOpenWindow)
{
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    const SiteSyncRecord lent = synced(u"En cours"_s, bruno, u"viewer"_s);
    put({lent});
    open();
    const QString unsent = u" Les modifications pas encore envoyées seront gardées dans une copie "
                           u"sur cet ordinateur."_s;
    // The record itself has nothing unsent, so the first warning is the short one. Only the host's
    // answer about open edits changes between the two calls.
    EXPECT_EQ(library().removal().removalWarning(lent), SiteLibraryRemoval::leaveWarning());
    openEdits.insert(lent.id);
    EXPECT_EQ(library().removal().removalWarning(lent),
              SiteLibraryRemoval::leaveWarning() + unsent);
}

TEST_F(SiteLibraryWindowTest, ARecordOfUnknownSharingIsNotDeletableBeforeTheListingIsRead)
{
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    const SiteSyncRecord lent = synced(u"Peut-être partagé"_s, bruno, u"editor"_s);
    put({lent});
    // The listing fails, so the window cannot tell whether the design is ana's or lent to her, and
    // hence whether removing it means deleting or leaving.
    site.fault(u"list_designs.php"_s, {{u"kind"_s, u"reply"_s}, {u"status"_s, 503}});
    open();
    EXPECT_FALSE(rowOf(u"Peut-être partagé"_s).deleteEnabled);
    // Goes past the disabled button to the removal itself, which must refuse on its own: there are
    // other ways to it than the row.
    library().removal().requestDelete(*library().listing().entry(idOf(u"Peut-être partagé"_s)));
    EXPECT_EQ(library().removal().pendingConfirmation(), std::nullopt);
    if (view->alert())
        view->alert()->close();
    // This refresh gets the listing. The role is now known, so the row can be removed and is
    // marked as shared.
    shell().refreshAction()->trigger();
    settle();
    EXPECT_TRUE(rowOf(u"Peut-être partagé"_s).deleteEnabled);
    EXPECT_TRUE(rowOf(u"Peut-être partagé"_s).sharedWithMe);
}

TEST_F(SiteLibraryWindowTest, AConfirmationAsksAgainWhenItsRecordChangedMeanwhile)
{
    signIn();
    // No remote id yet, so the first confirmation speaks of this computer alone.
    SiteSyncRecord fresh = namedRecord(u"Tout neuf"_s);
    put({fresh});
    open();
    click(u"Tout neuf"_s, Control::remove);
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(), u"Il sera définitivement supprimé de cet ordinateur."_s);
    // Uploaded while the dialog is open: deleting now also deletes on the site.
    SiteSyncRecord uploaded = fresh;
    // Same record id, now with a design on the site and a base equal to the local document: the
    // state an upload leaves.
    uploaded.remoteID = site.createDesign(ana, u"Tout neuf"_s, fresh.local.fields);
    uploaded.revision = 1;
    uploaded.base = uploaded.local;
    put({uploaded});
    site.requests(true);
    // The agreement was given for a deletion on this computer only. Since the record now also
    // lives on the site, nothing is deleted and the question is put again with the wider text.
    press(box, u"Supprimer"_s);
    box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(),
              u"Il sera définitivement supprimé de cet ordinateur et de votre compte Lumetra."_s);
    // After the first press the record is still here and no deletion has reached the site; the
    // second press does both.
    EXPECT_TRUE(workspace().record(fresh.id));
    EXPECT_FALSE(endpoints().contains(u"delete_design.php"_s));
    press(box, u"Supprimer"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace().record(fresh.id); }, 5000));
}

TEST_F(SiteLibraryWindowTest, RemoteOnlyDesignsAreDeletedOrLeftAfterTheirOwnConfirmation)
{
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    const qint64 own = site.createDesign(ana, u"À moi"_s, named(u"a"_s).fields);
    const qint64 lent = site.createDesign(bruno, u"À Bruno"_s, named(u"b"_s).fields,
                                          {{QString::number(ana), u"viewer"_s}});
    open();
    const struct
    {
        QString title;
        qint64 id;
        QString heading;
        QString message;
        QString button;
        QString endpoint;
        // Leaving ends ana's access and keeps bruno's design, whereas deleting her own removes it
        // from the site. In both cases the row goes.
        bool keptOnSite;
    } cases[] = {
        {u"À moi"_s, own, u"Supprimer ce scénario ?"_s,
         u"Il sera définitivement supprimé de votre compte Lumetra."_s, u"Supprimer"_s,
         u"delete_design.php"_s, false},
        {u"À Bruno"_s, lent, u"Quitter ce scénario partagé ?"_s, SiteLibraryRemoval::leaveWarning(),
         u"Quitter le partage"_s, u"unshare_design.php"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        click(c.title, Control::remove);
        QMessageBox *box = confirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), c.heading);
        EXPECT_EQ(box->informativeText(), c.message);
        site.requests(true);
        press(box, c.button);
        // An entry counts as being deleted until its request has ended, so an empty set marks the
        // end for either endpoint.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return library().removal().deleting().isEmpty(); }, 5000));
        settle();
        EXPECT_TRUE(endpoints().contains(c.endpoint));
        EXPECT_EQ(site.design(c.id).isNull(), !c.keptOnSite);
        EXPECT_FALSE(listed().contains(c.title));
    }
}

TEST_F(SiteLibraryWindowTest, TrashingALocalFileReportsTheFileManagersRefusal)
{
    const QString path = writeFile(u"old.json"_s, u"Ancien"_s);
    open();
    trashFails = true;
    click(u"Ancien"_s, Control::remove);
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Placer ce scénario dans la Corbeille ?"_s);
    EXPECT_EQ(box->informativeText(), u"Le fichier local sera déplacé dans la Corbeille."_s);
    press(box, u"Supprimer"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->alert() != nullptr; }, 2000));
    EXPECT_EQ(view->alert()->text(), u"Mon compte"_s);
    // The text is the one the Host throws, shown unchanged.
    EXPECT_EQ(view->alert()->informativeText(), u"Le gestionnaire de fichiers refuse."_s);
    press(view->alert(), u"Fermer"_s);
    // Closing the alert clears the message, so it is not shown again.
    EXPECT_EQ(model().message(), std::nullopt);
    EXPECT_EQ(listed(), (QStringList{u"Ancien"_s}));

    // The same window and Host are used again: a refusal must not leave the row locked.
    trashFails = false;
    click(u"Ancien"_s, Control::remove);
    press(confirmation(), u"Supprimer"_s);
    settle();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(shell().emptyTitle()->text(), u"Aucun scénario"_s);
}

TEST_F(SiteLibraryWindowTest, TheSitesWordsAndFolderNamesShowAsTypedInTheBoxes)
{
    // A message with a link and an image tag. By default a Qt label guesses whether its text is
    // rich and would draw this one as markup, so the boxes must ask for plain text.
    const QString words =
        u"<a href=\"https://example.test/\">Refusé</a><img src=\"file:///etc/hostname\">"_s;
    signIn();
    const SiteSyncRecord mine = synced(u"À supprimer"_s);
    put({mine});
    const ScenarioOrgFolder folder =
        organization.createFolder(u"<b>Géométrie</b>"_s, FolderColor::Slate, std::nullopt, false);
    open();

    // The service refuses the deletion and gives its reason in error_description, which is the
    // text the alert is expected to show.
    site.fault(u"delete_design.php"_s, {{u"kind"_s, u"reply"_s},
                                        {u"status"_s, 422},
                                        {u"json"_s, JSONObject{{u"error_description"_s, words}}}});
    click(u"À supprimer"_s, Control::remove);
    press(confirmation(), u"Supprimer"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->alert() != nullptr; }, 5000));
    EXPECT_TRUE(showsPlainTexts(view->alert()));
    // Compares what is drawn, not the property, so it would also catch a text shown as markup or
    // altered on its way.
    EXPECT_EQ(renderedText(informativeLabel(view->alert())), words);
    press(view->alert(), u"Fermer"_s);
    settle();

    library().listing().setSelection(LibrarySidebarItem::folder(folder.id));
    settle();
    // The selected folder is the one the button deletes. Its name goes into a sentence of the
    // application's own, so it needs the same treatment as the site's words.
    shell().deleteFolderButton()->click();
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_TRUE(showsPlainTexts(box));
    EXPECT_EQ(renderedText(informativeLabel(box)),
              u"Les scénarios du dossier « <b>Géométrie</b> » seront conservés."_s);
    box->button(QMessageBox::Cancel)->click();
}

TEST_F(SiteLibraryWindowTest, ADesignDeletedOnTheSiteCanBeKeptAsACopy)
{
    signIn();
    // A design the site no longer has, with edits it never got: kept and marked.
    SiteSyncRecord gone = namedRecord(u"Disparu"_s);
    // An id the site does not have. With a base and a revision the record looks like one that was
    // uploaded before, and the extra note makes its local document differ from the base.
    gone.remoteID = 424242;
    gone.revision = 1;
    gone.base = gone.local;
    gone.local.fields.insert(u"notes"_s, u"jamais envoyé"_s);
    put({gone});
    open();
    // Set only once the workspace has compared its records with the site's listing, hence the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace().record(gone.id)->remoteMissing; }, 5000));
    settle();
    EXPECT_EQ(rowOf(u"Disparu"_s).state, SiteLibraryRow::State::keepCopy);
    EXPECT_TRUE(rowOf(u"Disparu"_s).deleteEnabled);
    click(u"Disparu"_s, Control::state);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !openedRecords.isEmpty(); }, 2000));
    const std::optional<SiteSyncRecord> copy = workspace().record(openedRecords[0]);
    ASSERT_TRUE(copy);
    // The copy has no remote id, so it is a scenario of its own and no longer refers to the design
    // that is gone.
    EXPECT_FALSE(copy->remoteID);
}

TEST_F(SiteLibraryWindowTest, FolderSheetsCreateRenameAndDelete)
{
    writeFile(u"a.json"_s, u"Algèbre"_s);
    open();
    shell().newFolderAction()->trigger();
    // The cast gives null for another kind of sheet as well as for none, so the ASSERT covers
    // both.
    auto *sheet = qobject_cast<FolderEditorSheet *>(shell().openSheet());
    ASSERT_TRUE(sheet);
    sheet->setName(u"Géométrie"_s);
    sheet->save();
    settle();
    const QList<ScenarioOrgFolder> folders = organization.visibleFolders(std::nullopt);
    ASSERT_EQ(folders.size(), 1);
    // A new folder becomes the selection at once, which is why the header shows its name and the
    // list is empty although a file exists.
    EXPECT_EQ(library().listing().filters().selection, LibrarySidebarItem::folder(folders[0].id));
    EXPECT_EQ(shell().headerTitle()->text(), u"Géométrie"_s);
    EXPECT_EQ(shell().emptyTitle()->text(), u"Dossier vide"_s);
    EXPECT_TRUE(shell().renameFolderButton()->isVisible());
    EXPECT_FALSE(shell().sourcePicker()->isVisible());

    // A duplicate name keeps the sheet open and the colour unchanged.
    organization.createFolder(u"Autre"_s, FolderColor::Slate, std::nullopt, false);
    shell().renameFolderButton()->click();
    sheet = qobject_cast<FolderEditorSheet *>(shell().openSheet());
    ASSERT_TRUE(sheet);
    // Differs from the existing "Autre" only by its capital: names are compared without regard to
    // case.
    sheet->setName(u"autre"_s);
    sheet->setColor(FolderColor::Rose);
    sheet->save();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->error(), u"Un dossier porte déjà ce nom."_s);
    // A refused save writes nothing: the colour chosen in the same sheet must not go through
    // without the name.
    EXPECT_EQ(organization.folder(folders[0].id)->color, FolderColor::Slate);
    sheet->reject();
    settle();

    shell().deleteFolderButton()->click();
    QMessageBox *box = confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(),
              u"Les scénarios du dossier « Géométrie » seront conservés."_s);
    press(box, u"Supprimer le dossier"_s);
    settle();
    // The selected folder no longer exists, so the selection goes back to all scenarios and the
    // file shows again.
    EXPECT_EQ(library().listing().filters().selection, LibrarySidebarItem::all());
    EXPECT_FALSE(organization.folder(folders[0].id));
    EXPECT_EQ(listed(), (QStringList{u"Algèbre"_s}));
}

TEST_F(SiteLibraryWindowTest, RowMenusMoveAndClassifyAndTagsNarrowTheList)
{
    writeFile(u"a.json"_s, u"Algèbre"_s);
    writeFile(u"b.json"_s, u"Biologie"_s);
    const ScenarioOrgFolder folder =
        organization.createFolder(u"Sciences & vie"_s, FolderColor::Green, std::nullopt, false);
    // Filed before the window opens, under the key the file gets without an account, so the row
    // starts with two tags and no folder.
    organization.setOrganization({std::nullopt, false, {u"Lycée"_s, u"bac"_s}},
                                 u"file:rel:b.json"_s, {});
    open();

    QMenu *menu = list().contextMenuFor(idOf(u"Biologie"_s));
    ASSERT_TRUE(menu);
    QMenu *move = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == u"Déplacer vers"_s)
            move = action->menu();
    }
    ASSERT_TRUE(move);
    // The name reads as typed: its "&" marks no mnemonic.
    QAction *sciences = nullptr;
    // Compared by iconText, which Qt derives from the action's text by taking out mnemonic marks:
    // "Sciences && vie" becomes "Sciences & vie".
    for (QAction *action : move->actions()) {
        if (action->iconText() == u"Sciences & vie"_s)
            sciences = action;
    }
    ASSERT_TRUE(sciences);
    EXPECT_TRUE(QKeySequence::mnemonic(sciences->text()).isEmpty());
    sciences->trigger();
    // Moving sets the folder and keeps the tags.
    EXPECT_EQ(organization.organization(u"file:rel:b.json"_s),
              (ItemOrganization{folder.id, false, {u"Lycée"_s, u"bac"_s}}));
    ASSERT_TRUE(rowOf(u"Biologie"_s).badgeFolder);
    click(u"Biologie"_s, Control::badge);
    EXPECT_EQ(library().listing().filters().selection, LibrarySidebarItem::folder(folder.id));
    EXPECT_EQ(listed(), (QStringList{u"Biologie"_s}));
    // Inside its own folder the row drops the badge, which would only repeat the header.
    EXPECT_FALSE(rowOf(u"Biologie"_s).badgeFolder);

    // A chip sets the tag filter, the same chip clears it.
    const std::optional<QPoint> chip = list().chipPoint(idOf(u"Biologie"_s), u"Lycée"_s);
    ASSERT_TRUE(chip);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, *chip);
    EXPECT_EQ(library().listing().filters().tagFilter, u"Lycée"_s);
    // The point is asked for again, since the first click has filtered the list and may have moved
    // the chip.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      *list().chipPoint(idOf(u"Biologie"_s), u"Lycée"_s));
    EXPECT_EQ(library().listing().filters().tagFilter, std::nullopt);

    click(u"Biologie"_s, Control::organize);
    auto *classify = qobject_cast<ScenarioOrganizationSheet *>(shell().openSheet());
    ASSERT_TRUE(classify);
    classify->addTag(u"SVT"_s);
    classify->save();
    settle();
    // The new tag is added at the end; those already there keep their order.
    EXPECT_EQ(organization.organization(u"file:rel:b.json"_s).tags,
              (QStringList{u"Lycée"_s, u"bac"_s, u"SVT"_s}));
    EXPECT_EQ(library().organizer().organizingTarget(), std::nullopt);
}

TEST_F(SiteLibraryWindowTest, AccountMenuWithoutAnyUserOffersToSignIn)
{
    open();
    SiteAccountMenu *menu = shell().accountMenu();
    EXPECT_EQ(menu->symbol(), u"person.crop.circle"_s);
    EXPECT_EQ(menu->toolTip(), u"Se connecter à Lumetra"_s);
    EXPECT_EQ(menu->commandAction()->text(), u"Se connecter à Lumetra"_s);
    EXPECT_EQ(menu->profileAction()->text(), u"Ouvrir "_s + site.issuer().host());
    // Counts separators too, as QMenu::actions() lists them with the commands.
    EXPECT_EQ(menu->accountMenu()->actions().size(), 3);
}

// Regression: the header counted with the system's digits ("2,010") beside the sidebar's
// "2 010" in a French window.
TEST_F(SiteLibraryWindowTest, EveryCountReadsInTheInterfaceLanguage)
{
    // Fixes the language for the whole test, so the separator does not come from the machine's
    // settings.
    L10n::Scope french(u"fr"_s);
    // Just over a thousand, the point from which a count needs a separator between its digits.
    for (int i = 0; i < 1010; ++i)
        writeFile(u"s%1.json"_s.arg(i), u"Séance %1"_s.arg(i));
    open();
    ASSERT_EQ(list().rows()->entries().size(), 1010);
    // U+202F, the narrow no-break space, is the French separator. Comparing with the sidebar's own
    // function afterwards ties the two counts to one way of writing them.
    EXPECT_EQ(shell().headerCount()->text(), u"1\u202F010"_s);
    EXPECT_EQ(shell().headerCount()->text(),
              LibrarySidebarCounts::text(library().listing().sidebarCounts().all));
    {
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(LibrarySidebarCounts::text(1010), u"1,010"_s);
    }
}

TEST_F(SiteLibraryWindowTest, AccountMenuFollowsTheSession)
{
    signIn();
    open();
    SiteAccountMenu *menu = shell().accountMenu();
    EXPECT_EQ(menu->symbol(), u"person.crop.circle.badge.checkmark"_s);
    EXPECT_EQ(menu->commandAction()->text(), u"Se déconnecter"_s);
    EXPECT_EQ(menu->toolTip(), u"ana · Connecté à "_s + site.issuer().host() + u" · synchronisé"_s);
    // Set directly rather than by a real refresh, so the menu can be checked in this state without
    // a race against the reply.
    SiteSyncWorkspaceAccess::setRefreshing(workspace(), true);
    EXPECT_EQ(menu->symbol(), u"person.crop.circle.badge.clock"_s);
    EXPECT_FALSE(shell().refreshAction()->isEnabled());
    SiteSyncWorkspaceAccess::setRefreshing(workspace(), false);

    // Connected is not synchronised while unsent work fails to go.
    const SyncDocumentIdentity unsent = workspace().addLocal(Scenario::blank());
    // The upload gets a 503, so the session stays valid while the new record remains unsent. The
    // menu has to tell these two things apart.
    site.fault(u"save_design.php"_s, {{u"kind"_s, u"reply"_s}, {u"status"_s, 503}});
    EXPECT_NE(outcomeOf(workspace().synchronize(unsent.id)), u"ok"_s);
    EXPECT_EQ(menu->symbol(), u"person.crop.circle.badge.exclamationmark"_s);
    EXPECT_EQ(menu->toolTip(),
              u"ana · Connecté à "_s + site.issuer().host() + u" · modifications non envoyées"_s);
    site.command(u"clearFaults"_s);
    // Once the upload goes through, the menu drops the warning by itself.
    EXPECT_EQ(outcomeOf(workspace().synchronize(unsent.id)), u"ok"_s);
    EXPECT_EQ(menu->toolTip(), u"ana · Connecté à "_s + site.issuer().host() + u" · synchronisé"_s);

    // Signing out keeps the cached identity: the orange state and "Reconnecter mon compte".
    std::optional<QCoro::Task<void>> out = model().disconnect();
    // disconnect() may return no task, so this is checked before the task is moved out and run to
    // its end.
    ASSERT_TRUE(out);
    runTask(std::move(*out));
    settle();
    EXPECT_EQ(menu->symbol(), u"person.crop.circle.badge.exclamationmark"_s);
    EXPECT_EQ(menu->commandAction()->text(), u"Reconnecter mon compte"_s);
    EXPECT_FALSE(shell().accountStrip()->isVisible());
}

TEST_F(SiteLibraryWindowTest, TheAccountWindowShowsTheKeyringWarningAndEveryMessageOnce)
{
    // Set before the window opens, so that the keyring already fails when the account state is
    // read.
    secrets.failWith = 9;
    open();
    EXPECT_TRUE(view->storageBar()->isVisible());
    EXPECT_EQ(view->storageText()->text(), model().auth().storageMessage());
    // Nothing of the window takes the first keys typed.
    shell().searchField()->setFocus();
    // Waits a little longer than the window's own delay: the focus given above must have been
    // taken away by then.
    QTest::qWait(SiteAccountView::focusDelayMs + 100);
    EXPECT_FALSE(shell().searchField()->hasFocus());

    // Two messages in a row: the first, once closed, must not stop the second from being shown.
    for (const QString &text : {u"Premier"_s, u"Second"_s}) {
        model().setMessage(text);
        ASSERT_TRUE(view->alert());
        EXPECT_EQ(view->alert()->informativeText(), text);
        press(view->alert(), u"Fermer"_s);
        EXPECT_EQ(model().message(), std::nullopt);
        // A short turn of the event loop, so the closed alert is done with before the next message
        // arrives.
        QTest::qWait(10);
    }
}

TEST_F(SiteLibraryWindowTest, ResetsClearWhatTheyNameAndKeepTheFolder)
{
    writeFile(u"a.json"_s, u"Algèbre"_s);
    const ScenarioOrgFolder folder =
        organization.createFolder(u"Maths"_s, FolderColor::Teal, std::nullopt, false);
    organization.setOrganization({folder.id, false, {u"calcul"_s}}, u"file:rel:a.json"_s, {});
    open();
    library().listing().setSelection(LibrarySidebarItem::folder(folder.id));
    // No title, tag or folder here contains "zebre"; "Algèbre" without its accent ends in "gebre".
    QTest::keyClicks(shell().searchField(), u"zebre"_s);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(shell().emptyTitle()->text(), u"Aucun résultat"_s);
    ASSERT_TRUE(shell().emptyReset()->isVisible());
    // The bar's reset keeps the folder: it stays visible, the folder counting as a filter.
    shell().filterBar()->resetButton()->click();
    EXPECT_EQ(library().listing().filters().selection, LibrarySidebarItem::folder(folder.id));
    EXPECT_EQ(listed(), (QStringList{u"Algèbre"_s}));
    EXPECT_TRUE(shell().filterBar()->resetButton()->isVisible());

    // The empty state's reset turns a tag selection into all scenarios.
    library().listing().setSelection(LibrarySidebarItem::tag(u"calcul"_s));
    // The file was written a moment ago, so the "older" range leaves it out and the empty state
    // appears even though the tag matches.
    library().listing().setDateFilter(LibraryDateFilter::Older);
    EXPECT_TRUE(listed().isEmpty());
    shell().emptyReset()->click();
    // Unlike the bar's reset, which keeps the folder, this one drops the selection as well as the
    // date range.
    EXPECT_EQ(library().listing().filters().selection, LibrarySidebarItem::all());
    EXPECT_EQ(library().listing().filters().dateFilter, LibraryDateFilter::All);
    EXPECT_EQ(listed(), (QStringList{u"Algèbre"_s}));
}

// Folders, tags and shared designs in both appearances, for a person to look at.
TEST_F(SiteLibraryWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("LUMETRA_SCREENSHOT_DIR");
    // Skipped unless a target folder is given, since the pictures are meant to be looked at.
    if (shots.isEmpty())
        GTEST_SKIP() << "LUMETRA_SCREENSHOT_DIR not set";
    const qint64 bruno = site.addUser(u"bruno"_s, u"bruno@example.test"_s);
    signIn();
    const SiteSyncRecord energy = synced(u"Séquence sur l’énergie"_s);
    SiteSyncRecord pending = synced(u"Fractions en 6e"_s);
    // Unsent work, so that one row shows the button for synchronizing.
    pending.local.fields.insert(u"notes"_s, u"à envoyer"_s);
    put({energy, pending});
    writeFile(u"energie.json"_s, u"Séquence sur l’énergie"_s,
              SyncDocumentIdentity{energy.id, accountKey()});
    writeFile(u"volcans.json"_s, u"Les volcans"_s, std::nullopt,
              QDateTime::currentDateTime().addDays(-9));
    site.createDesign(bruno, u"Débat argumenté"_s, named(u"d"_s).fields,
                      {{QString::number(ana), u"viewer"_s}});
    site.createDesign(ana, u"Projet radio"_s, named(u"r"_s).fields);
    const ScenarioOrgFolder sciences =
        organization.createFolder(u"Sciences"_s, FolderColor::Teal, std::nullopt, false);
    organization.createFolder(u"Projets"_s, FolderColor::Amber, std::nullopt, false);
    organization.setOrganization({sciences.id, true, {u"cycle 4"_s, u"énergie"_s}},
                                 OrganizationStore::remoteKey(accountKey(), *energy.remoteID), {});
    organization.setOrganization({sciences.id, false, {u"cycle 4"_s}}, u"file:rel:volcans.json"_s,
                                 {});
    for (const bool dark : {false, true}) {
        // Applied before the window is built, so that every widget starts out with the palette of
        // the round.
        StudioStyle::applyPalette(*qApp, dark);
        open();
        view->resize(1180, 620);
        settle();
        view->grab().save(shots + (dark ? u"/library-dark.png"_s : u"/library-light.png"_s));
        // Energy, whose file and record share a row, then the fractions, the volcanoes and the two
        // designs found only on the site.
        EXPECT_EQ(listed().size(), 5);
        view.reset();
    }
    // The palette belongs to the application, so it is set back for the tests that follow in the
    // same process.
    StudioStyle::applyPalette(*qApp, false);
}

TEST_F(SiteLibraryWindowTest, ScreenshotsWithoutAnAccount)
{
    const QString shots = qEnvironmentVariable("LUMETRA_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUMETRA_SCREENSHOT_DIR not set";
    writeFile(u"a.json"_s, u"Algèbre en 4e"_s);
    // Dated 40 days back so that the picture shows an old scenario beside a new one.
    writeFile(u"b.json"_s, u"Biologie"_s, std::nullopt, QDateTime::currentDateTime().addDays(-40));
    const ScenarioOrgFolder maths =
        organization.createFolder(u"Maths"_s, FolderColor::Purple, std::nullopt, false);
    organization.setOrganization({maths.id, false, {u"calcul"_s}}, u"file:rel:a.json"_s, {});
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*qApp, dark);
        open();
        view->resize(1000, 460);
        settle();
        view->grab().save(shots + (dark ? u"/local-dark.png"_s : u"/local-light.png"_s));
        EXPECT_TRUE(shell().accountStrip()->isVisible());
        // Closes this window before the next palette is applied, so that no widget of the previous
        // round is still there.
        view.reset();
    }
    StudioStyle::applyPalette(*qApp, false);
}

} // namespace
