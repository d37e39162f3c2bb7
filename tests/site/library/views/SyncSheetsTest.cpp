// The toolbar's sync label, the document's sync sheet and the conflict content, offscreen, over
// an account of the web service's double.
#include "editor/DocumentController.h"
#include "editor/EditorState.h"
#include "library/OrganizationStore.h"
#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"
#include "site/library/DocumentSync.h"
#include "site/library/DocumentSyncObserver.h"
#include "site/library/views/DocumentSyncLabel.h"
#include "site/library/views/ScenarioSyncSheet.h"
#include "site/library/views/SiteConflictContent.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/StudioStyle.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/editor/EditorDocuments.h"
#include "support/site/library/AccountOnDouble.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// The note key is written only when a note is given, so scenarioNamed("Plan") has no "note" at
// all. Two calls with the same name and different notes differ in meta.note alone, which is what
// the tests' comparisons of whole scenarios rest on.
Scenario scenarioNamed(const QString &name, const QString &note = {})
{
    JSONObject meta{{u"name"_s, name}};
    if (!note.isEmpty())
        meta.insert(u"note"_s, note);
    return Scenario(JSONObject{{u"meta"_s, meta}, {u"sessions"_s, JSONArray()}});
}

// Gathers the labels at any depth. Visibility is asked relative to the widget, so a label counts
// even when the widget was never shown, while one hidden inside it is left out.
QStringList texts(const QWidget &widget)
{
    QStringList found;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&widget))
            found.append(label->text());
    }
    return found;
}

// Holds one document open in an editor together with the DocumentSync bound to it. The tests call
// account() first, then editorOn(), then build their sheet from *sync and hooks, and read the
// effects back from the document, the workspace or the service's double.
class SyncSheetsTest : public AccountOnDouble
{
protected:
    // Goes through a real file: the scenario and its identity are written to disk and opened again
    // by the controller, so the editor learns the identity from the file. Without an identity the
    // document starts out linked to no record. The sync is made last because it takes the editor
    // by reference.
    EditorState &editorOn(const Scenario &scenario,
                          const std::optional<SyncDocumentIdentity> &identity = std::nullopt)
    {
        const QString path = ScenarioFolder::availableURL(scenario.name(), folder());
        SafeFiles::writeNew(path, ScenarioDocument::data(scenario, identity, false));
        editor =
            std::make_unique<EditorState>(controller.open(path), applicationContext(controller));
        sync = std::make_unique<DocumentSync>(*editor, *model, organization);
        return *editor;
    }

    // Read from the open document, not from its file. It stays empty until a sync links the
    // document, so tests wait on it to know that the link has arrived.
    std::optional<SyncDocumentIdentity> identity() const
    {
        return editor->document()->document().syncIdentity;
    }

    // Members are destroyed in reverse order of declaration: sync goes before the editor it was
    // built on, and the editor before the controller that opened its document. Keep this order.
    DocumentController controller;
    std::unique_ptr<EditorState> editor;
    std::unique_ptr<DocumentSync> sync;
    QStringList opened;
    QList<QUuid> openedRecords;
    // Instead of opening anything, the hooks note what the sheet asked for: a string id in opened,
    // a record's id in openedRecords. A test can then check both the target and that it was asked
    // for exactly once.
    ScenarioSyncSheet::Hooks hooks{[this](const QString &id) { opened.append(id); },
                                   [this](const QUuid &id) { openedRecords.append(id); }};
};

// First checks the label against records built by hand, then against identities looked up in a
// real workspace.
TEST_F(SyncSheetsTest, TheLabelNamesTheRecordsStateOrOffersToSync)
{
    // With no base, nothing is known to have been synchronised, so the record counts as pending.
    // Each later record starts from an earlier one and changes one field.
    SiteSyncRecord pending;
    pending.id = QUuid::createUuid();
    SiteSyncRecord synced = pending;
    // A base equal to the local scenario is what makes a record synchronised.
    synced.base = synced.local;
    SiteSyncRecord conflict = synced;
    // The conflict and the deletion are both laid over a synchronised record, so the cases also
    // prove that these two states win over "Synchronisé". An empty design is enough: its presence
    // counts, not its content.
    conflict.remoteConflict = SiteDesign{};
    SiteSyncRecord deleted = synced;
    deleted.remoteMissing = true;
    const struct
    {
        const char *name;
        std::optional<SiteSyncRecord> record;
        DocumentSyncLabel::Look look;
    } cases[] = {
        {"no record", std::nullopt, {u"icloud"_s, u"Synchroniser"_s}},
        {"pending", pending, {u"arrow.triangle.2.circlepath"_s, u"Modifications en attente"_s}},
        {"synced", synced, {u"checkmark.icloud"_s, u"Synchronisé"_s}},
        {"conflict",
         conflict,
         {u"exclamationmark.arrow.triangle.2.circlepath"_s, u"Conflit à examiner"_s}},
        {"deleted on the site", deleted, {u"icloud.slash"_s, u"Supprimé sur le site"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentSyncLabel::of(c.record), c.look);
    }
    SiteSyncWorkspace &workspace = *account().workspace();
    // A scenario added locally has not been uploaded, hence the pending label.
    const SyncDocumentIdentity known = workspace.addLocal(scenarioNamed(u"Plan"_s));
    EXPECT_EQ(DocumentSyncLabel::of(known, workspace).text, u"Modifications en attente"_s);
    // No identity, the right id under another account key, and the right key with a fresh id. Both
    // halves must match a record; otherwise the label falls back to the one for no record.
    for (const std::optional<SyncDocumentIdentity> &unknown :
         {std::optional<SyncDocumentIdentity>(),
          std::optional(SyncDocumentIdentity{known.id, u"another"_s}),
          std::optional(SyncDocumentIdentity{QUuid::createUuid(), known.accountKey})})
        EXPECT_EQ(DocumentSyncLabel::of(unknown, workspace).icon, u"icloud"_s);
}

TEST_F(SyncSheetsTest, ReturnAddsANewScenarioUploadsItAndLinksItsFile)
{
    account();
    EditorState &shown = editorOn(scenarioNamed(u"Séance"_s));
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    EXPECT_TRUE(texts(sheet).contains(u"Ce scénario sera enregistré dans votre compte sur "_s +
                                      ScenarioSyncSheet::serviceName + u"."_s));
    ASSERT_TRUE(sheet.syncButton()->isEnabled());
    // The key goes to the sheet itself, not to the button, so this also covers Return as the
    // sheet's default action.
    QTest::keyClick(&sheet, Qt::Key_Return);
    // The upload runs on the event loop, which qWaitFor keeps turning. Waiting for the identity as
    // well as for the end of the pass makes the identity()->id below valid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy() && identity(); }, 10000));
    EXPECT_EQ(sheet.message(), std::nullopt);
    const std::optional<SiteSyncRecord> record = model->workspace()->record(identity()->id);
    // The remote id shows that the design reached the site and was not merely added to the
    // workspace.
    ASSERT_TRUE(record && record->remoteID);
    EXPECT_EQ(record->status(), SiteSyncStatus::synced);
    EXPECT_TRUE(texts(sheet).contains(u"Synchronisé"_s));
    EXPECT_TRUE(sync->observer());
    // The file carries its identity before anything else can happen to the process.
    EXPECT_EQ(
        ScenarioDocument::fromImported(
            Scenario{*JSONValue::parse(SafeFiles::read(shown.document()->filePath())).object()})
            .syncIdentity,
        identity());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(SyncSheetsTest, TheLastSyncDateIsInTheInterfaceLanguage)
{
    // Regression: the date took the system's month names, "28 Dec 2026" in a French window.
    const QDateTime when(QDate(2026, 12, 28), QTime(10, 30), Qt::LocalTime);
    // Each language is checked for its own month name and for the absence of the other's. The
    // comparison is case-sensitive and keeps accents, so "déc." does not match "Dec".
    const struct
    {
        const char *language;
        QString month;
        QString other;
    } cases[] = {{"fr", u"déc."_s, u"Dec"_s}, {"en", u"Dec"_s, u"déc."_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The scope ends with each turn of the loop, so one case's language does not leak into the
        // next.
        L10n::Scope scope(QString::fromLatin1(c.language));
        const QString text = ScenarioSyncSheet::lastSyncText(when);
        EXPECT_TRUE(text.contains(c.month)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.other)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"2026"_s) && text.contains(u"28"_s) && text.contains(u"10:30"_s))
            << text.toStdString();
    }

    // The sheet of a synchronised scenario shows it.
    L10n::Scope french(u"fr"_s);
    account();
    editorOn(scenarioNamed(u"Séance"_s));
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy() && identity(); }, 10000));
    const std::optional<SiteSyncRecord> record = model->workspace()->record(identity()->id);
    ASSERT_TRUE(record && record->lastSyncedAt);
    // The expected text comes from the same function as above, so this only checks that the sheet
    // shows the record's own date. The format is settled by the table.
    EXPECT_TRUE(texts(sheet).contains(u"Dernière synchronisation : "_s +
                                      ScenarioSyncSheet::lastSyncText(*record->lastSyncedAt)));
}

// Regression: signed out, the editor's button still read "Synchronisé".
TEST_F(SyncSheetsTest, SignedOutTheButtonNoLongerSaysSynchronised)
{
    account();
    editorOn(scenarioNamed(u"Séance"_s));
    EXPECT_EQ(DocumentSyncLabel::of(*sync).text, u"Synchroniser"_s);
    {
        // The block destroys the sheet before the sign-out, leaving the label to follow the
        // account without it.
        ScenarioSyncSheet sheet(*sync, hooks);
        sheet.show();
        QTest::keyClick(&sheet, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy() && identity(); }, 10000));
    }
    EXPECT_EQ(DocumentSyncLabel::of(*sync),
              (DocumentSyncLabel::Look{u"checkmark.icloud"_s, u"Synchronisé"_s}));
    // Notes what the label would say at each signal. A signal sent before the account's state had
    // changed would leave "Synchronisé" as the last entry, and the check on seen.last() would
    // fail.
    QStringList seen;
    QObject::connect(sync.get(), &DocumentSync::changed,
                     [&] { seen.append(DocumentSyncLabel::of(*sync).text); });
    std::optional<QCoro::Task<void>> out = model->disconnect();
    ASSERT_TRUE(out);
    runTask(std::move(*out));
    // Signing out keeps the workspace, so the record can still be looked up below.
    ASSERT_TRUE(model->workspace());
    const DocumentSyncLabel::Look signedOut = DocumentSyncLabel::of(*sync);
    EXPECT_EQ(signedOut.icon, u"internaldrive"_s);
    EXPECT_EQ(signedOut.text, u"Sur cet ordinateur"_s);
    // The button learns of it: the label's signal came after the sign-out.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), signedOut.text);
    // What still matters while signed out stays as it was.
    SiteSyncRecord edited = *model->workspace()->record(identity()->id);
    edited.local = scenarioNamed(u"Séance"_s, u"modifiée"_s);
    EXPECT_EQ(DocumentSyncLabel::of(edited, false).text, u"Modifications en attente"_s);
    EXPECT_EQ(DocumentSyncLabel::of(std::optional<SiteSyncRecord>(), false).text,
              u"Synchroniser"_s);
}

TEST_F(SyncSheetsTest, SignedOutTheSheetSendsToTheAccountInsteadOfSyncing)
{
    // Gives a workspace without network access, the two conditions asserted next. The workspace
    // lets the sheet be built; the lack of network disables its button.
    account(false);
    ASSERT_TRUE(model->workspace());
    ASSERT_FALSE(model->networkAvailable());
    editorOn(scenarioNamed(u"Séance"_s));
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    EXPECT_FALSE(sheet.syncButton()->isEnabled());
    EXPECT_TRUE(texts(sheet).contains(u"Reconnectez votre compte pour synchroniser."_s));
    QPushButton *toAccount = sheet.findChild<QPushButton *>(u"syncAccountButton"_s);
    ASSERT_TRUE(toAccount);
    // The click must both close the sheet and call the first hook, once, with the account's id.
    QTest::mouseClick(toAccount, Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(opened, QStringList{u"site-account"_s});
}

TEST_F(SyncSheetsTest, OpeningStagesWhatWasJustTypedAndARunningSyncDisablesTheButton)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    const SyncDocumentIdentity known = workspace.addLocal(scenarioNamed(u"Plan"_s));
    EditorState &shown = editorOn(scenarioNamed(u"Plan"_s), known);
    // The edit goes through the editor's binding and is still waiting to be staged, as the next
    // assertion confirms. No event loop runs before the sheet is built, so only its constructor
    // can have brought the record up to date.
    shown.binding().replace(scenarioNamed(u"Plan"_s, u"à l’instant"_s));
    ASSERT_TRUE(sync->observer()->stagePending());
    ScenarioSyncSheet sheet(*sync, hooks);
    EXPECT_EQ(workspace.record(known.id)->local, shown.scenario());

    EXPECT_TRUE(sheet.syncButton()->isEnabled());
    // Marks the record as syncing without starting a pass. The button must follow at once, in both
    // directions, since no events are processed between the calls and the checks.
    SiteSyncWorkspaceAccess::setSyncing(workspace, {known.id});
    EXPECT_FALSE(sheet.syncButton()->isEnabled());
    SiteSyncWorkspaceAccess::setSyncing(workspace, {});
    EXPECT_TRUE(sheet.syncButton()->isEnabled());
}

// An edit the observer has not staged yet (it arrived after the sheet opened) is staged against
// what the record last received and uploaded, not refused as another window's work.
TEST_F(SyncSheetsTest, SynchronisingUploadsAnEditThatWasNotStagedYet)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    const SyncDocumentIdentity known = workspace.addLocal(scenarioNamed(u"Plan"_s));
    EditorState &shown = editorOn(scenarioNamed(u"Plan"_s), known);
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    // Made after the sheet was built, so the staging done on opening cannot have caught it. The
    // click has to stage it before uploading.
    shown.binding().replace(scenarioNamed(u"Plan"_s, u"après l’ouverture"_s));
    ASSERT_TRUE(sync->observer()->stagePending());

    QTest::mouseClick(sheet.syncButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy(); }, 10000));
    EXPECT_EQ(sheet.message(), std::nullopt);
    const std::optional<SiteSyncRecord> held = workspace.record(known.id);
    ASSERT_TRUE(held && held->remoteID);
    EXPECT_EQ(held->status(), SiteSyncStatus::synced);
    EXPECT_EQ(held->local, shown.scenario());
    // Looks at what the site itself holds. The scenario started without a note, so finding "après
    // l’ouverture" there proves that the edited version was uploaded and not the one the sheet
    // opened with.
    EXPECT_EQ(site.design(*held->remoteID)
                  .toObject()
                  .value(u"document"_s)
                  .toObject()
                  .value(u"meta"_s)
                  .toObject()
                  .value(u"note"_s),
              JSONValue(u"après l’ouverture"_s));
}

// A pass ended by a cancellation (the account's workspace replaced meanwhile) says nothing and
// gives the sheet back.
TEST_F(SyncSheetsTest, ACancelledPassGivesTheSheetBack)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    const SyncDocumentIdentity known = workspace.addLocal(scenarioNamed(u"Plan"_s));
    editorOn(scenarioNamed(u"Plan"_s), known);
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    // The double receives the save but holds its answer until the gate is released, which keeps
    // the pass in flight long enough to be cancelled.
    site.fault(u"save_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"save"_s}});
    site.requests(true);
    QTest::mouseClick(sheet.syncButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet.busy());
    // Cancelling only once the request has arrived makes sure the pass is stopped midway and not
    // before it began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(u"save_design.php"_s).isEmpty(); }));
    cancel.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.busy(); }));
    // Released after the sheet has stopped being busy, so it was the cancellation and not a late
    // answer that ended the pass.
    site.command(u"release"_s, {{u"gate"_s, u"save"_s}});
    EXPECT_EQ(sheet.message(), std::nullopt);
    ASSERT_TRUE(sheet.syncButton());
    EXPECT_TRUE(sheet.syncButton()->isEnabled());
    EXPECT_TRUE(sheet.syncButton()->isEnabledTo(&sheet));
}

// An automatic pass that failed leaves its reason for the sheet, which says it until a pass
// gets through.
TEST_F(SyncSheetsTest, TheSheetSaysWhyTheLastAttemptFailed)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    const SyncDocumentIdentity known = workspace.addLocal(scenarioNamed(u"Plan"_s));
    editorOn(scenarioNamed(u"Plan"_s), known);
    ScenarioSyncSheet sheet(*sync, hooks);
    // Looked up afresh on each call, so no pointer is kept across changes to the sheet's contents.
    const auto message = [&] { return sheet.findChild<QLabel *>(u"syncMessage"_s); };
    // The label exists from the start but is hidden while there is nothing to say. The sheet is
    // never shown in this test, hence isVisibleTo.
    EXPECT_FALSE(message()->isVisibleTo(&sheet));

    site.fault(u"save_design.php"_s, {{u"kind"_s, u"reply"_s}, {u"status"_s, 503}});
    // An hour is far longer than the test, so no automatic retry can come along and change the
    // failure under the checks.
    workspace.automatic().setRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    runTask(workspace.automatic().synchronizeAutomatically(known.id));
    ASSERT_TRUE(workspace.failures().lastFailure(known.id));
    EXPECT_TRUE(message()->isVisibleTo(&sheet));
    EXPECT_EQ(message()->text(), *workspace.failures().lastFailure(known.id));

    site.command(u"clearFaults"_s);
    // A pass that succeeds clears the message. The sheet is not touched in between, so it must
    // follow the workspace by itself.
    EXPECT_EQ(outcomeOf(workspace.synchronize(known.id)), u"ok"_s);
    EXPECT_FALSE(message()->isVisibleTo(&sheet));
}

// Adds records placed straight into the workspace in a chosen state, without running the passes
// that would lead there.
class ConflictTest : public SyncSheetsTest
{
protected:
    // A record of the account whose last synchronisation kept the site's version aside.
    SiteSyncRecord inConflict()
    {
        account();
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.local = scenarioNamed(u"Séance"_s, u"ici"_s);
        r.remoteID =
            site.createDesign(ana, u"Séance"_s, scenarioNamed(u"Séance"_s, u"site"_s).fields);
        r.revision = 2;
        r.base = scenarioNamed(u"Séance"_s);
        SiteDesign design;
        design.id = *r.remoteID;
        design.revision = 4;
        design.document = scenarioNamed(u"Séance"_s, u"site"_s);
        r.remoteConflict = design;
        put(r);
        return r;
    }

    // Replaces the record of the same id if there is one. Open views react before this returns,
    // which the tests use to change a record under a view.
    void put(const SiteSyncRecord &r)
    {
        SiteSyncWorkspaceAccess::commit(*model->workspace(), {r}, r.id);
    }
};

TEST_F(ConflictTest, TheVersionsAreBuiltOnlyWhileOpenAndShowWhatDiffers)
{
    const SiteSyncRecord r = inConflict();
    SiteConflictContent content(r, *model->workspace(), {});
    // Nothing is built until the toggle is clicked, and closing it takes the versions away again
    // instead of hiding them.
    EXPECT_EQ(content.versions(), nullptr);
    content.versionsToggle()->click();
    ASSERT_TRUE(content.versions());
    const QList<QPlainTextEdit *> columns = content.versions()->findChildren<QPlainTextEdit *>();
    // The local version comes first and the site's second. Both scenarios have the same empty
    // "sessions", so its absence shows that the columns leave out what does not differ.
    ASSERT_EQ(columns.size(), 2);
    EXPECT_TRUE(columns[0]->toPlainText().contains(u"\"ici\""_s));
    EXPECT_TRUE(columns[1]->toPlainText().contains(u"\"site\""_s));
    EXPECT_FALSE(columns[0]->toPlainText().contains(u"sessions"_s));
    // The number is that of the site's design, 4, not the record's own revision, 2.
    EXPECT_TRUE(texts(*content.versions()).contains(u"Version du site · révision 4"_s));
    content.versionsToggle()->click();
    EXPECT_EQ(content.versions(), nullptr);
}

TEST_F(ConflictTest, KeepingBothResolvesOrShowsWhyNot)
{
    const SiteSyncRecord r = inConflict();
    {
        // Escape closes the view without deciding anything: the whole record must compare equal to
        // what it was.
        SiteConflictView escaped(*model->workspace(), r.id);
        escaped.show();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        EXPECT_FALSE(escaped.isVisible());
        EXPECT_EQ(model->workspace()->record(r.id), r);
    }
    SiteConflictView view(*model->workspace(), r.id);
    view.show();
    ASSERT_TRUE(view.content());
    // Resolved elsewhere meanwhile: the content still shown fails and says so in red.
    SiteConflictContent stale(r, *model->workspace(), {});
    SiteSyncRecord resolved = r;
    resolved.remoteConflict.reset();
    put(resolved);
    EXPECT_EQ(view.content(), nullptr);
    stale.keepBoth();
    EXPECT_TRUE(stale.error()->isVisibleTo(&stale));
    EXPECT_FALSE(stale.error()->text().isEmpty());

    // With the conflict back, the view builds new content, so the button has to be looked up again
    // from view.content().
    put(r);
    ASSERT_TRUE(view.content());
    QTest::mouseClick(view.content()->findChild<QPushButton *>(u"conflictKeepBoth"_s),
                      Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Accepted);
    // The original record, now without its conflict, and the copy made for the other version.
    ASSERT_EQ(model->workspace()->records().size(), 2);
    EXPECT_FALSE(model->workspace()->record(r.id)->remoteConflict);
}

TEST_F(ConflictTest, TheSyncSheetKeepsBothPuttingTheSiteVersionInTheWindow)
{
    const SiteSyncRecord r = inConflict();
    // The identity pairs the record's id with the account's key, so the sheet finds the
    // conflicting record for this document.
    EditorState &shown =
        editorOn(r.local, SyncDocumentIdentity{r.id, model->workspace()->account().key});
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    // A conflict has to be settled first, so the sheet offers the choice in place of the sync
    // button.
    EXPECT_EQ(sheet.syncButton(), nullptr);
    QTest::mouseClick(sheet.findChild<QPushButton *>(u"conflictKeepBoth"_s), Qt::LeftButton);
    // The window keeps its record and takes the site's version, while the local one moves to a new
    // record that the sheet asks to open. Neither text is lost.
    EXPECT_EQ(shown.scenario(), scenarioNamed(u"Séance"_s, u"site"_s));
    ASSERT_EQ(openedRecords.size(), 1);
    EXPECT_NE(openedRecords.first(), r.id);
    // The copy holds this window's version.
    EXPECT_EQ(model->workspace()->record(openedRecords.first())->local.meta().value(u"note"_s),
              JSONValue(u"ici"_s));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(ConflictTest, ADesignDeletedOnTheSiteIsKeptAsACopyOpenedBesideTheWindow)
{
    // Starts from the conflict and turns it into a deletion. The conflict has to be removed, or
    // the record would be in both states.
    SiteSyncRecord r = inConflict();
    r.remoteConflict.reset();
    r.remoteMissing = true;
    put(r);
    // Hides the fixture's method of the same name, hence this->identity() further down.
    const SyncDocumentIdentity identity{r.id, model->workspace()->account().key};
    editorOn(r.local, identity);
    ScenarioSyncSheet sheet(*sync, hooks);
    sheet.show();
    EXPECT_EQ(sheet.syncButton(), nullptr);
    QTest::mouseClick(sheet.findChild<QPushButton *>(u"keepCopyButton"_s), Qt::LeftButton);
    ASSERT_EQ(openedRecords.size(), 1);
    const std::optional<SiteSyncRecord> copy = model->workspace()->record(openedRecords.first());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, r.id);
    // Unlike in a conflict, there is no site version to put in the window: the copy takes the same
    // local scenario and the document stays linked to the original record.
    EXPECT_EQ(copy->local, r.local);
    EXPECT_EQ(this->identity(), identity);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// Grabbed in both appearances for a look at the layout; the files go where LUMETRA_GRABS says.
TEST_F(ConflictTest, TheSheetsDrawInBothAppearances)
{
    const SiteSyncRecord r = inConflict();
    editorOn(r.local, SyncDocumentIdentity{r.id, model->workspace()->account().key});
    // When the variable is empty nothing is saved, but the drawing and its checks still run.
    const QString grabs = qEnvironmentVariable("LUMETRA_GRABS");
    for (const bool dark : {false, true}) {
        // Applied before the widgets are made, so they are drawn with this appearance from the
        // start.
        StudioStyle::applyPalette(*qApp, dark);
        ScenarioSyncSheet sheet(*sync, hooks);
        sheet.show();
        // Opens the versions so that the picture includes them.
        sheet.findChild<QToolButton *>(u"conflictVersionsToggle"_s)->click();
        const QImage image = sheet.grab().toImage();
        EXPECT_FALSE(image.isNull());
        // Every state of the toolbar's label, side by side.
        QToolBar bar;
        bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Gives the six labels room. A toolbar that is too narrow moves the actions that do not
        // fit into an extension menu, and they would be missing from the picture.
        bar.setMinimumWidth(1000);
        // Taking the conflict away leaves a pending record, since the note "ici" is not in the
        // base.
        SiteSyncRecord pending = r;
        pending.remoteConflict.reset();
        SiteSyncRecord synced = pending;
        synced.base = synced.local;
        SiteSyncRecord deleted = synced;
        deleted.remoteMissing = true;
        for (const std::optional<SiteSyncRecord> &state :
             {std::optional<SiteSyncRecord>(), std::optional(pending), std::optional(synced),
              std::optional(r), std::optional(deleted)})
            DocumentSyncLabel::apply(*bar.addAction(QString()), DocumentSyncLabel::of(state));
        DocumentSyncLabel::apply(*bar.addAction(QString()), DocumentSyncLabel::account());
        bar.show();
        const QImage labels = bar.grab().toImage();
        EXPECT_FALSE(labels.isNull());
        // The same sheet once the design is deleted on the site.
        put(deleted);
        const QImage gone = sheet.grab().toImage();
        EXPECT_TRUE(sheet.findChild<QPushButton *>(u"keepCopyButton"_s));
        // Puts the conflict back for the second turn, whose new sheet must again have the versions
        // toggle to click.
        put(r);
        if (!grabs.isEmpty()) {
            const QString appearance = dark ? u"dark"_s : u"light"_s;
            image.save(grabs + u"/sync-sheet-"_s + appearance + u".png"_s);
            labels.save(grabs + u"/sync-labels-"_s + appearance + u".png"_s);
            gone.save(grabs + u"/sync-sheet-deleted-"_s + appearance + u".png"_s);
        }
    }
    // The palette belongs to the whole application, so the light one is restored for the tests
    // that run afterwards.
    StudioStyle::applyPalette(*qApp, false);
}

} // namespace
