// The window's collaboration: two teachers' windows against the web service's double see where
// the other works, on the board's cards and beside the fields; a viewer's window is read-only
// with its banner; the demo shows two sample co-editors.
#include "board/views/ScenarioBoard.h"
#include "model/ScenarioMerge.h"
#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorSheet.h"
#include "richtext/views/MarkdownTextView.h"
#include "shell/ReadOnlyBanner.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "site/sync/views/ScenarioShareSheet.h"
#include "style/StudioStyle.h"
#include "support/shell/EditorWindowFixture.h"
#include "support/shell/WindowPresence.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

class CollaborationWindowTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        site.reset();
        ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
        bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    }

    // A window on a document linked to the account's record.
    EditorWindow *openLinked(LiveAccount &account, const SyncDocumentIdentity &identity,
                             const Scenario &scenario = workshop())
    {
        ScenarioDocument document(scenario, true, false);
        document.syncIdentity = identity;
        EditorWindow *window = openWindow(document, {}, accountHooks(account));
        quickPresence(*window);
        window->show();
        return window;
    }

    static QList<PresenceOutline *> marked(EditorWindow *window) { return markedOutlines(window); }

    SiteDouble &site = SiteDouble::shared();
    std::unique_ptr<QNetworkAccessManager> access{makeNetworkAccess(nullptr)};
    CancelToken cancel;
    NetworkSession network{access.get(), &cancel, 1.0};
    qint64 ana = 0;
    qint64 bea = 0;
};

// Both windows live in this one test process, each with its own account and client.
TEST_F(CollaborationWindowTest, TwoTeachersWindowsShowWhereTheOtherWorks)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"editor"_s}});
    LiveAccount anaAccount(site, network, ana, u"ana"_s);
    LiveAccount beaAccount(site, network, bea, u"bea"_s);
    EditorWindow *anaWindow = openLinked(anaAccount, anaAccount.hold(workshop(), design));
    EditorWindow *beaWindow = openLinked(beaAccount, beaAccount.hold(workshop(), design));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return anaWindow->collaboration()->running() && beaWindow->collaboration()->running();
    }));
    EXPECT_TRUE(anaWindow->collaborationAction()->isVisible());
    EXPECT_FALSE(beaWindow->state().readOnly());

    // Opening the expanded editor of a field is what the other window hears of.
    ExpandableText *instructions = textField(anaWindow, u"activity:a1:instructions"_s);
    ASSERT_TRUE(instructions);
    anaWindow->collaboration()->setEditingField(instructions->focus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked(beaWindow).size() == 1; }));
    EXPECT_EQ(marked(beaWindow).first()->accessibleName(), u"En cours de modification par ana"_s);
    FieldPresence *line = fieldPresence(beaWindow, u"activity:a1:instructions"_s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), u"ana écrit…"_s);
    EXPECT_EQ(beaWindow->collaborationButton()->shownAvatars(), 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return anaWindow->collaborationButton()->shownAvatars() == 1; }));
    EXPECT_TRUE(marked(anaWindow).isEmpty());

    // Closing ana's window tells the site at once.
    anaWindow->closeForController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked(beaWindow).isEmpty(); }));
    EXPECT_FALSE(line->isVisible());
}

// What a co-editor changed meanwhile comes into the open editor merged with the teacher's own
// typing, and the caret stays on the same words.
TEST_F(CollaborationWindowTest, AConcurrentEditKeepsTheCaretOnTheSameWords)
{
    Scenario base = workshop();
    QList<Moment> moments = base.moments();
    QList<Activity> activities = moments[0].activities();
    activities[0].fields.insert(u"instructions"_s, u"Lire le texte."_s);
    moments[0].setActivities(activities);
    base.setMoments(moments);
    EditorWindow *window = openWindow(base, false, {}, {});
    window->show();
    QApplication::processEvents();
    ExpandableText *field = textField(window, u"activity:a1:instructions"_s);
    ASSERT_TRUE(field);
    field->setExpanded(true);
    auto *sheet = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    MarkdownTextView *view = sheet->textView();
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    QTest::keyClicks(view, u" Resume."_s);
    sheet->flush();
    const Scenario local = window->state().scenario();
    ASSERT_EQ(local.moments()[0].activities()[0].fields.value(u"instructions"_s).toString(),
              u"Lire le texte. Resume."_s);
    EXPECT_EQ(view->selection(), (TextRange{22, 0}));

    Scenario remote = base;
    activities[0].fields.insert(u"instructions"_s, u"Puis lire le texte."_s);
    moments[0].setActivities(activities);
    remote.setMoments(moments);
    window->state().binding().applyOutside(ScenarioMerge::merge(base, local, remote, true));
    QApplication::processEvents();
    EXPECT_EQ(view->toPlainText(), u"Puis lire le texte. Resume."_s);
    EXPECT_EQ(view->selection(), (TextRange{27, 0}));
    sheet->close();
}

// A teacher types slowly in a field's expanded editor while a co-editor's change of the same
// field arrives through the presence loop: every key stays where it was typed, and the
// co-editor's text waits in the conflict instead of replacing the typing.
TEST_F(CollaborationWindowTest, KeysTypedWhileTheSiteChangesTheSameFieldAreAllKept)
{
    const auto withObjectives = [](const QString &text) {
        Scenario scenario = workshop();
        QList<Moment> moments = scenario.moments();
        moments[0].fields.insert(u"objectives"_s, text);
        scenario.setMoments(moments);
        return scenario;
    };
    const Scenario start = withObjectives(u"Lire le texte."_s);
    const qint64 design = site.createDesign(ana, u"Atelier"_s, start.fields);
    LiveAccount anaAccount(site, network, ana, u"ana"_s);
    const SyncDocumentIdentity identity = anaAccount.hold(start, design);
    EditorWindow *window = openLinked(anaAccount, identity, start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->collaboration()->running(); }));
    ExpandableText *field = textField(window, u"moment:m1:objectives"_s);
    ASSERT_TRUE(field);
    field->setExpanded(true);
    auto *sheet = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    MarkdownTextView *view = sheet->textView();
    view->setFocus();
    // The teacher writes the objectives anew, and so does a co-editor: the two cannot be merged.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view, u"Les eleves"_s);
    const QString siteText = u"Texte du SITE arrive pendant la frappe"_s;
    const Scenario changed = withObjectives(siteText);
    // The download that the presence loop starts waits until the next keys are in the editor.
    site.fault(u"get_design.php"_s, {{u"kind"_s, u"holdReply"_s}, {u"gate"_s, u"site"_s}});
    site.requests(true);
    site.command(u"edit"_s, {{u"design"_s, design}, {u"document"_s, changed.fields}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const JSONObject &request : site.requests())
                if (request.value(u"path"_s).toString().endsWith(u"/get_design.php"_s))
                    return true;
            return false;
        },
        8000));
    QTest::keyClicks(view, u" formulent une hypothese"_s);
    site.command(u"release"_s, {{u"gate"_s, u"site"_s}});
    SiteSyncWorkspace &workspace = anaAccount.workspace();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<SiteSyncRecord> held = workspace.record(identity.id);
            return held && !workspace.syncing().contains(identity.id) &&
                   (held->remoteConflict || held->revision >= 2);
        },
        8000));
    QTest::keyClicks(view, u" puis cherchent"_s);
    sheet->flush();

    const QString typed = u"Les eleves formulent une hypothese puis cherchent"_s;
    const auto objectives = [](const Scenario &scenario) {
        return scenario.moments()[0].fields.value(u"objectives"_s).toString();
    };
    EXPECT_EQ(view->toPlainText(), typed);
    EXPECT_EQ(objectives(window->state().scenario()), typed);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return objectives(workspace.record(identity.id)->local) == typed; }, 8000));
    // Both sides wrote the field: the site's text is kept for the conflict sheet.
    const std::optional<SiteSyncRecord> held = workspace.record(identity.id);
    ASSERT_TRUE(held->remoteConflict);
    EXPECT_EQ(objectives(held->remoteConflict->document), siteText);
    EXPECT_EQ(held->status(), SiteSyncStatus::conflict);
    sheet->close();
}

TEST_F(CollaborationWindowTest, TheButtonOpensTheShareSheetOfTheDocument)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
    LiveAccount anaAccount(site, network, ana, u"ana"_s);
    EditorWindow *window = openLinked(anaAccount, anaAccount.hold(workshop(), design));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->collaborationAction()->isVisible(); }));
    std::optional<qint64> shown;
    // The sheet runs its own event loop: a timer looks in on it from there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *sheet = window->findChild<ScenarioShareSheet *>();
        if (!sheet || !sheet->sharing())
            return;
        shown = sheet->remoteID();
        poll.stop();
        sheet->reject();
    });
    poll.start(20);
    window->collaborationButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }));
    EXPECT_EQ(shown, design);
}

TEST_F(CollaborationWindowTest, AViewersWindowIsReadOnlyWithTheBanner)
{
    const qint64 design = site.createDesign(ana, u"Atelier"_s, workshop().fields,
                                            {{QString::number(bea), u"viewer"_s}});
    LiveAccount beaAccount(site, network, bea, u"bea"_s);
    EditorWindow *window = openLinked(beaAccount, beaAccount.hold(workshop(), design, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().readOnly(); }));
    EXPECT_TRUE(window->readOnlyBanner()->isVisible());
    EXPECT_EQ(window->state().readOnlyReason(), ReadOnlyReason::Shared);
    EXPECT_TRUE(window->state().binding().readOnly());
}

TEST_F(CollaborationWindowTest, TheDemoShowsTwoSampleCoEditors)
{
    EditorWindow *window = openWindow(workshop(), false, {u"--collaboration-demo"_s}, {});
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return marked(window).size() == 2; }));
    EXPECT_TRUE(window->collaborationAction()->isVisible());
    EXPECT_EQ(window->collaborationButton()->shownAvatars(), 2);
    EXPECT_EQ(fieldPresence(window, u"activity:a1:instructions"_s)->text(), u"Ruver écrit…"_s);
    EXPECT_EQ(fieldPresence(window, u"moment:m2:objectives"_s)->text(), u"Rore écrit…"_s);
    // The expanded editor of that field says who else edits it, and this window now edits it.
    textField(window, u"activity:a1:instructions"_s)->setExpanded(true);
    auto *sheet = window->findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    auto *banner = sheet->findChild<CollaborationFieldBanner *>();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->text().startsWith(u"Ruver modifie aussi ce texte."_s));
    EXPECT_EQ(window->collaboration()->editingField(), u"activity:a1:instructions"_s);
    sheet->close();
    QApplication::processEvents();
    EXPECT_EQ(window->collaboration()->editingField(), std::nullopt);

    // Without the demo or a synced document the button stays away.
    EditorWindow *plain = openWindow(workshop(), false, {}, {});
    plain->show();
    QApplication::processEvents();
    EXPECT_FALSE(plain->collaborationAction()->isVisible());
    EXPECT_TRUE(marked(plain).isEmpty());
}

TEST_F(CollaborationWindowTest, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*app, dark);
        EditorWindow *window = openWindow(workshop(), false, {u"--collaboration-demo"_s}, {});
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return marked(window).size() == 2; }));
        QTest::qWait(100);
        window->grab().save(QString::fromLocal8Bit(folder) + u"/board-presence-"_s +
                            (dark ? u"dark"_s : u"light"_s) + u".png"_s);
        window->closeForController();
    }
    StudioStyle::applyPalette(*app, false);
}

} // namespace
