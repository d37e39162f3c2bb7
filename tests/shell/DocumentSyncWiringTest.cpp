// An editor window of the signed-in account: its toolbar shows the document's sync state and
// acts on it, and a change another window makes to the record reaches this one as one undo
// step while the caret stays where the teacher is typing.
#include "editor/DocumentController.h"
#include "editor/MarkedScenarioFile.h"
#include "model/ScenarioDocument.h"
#include "platform/SafeFiles.h"
#include "shell/BoardHeader.h"
#include "shell/EditorWindow.h"
#include "site/account/SiteSyncError.h"
#include "site/library/DocumentSync.h"
#include "site/library/DocumentSyncObserver.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "support/TestAIServices.h"
#include "support/TestServices.h"
#include "support/editor/EditorDocuments.h"
#include "support/site/library/AccountOnDouble.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Puts an editor window over a scenario file in the account's folder, with hooks that lead it to
// the base fixture's account model. The tests act on the record or on the window and read the
// result from the other side.
class DocumentSyncWiringTest : public AccountOnDouble
{
protected:
    ~DocumentSyncWiringTest() override
    {
        // The window works with the controller, the services and the hooks of this fixture, so it
        // has to be closed and deleted before those members go. Its deferred deletion is sent
        // explicitly, because processEvents() does not carry it out.
        if (window)
            window->closeForController();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The identity travels inside the file: the window learns it by opening the document, and
    // `std::nullopt` gives a scenario tied to no account. The reference returned is good only
    // until that window is closed.
    EditorWindow &open(const Scenario &scenario, const std::optional<SyncDocumentIdentity> &id)
    {
        const QString path = ScenarioFolder::availableURL(scenario.name(), folder());
        SafeFiles::writeNew(path, ScenarioDocument::data(scenario, id, false));
        EditorWindow::Hooks hooks;
        hooks.ai = &ai.ai;
        // The hook is a function, so the window gets the model as it stands when it asks. The
        // tests therefore call account() before they open a window.
        hooks.siteAccount = [this] { return model.get(); };
        window = new EditorWindow(controller.open(path), applicationContext(controller),
                                  services.services, hooks);
        window->show();
        // The sync object is not there as soon as the window shows, and the tests use it without a
        // null check. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(waitUntil([&] { return window->documentSync() != nullptr; }));
        return *window;
    }

    QString label() const { return window->action(EditorCommand::Account)->text(); }

    test::TestAIServices ai;
    test::TestServices services;
    DocumentController controller;
    QPointer<EditorWindow> window;
    const Scenario plan = named(u"Séance"_s, 1);
};

TEST_F(DocumentSyncWiringTest, AnotherWindowsChangeArrivesAsOneUndoStepKeepingTheCaret)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    // The record exists before the file is written, so the identity in the file matches one in the
    // workspace and the window gets an observer for it.
    const SyncDocumentIdentity identity = workspace.addLocal(plan);
    EditorWindow &shown = open(plan, identity);
    ASSERT_TRUE(shown.documentSync()->observer());
    EXPECT_EQ(label(), u"Modifications en attente"_s);

    QLineEdit *title = shown.findChild<BoardHeader *>()->titleField();
    shown.activateWindow();
    title->setFocus();
    // Inside the six letters of "Séance", after "Séa". Setting the text anew would put the caret
    // at the end, 6, so position 3 can show that the field was left as it was.
    title->setCursorPosition(3);
    const int steps = shown.state().binding().undoStack()->count();
    Scenario changed = plan;
    JSONObject meta = changed.meta();
    meta.insert(u"note"_s, u"d’une autre fenêtre"_s);
    changed.fields.insert(u"meta"_s, meta);
    // Stands in for the other window, with `plan` as the state its change started from. The change
    // only adds a note beside the title. The checks follow without a wait, so it has to reach this
    // window before stage() returns.
    workspace.stage(identity, changed, plan, false);

    EXPECT_EQ(shown.state().scenario().meta().value(u"note"_s),
              JSONValue(u"d’une autre fenêtre"_s));
    EXPECT_EQ(shown.state().binding().undoStack()->count(), steps + 1);
    EXPECT_EQ(title->text(), u"Séance"_s);
    EXPECT_EQ(title->cursorPosition(), 3);
    EXPECT_EQ(QApplication::focusWidget(), title);
}

TEST_F(DocumentSyncWiringTest, TheAccountButtonOpensTheSheetOrSaysTheDocumentIsAnotherAccounts)
{
    account();
    // The account key "other" is not the connected account's, so no observer is attached and the
    // button reads as it does for a document that is not synchronised.
    EditorWindow &shown = open(plan, SyncDocumentIdentity{QUuid::createUuid(), u"other"_s});
    EXPECT_EQ(label(), u"Synchroniser"_s);
    EXPECT_EQ(shown.documentSync()->observer(), nullptr);
    shown.action(EditorCommand::Account)->trigger();
    // Compared with the error's own message, so a new wording does not break the test. The refusal
    // must come without the sheet opening.
    EXPECT_EQ(shown.state().message(), SiteSyncError(SiteSyncError::Kind::wrongAccount).message());
    EXPECT_EQ(shown.state().navigation().sheet(), EditorState::Sheet::None);
    shown.state().setMessage(std::nullopt);

    // open() overwrites `window`, and the destructor closes only the window held there, so the
    // first one is closed here. From here on `shown` must not be used.
    shown.closeForController();
    open(named(u"Nouvelle"_s, 1), std::nullopt);
    window->action(EditorCommand::Account)->trigger();
    EXPECT_EQ(window->state().navigation().sheet(), EditorState::Sheet::Sync);
    window->state().navigation().dismissSheet(EditorState::Sheet::Sync);
}

TEST_F(DocumentSyncWiringTest, AMarkedNewScenarioJoinsTheConnectedAccountWithItsOrganization)
{
    SiteSyncWorkspace &workspace = *account().workspace();
    const QString path = MarkedScenarioFile::write(plan, false, folder());
    ItemOrganization favourite;
    favourite.isFavorite = true;
    // The favourite is stored under the file's key before the window opens. It is read back below
    // under the sync key, so it passes only if joining the account carried it over.
    services.organization.setOrganization(favourite, OrganizationStore::fileKey(path, folder()),
                                          {});
    EditorWindow::Hooks hooks;
    hooks.ai = &ai.ai;
    hooks.siteAccount = [this] { return model.get(); };
    // open() would write a file of its own, and this test needs the marked one.
    window = new EditorWindow(controller.open(path), applicationContext(controller),
                              services.services, hooks);
    window->show();
    // The sync object can exist before the document has joined, so the wait is for its observer,
    // which needs an identity.
    ASSERT_TRUE(
        waitUntil([&] { return window->documentSync() && window->documentSync()->observer(); }));
    const std::optional<SyncDocumentIdentity> identity =
        window->document()->document().syncIdentity;
    ASSERT_TRUE(identity);
    ASSERT_EQ(workspace.records().size(), 1);
    EXPECT_EQ(workspace.records().first().id, identity->id);
    // The mark is spent once the document has its identity; together with the single record this
    // shows that it joined once.
    EXPECT_FALSE(window->document()->document().pendingUpload);
    EXPECT_TRUE(
        services.organization
            .organization(OrganizationStore::syncKey(identity->accountKey, identity->id), {})
            .isFavorite);
}

} // namespace

// Signed out, the account's folder is still there but nothing may be sent: the new scenario
// waits, marked, for the teacher to connect.
TEST_F(DocumentSyncWiringTest, AMarkedNewScenarioWaitsWhileTheAccountIsSignedOut)
{
    SiteAccountModel &signedOut = account(false);
    // These two conditions set this case apart from the one before: a workspace is there to take
    // the record, but the network may not be used.
    ASSERT_NE(signedOut.workspace(), nullptr);
    ASSERT_FALSE(signedOut.networkAvailable());
    const QString path = MarkedScenarioFile::write(plan, false, folder());
    EditorWindow::Hooks hooks;
    hooks.ai = &ai.ai;
    hooks.siteAccount = [this] { return model.get(); };
    window = new EditorWindow(controller.open(path), applicationContext(controller),
                              services.services, hooks);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return window->documentSync() != nullptr; }));
    // Nothing is expected to happen, so there is no condition to wait for. Running the queued
    // events gives a wrongly started join the chance to show before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(signedOut.workspace()->records().isEmpty());
    EXPECT_FALSE(window->document()->document().syncIdentity);
    // The mark has to survive, since it is what tells a later connection that this scenario still
    // waits to join.
    EXPECT_TRUE(window->document()->document().pendingUpload);
}
