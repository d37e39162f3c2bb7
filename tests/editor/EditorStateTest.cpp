/*
 * Drives a whole EditorState against a real DocumentController and a temporary folder, covering
 * navigation, undoable edits, read-only mode, imports, and the renaming and adoption of files. The
 * fixture's context supplies the callbacks a window would have and records file moves and folder
 * questions. Edits reach the scenario through the state or its binding, while some effects, such
 * as layout writes, renames and adoption, come on later turns of the event loop. That is why tests
 * call spin to let time pass, or waitUntil to wait for a condition, before they look at the
 * result.
 */
#include "editor/EditorState.h"

#include "editor/DocumentController.h"
#include "model/L10n.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

class EditorStateTest : public ::testing::Test
{
protected:
    EditorStateTest() { QDir().mkpath(saveFolder()); }

    QString saveFolder() const { return m_dir.filePath(u"Scénarios"_s); }

    // The callbacks capture the fixture, so a state built from this context must not outlive it.
    // The default argument list holds just the program name, which means no launch options.
    EditorContext context(const QStringList &arguments = {u"lumetra"_s})
    {
        EditorContext c;
        c.controller = &controller;
        c.launch = LaunchOptions::parse(arguments);
        // Short enough to keep rename tests quick; a test that expects no rename has to wait well
        // past it.
        c.renameDelayMs = 40;
        c.fileMoved = [this](const QString &from, const QString &to) {
            // Keeps bare file names, so expectations don't depend on where the temporary folder
            // lies.
            m_moves.append(QFileInfo(from).fileName() + u" -> "_s + QFileInfo(to).fileName());
        };
        c.merge = keyMerge;
        c.sameContent = [](const Scenario &a, const Scenario &b) {
            return test::sameContent(a, b);
        };
        c.chooseFolder = [this]() -> std::optional<QString> {
            // Counted before the answer is chosen, so a refused question counts too.
            ++m_folderQuestions;
            if (!m_folderChosen)
                return std::nullopt;
            return saveFolder();
        };
        return c;
    }

    // Passing entered as false gives a window whose editor has not started yet, where adding a
    // moment does nothing.
    OpenDocument *untitled(const Scenario &scenario, bool entered = true, bool ai = false)
    {
        return controller.openUntitled(ScenarioDocument(scenario, entered, ai));
    }

    // The file is written first because the controller opens it from disk. An empty folder
    // argument means the save folder.
    OpenDocument *fromFile(const QString &name, const Scenario &scenario,
                           const QString &folder = {})
    {
        const QString path = QDir(folder.isEmpty() ? saveFolder() : folder).filePath(name);
        writeFile(path, JSONValue(scenario.fields).toJson());
        return controller.open(path);
    }

    // Declared first so that it is destroyed last: the folder is still there while the controller
    // and its documents go away.
    QTemporaryDir m_dir;
    DocumentController controller;
    bool m_folderChosen = true;
    int m_folderQuestions = 0;
    QStringList m_moves;
};

TEST_F(EditorStateTest, FirstPaneFollowsLaunchArgumentsThenTheDocument)
{
    struct Case
    {
        QStringList arguments;
        bool startWithAI;
        QString name;
        int moments;
        StudioPane pane;
    };
    // Without options, a name or at least one moment leads to Board, and having neither leads to
    // Settings. The document's AI flag leads to Assistant, but an explicit chronology pane wins
    // over it. Asking for the assistant pane on an unnamed, empty document without that flag still
    // ends on Settings.
    const Case cases[] = {
        {{u"lumetra"_s}, false, u"Plan"_s, 0, StudioPane::Board},
        {{u"lumetra"_s}, false, QString(), 0, StudioPane::Settings},
        {{u"lumetra"_s}, false, QString(), 2, StudioPane::Board},
        {{u"lumetra"_s}, true, u"Plan"_s, 2, StudioPane::Assistant},
        {{u"lumetra"_s, u"--pane=chronology"_s}, true, u"Plan"_s, 0, StudioPane::Chronology},
        {{u"lumetra"_s, u"--pane=assistant"_s}, false, QString(), 0, StudioPane::Settings},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + ' ' + c.name.toStdString());
        EditorState state(untitled(named(c.name, c.moments), true, c.startWithAI),
                          context(c.arguments));
        EXPECT_EQ(state.navigation().pane(), c.pane);
    }
}

TEST_F(EditorStateTest, LaunchFlagsOpenTheInspectorAndSheets)
{
    EditorState state(untitled(named(u"Plan"_s)),
                      context({u"lumetra"_s, u"--assistant"_s, u"--export"_s, u"--models"_s}));
    EXPECT_TRUE(state.navigation().showAssistant());
    EXPECT_EQ(state.navigation().sheet(), EditorNavigation::Sheet::Models);
    // Both sheets were requested at launch but one shows at a time: Export waits until Models is
    // dismissed.
    state.navigation().dismissSheet(EditorNavigation::Sheet::Models);
    EXPECT_EQ(state.navigation().sheet(), EditorNavigation::Sheet::Export);
}

TEST_F(EditorStateTest, StoredLayoutAndDetails)
{
    struct Case
    {
        JSONValue layout; // null: absent
        QString expected;
    };
    // A missing layout falls back to columns, and a string comes back as it is, even an unknown
    // one. A value of another type gives an empty string, not the default.
    const Case cases[] = {{JSONValue(), u"columns"_s},
                          {JSONValue(u"grid"_s), u"grid"_s},
                          {JSONValue(u"whatever"_s), u"whatever"_s},
                          {JSONValue(3), QString()},
                          {JSONValue(JSONObject()), QString()}};
    for (const Case &c : cases) {
        Scenario s = named(u"x"_s);
        JSONObject meta = s.meta();
        // Leaves the key out for the absent case instead of storing a JSON null.
        if (!c.layout.isNull())
            meta.insert(u"boardLayout"_s, c.layout);
        s.fields.insert(u"meta"_s, meta);
        EXPECT_EQ(EditorState::storedLayout(s), c.expected);
    }
    Scenario noMeta;
    EXPECT_EQ(EditorState::storedLayout(noMeta), u"columns"_s);

    Scenario s = named(u"x"_s);
    EditorState state(untitled(s), context());
    // A string "true" is not a boolean, so it doesn't hide the details. The field stores the
    // inverse of visibility: hiding them below writes a real true over the string.
    s.fields.insert(u"intentionsCollapsed"_s, u"true"_s);
    state.binding().replace(s);
    EXPECT_TRUE(state.detailsVisible());
    state.setDetailsVisible(false);
    EXPECT_EQ(state.scenario().fields.value(u"intentionsCollapsed"_s), JSONValue(true));
    EXPECT_FALSE(state.detailsVisible());
}

TEST_F(EditorStateTest, ChoosingLayoutsWritesOnlyTheLastOne)
{
    EditorState state(untitled(named(u"Plan"_s)), context());
    // Columns is already the layout in effect, so choosing it must not leave an undo step.
    state.chooseLayout(u"columns"_s);
    spin(10);
    EXPECT_EQ(state.binding().undoStack()->count(), 0);

    // Both choices fall in the same turn. Navigation shows grid at once, while the document is
    // written later and only with the last choice, so a single undo goes from grid straight back
    // to columns.
    state.chooseLayout(u"list"_s);
    state.chooseLayout(u"grid"_s);
    EXPECT_EQ(state.navigation().boardLayout(), u"grid"_s);
    spin(10);
    EXPECT_EQ(state.layout(), u"grid"_s);
    EXPECT_EQ(state.binding().undoStack()->count(), 1);
    state.binding().undoStack()->undo();
    EXPECT_EQ(state.layout(), u"columns"_s);
    // The board follows the layout the document holds again.
    EXPECT_EQ(state.navigation().boardLayout(), u"columns"_s);
}

TEST_F(EditorStateTest, ReadOnlyLetsOnlyViewStateThrough)
{
    EditorState state(untitled(named(u"Plan"_s, 1)), context());
    // Set before the switch to read-only, so that there is an assistant pane and inspector for it
    // to close.
    state.navigation().setPane(StudioPane::Assistant);
    state.navigation().setShowAssistant(true);
    state.setReadOnly(true);
    EXPECT_EQ(state.navigation().pane(), StudioPane::Board);
    EXPECT_FALSE(state.navigation().showAssistant());

    const Scenario before = state.scenario();
    // In read-only mode this replacement and the added moment are dropped, leaving the scenario
    // equal to the earlier copy.
    state.binding().replace(named(u"Autre"_s, 1));
    state.addMoment();
    EXPECT_EQ(state.scenario(), before);

    // Showing or hiding details counts as view state, so it passes in read-only mode and can even
    // be undone there.
    state.setDetailsVisible(false);
    EXPECT_FALSE(state.detailsVisible());
    spin(10);
    state.binding().undoStack()->undo();
    EXPECT_TRUE(state.detailsVisible());

    // Unlike an edit through the binding, a refused replacement tells the user why.
    state.replaceOrConfirm(named(u"Importé"_s));
    ASSERT_TRUE(state.message());
    EXPECT_TRUE(state.message()->startsWith(u"Ce scénario vous est partagé en consultation"_s));
    EXPECT_EQ(state.scenario(), before);
}

TEST_F(EditorStateTest, AddMomentAppendsANumberedMomentAndRevealsIt)
{
    EditorState state(untitled(named(u"Plan"_s, 3)), context());
    state.navigation().setPane(StudioPane::Analysis);
    state.addMoment();
    const QList<Moment> moments = state.scenario().moments();
    ASSERT_EQ(moments.size(), 4);
    // The number is the new count of moments: three exist, so the added one is titled with 4.
    EXPECT_EQ(moments.last().fields.value(u"title"_s), JSONValue(L10n::fmt(u"Moment %lld"_s, 4)));
    EXPECT_EQ(state.navigation().pane(), StudioPane::Board);
    // The pane switches at once but the focus request comes on a later turn, so it must still be
    // empty here.
    EXPECT_FALSE(state.navigation().focusMoment());
    ASSERT_TRUE(waitUntil([&] { return state.navigation().focusMoment().has_value(); }));
    EXPECT_EQ(*state.navigation().focusMoment(), moments.last().id());
    // The request lasts half a second.
    ASSERT_TRUE(waitUntil([&] { return !state.navigation().focusMoment().has_value(); }));

    // Revealing a moment directly sets the request immediately, without the delay seen after
    // adding one.
    state.navigation().reveal(moments.first().id());
    EXPECT_EQ(state.navigation().focusMoment(), moments.first().id());
}

TEST_F(EditorStateTest, AddMomentWaitsForTheEditor)
{
    EditorState state(untitled(named(u"Plan"_s), false), context());
    state.addMoment();
    EXPECT_TRUE(state.scenario().moments().isEmpty());
}

TEST_F(EditorStateTest, DeletingAMomentIsOneUndoableStep)
{
    EditorState state(untitled(named(u"Plan"_s, 2)), context());
    const Scenario before = state.scenario();
    const QString id = before.moments().first().id();
    state.askDeleteMoment(id);
    // An empty id withdraws the question. Asking alone never deletes anything; only the
    // confirmation does.
    state.askDeleteMoment(std::nullopt); // cancelled
    EXPECT_EQ(state.scenario(), before);
    state.askDeleteMoment(id);
    state.confirmDeleteMoment();
    EXPECT_FALSE(state.deleteMoment());
    ASSERT_EQ(state.scenario().moments().size(), 1);
    EXPECT_NE(state.scenario().moments().first().id(), id);
    // Lets the turn end, so the deletion is a closed step before it is undone.
    spin(5);
    state.binding().undoStack()->undo();
    EXPECT_EQ(state.scenario(), before);
}

TEST_F(EditorStateTest, ReplacingAskFirstWhenWorkWouldBeLost)
{
    const Scenario incoming = named(u"Importé"_s, 2);
    {
        // A blank scenario has nothing to lose, so the incoming one replaces it without a question
        // and the view moves to Board.
        EditorState state(untitled(Scenario::blank()), context());
        state.navigation().setPane(StudioPane::Settings);
        state.replaceOrConfirm(incoming);
        EXPECT_FALSE(state.pendingReplacement());
        EXPECT_EQ(state.scenario(), incoming);
        EXPECT_EQ(state.navigation().pane(), StudioPane::Board);
    }
    {
        // A name of its own is already enough to ask, even with no moments. Cancelling keeps the
        // current scenario.
        EditorState state(untitled(named(u"Renommé"_s)), context());
        state.replaceOrConfirm(incoming);
        EXPECT_TRUE(state.pendingReplacement());
        state.cancelReplacement();
        EXPECT_EQ(state.scenario().name(), u"Renommé"_s);
    }
    {
        EditorState state(untitled(named(u"Plan"_s, 1)), context());
        const Scenario before = state.scenario();
        state.replaceOrConfirm(incoming);
        ASSERT_TRUE(state.pendingReplacement());
        state.confirmReplacement();
        EXPECT_FALSE(state.pendingReplacement());
        EXPECT_EQ(state.scenario(), incoming);
        // The confirmed replacement is an ordinary undo step, so the former scenario can be
        // brought back whole.
        spin(5);
        state.binding().undoStack()->undo();
        EXPECT_EQ(state.scenario(), before);
    }
}

TEST_F(EditorStateTest, ImportRefusesFilesOverTheLimitBeforeReading)
{
    EditorState state(untitled(named(u"Plan"_s)), context());
    const QString big = m_dir.filePath(u"big.json"_s);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file 25,000,000 bytes without writing content, which is above the 20 MB
    // named in the message. Nothing in it would parse, so getting the size message shows the size
    // was tested first.
    ASSERT_TRUE(file.resize(25'000'000));
    file.close();
    const Scenario before = state.scenario();
    state.importFile(big);
    ASSERT_TRUE(state.message());
    EXPECT_EQ(*state.message(), L10n::tr(u"Le document dépasse 20 Mo."_s));
    EXPECT_EQ(state.scenario(), before);
}

TEST_F(EditorStateTest, ImportSaysHowManyParagraphsItDidNotTake)
{
    // The expected sentence is spelled out in French, so the language is fixed for this test.
    L10n::Scope fr(u"fr"_s);
    EditorState state(untitled(named(QString()), false), context());
    const QString path = m_dir.filePath(u"plan.md"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first heading becomes the scenario's name. The two plain paragraphs under the second
    // heading belong to no activity, which gives the count of 2 in the message.
    file.write("# Plan\n## 1. Accueil\nSans destination.\n\nNi celui-ci.\n");
    file.close();
    state.importFile(path);
    EXPECT_EQ(state.scenario().name(), u"Plan"_s);
    ASSERT_TRUE(state.message());
    EXPECT_EQ(*state.message(), u"2 paragraphes du document n’ont pas été importés : ils ne se "
                                u"rattachent à aucune séance ni activité."_s);
}

TEST_F(EditorStateTest, MenuActionsActOnTheirWindowOnly)
{
    EditorState state(untitled(named(u"Plan"_s)), context());
    EditorActions actions = state.actions();
    actions.setLayout(u"grid"_s);
    EXPECT_EQ(state.navigation().boardLayout(), u"grid"_s);
    state.navigation().setPane(StudioPane::Assistant);
    // With the Assistant pane showing, the first toggle only leaves it for Board and keeps the
    // inspector closed; the second toggle opens the inspector.
    actions.toggleAssistant();
    EXPECT_EQ(state.navigation().pane(), StudioPane::Board);
    EXPECT_FALSE(state.navigation().showAssistant());
    actions.toggleAssistant();
    EXPECT_TRUE(state.navigation().showAssistant());
    actions.importFile();
    EXPECT_EQ(state.navigation().sheet(), EditorNavigation::Sheet::Import);
    int focusRequests = 0;
    QObject::connect(&state.navigation(), &EditorNavigation::siteSearchFocusRequested,
                     [&] { ++focusRequests; });
    actions.searchSite();
    EXPECT_EQ(focusRequests, 1);

    // Before the editor has started, export is ignored while the models sheet can already be
    // opened.
    EditorState waiting(untitled(named(u"Plan"_s), false), context());
    EditorActions early = waiting.actions();
    early.exportScenario();
    EXPECT_EQ(waiting.navigation().sheet(), EditorNavigation::Sheet::None);
    early.openModels();
    EXPECT_EQ(waiting.navigation().sheet(), EditorNavigation::Sheet::Models);
}

TEST_F(EditorStateTest, TitleChangesRenameTheFileOnceAfterTheLastOne)
{
    OpenDocument *document = fromFile(u"A.json"_s, named(u"A"_s));
    EditorState state(document, context());
    state.appeared();
    // Both titles arrive before the event loop runs, so the pending rename uses ABC and a file
    // named AB must never appear.
    for (const QString &title : {u"AB"_s, u"ABC"_s}) {
        Scenario s = state.scenario();
        JSONObject meta = s.meta();
        meta.insert(u"name"_s, title);
        s.fields.insert(u"meta"_s, meta);
        state.binding().replace(s);
    }
    const QString target = QDir(saveFolder()).filePath(u"ABC.json"_s);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }));
    EXPECT_FALSE(QFile::exists(QDir(saveFolder()).filePath(u"A.json"_s)));
    EXPECT_FALSE(QFile::exists(QDir(saveFolder()).filePath(u"AB.json"_s)));
    EXPECT_EQ(state.file().currentFile(), target);
    EXPECT_EQ(document->filePath(), target);
    // The move carried the edit.
    ASSERT_TRUE(waitUntil([&] { return !document->isEdited(); }));
    EXPECT_EQ(Scenario::decode(readFile(target)).name(), u"ABC"_s);
    // What is keyed by the file's path moves once, with the file.
    EXPECT_EQ(m_moves, QStringList{u"A.json -> ABC.json"_s});
}

TEST_F(EditorStateTest, ASecondRenameStartsFromTheFirst)
{
    OpenDocument *document = fromFile(u"Sans titre.json"_s, named(u"Sans titre"_s));
    EditorState state(document, context());
    state.binding().replace(named(u"Chimie"_s));
    const QString first = QDir(saveFolder()).filePath(u"Chimie.json"_s);
    // The first rename has to finish here; otherwise both titles could merge into one rename and
    // the second would not start from the renamed file.
    ASSERT_TRUE(waitUntil([&] { return document->filePath() == first; }));
    state.binding().replace(named(u"Chimie organique"_s));
    const QString second = QDir(saveFolder()).filePath(u"Chimie organique.json"_s);
    ASSERT_TRUE(waitUntil([&] { return document->filePath() == second; }));
    EXPECT_EQ(state.file().currentFile(), second);
    // After two renames this still gives the path the window was opened with, while currentFile
    // follows the file. Code that needs the file on disk must use the latter.
    EXPECT_EQ(state.file().fileURL(), QDir(saveFolder()).filePath(u"Sans titre.json"_s));
    EXPECT_FALSE(QFile::exists(first));
}

TEST_F(EditorStateTest, AUserNamedFileKeepsItsName)
{
    // The file name doesn't match the title, so it counts as chosen by the user and later title
    // changes leave it alone.
    OpenDocument *document = fromFile(u"Mon plan.json"_s, named(u"Autre"_s));
    EditorState state(document, context());
    state.appeared();
    state.binding().replace(named(u"Chimie"_s));
    // Nothing happens that could be waited for, so the test lets 150 ms pass, well beyond the 40
    // ms rename delay.
    spin(150);
    EXPECT_EQ(document->filePath(), QDir(saveFolder()).filePath(u"Mon plan.json"_s));
}

TEST_F(EditorStateTest, ARenameNeverReplacesAnotherFile)
{
    OpenDocument *document = fromFile(u"A.json"_s, named(u"A"_s));
    // Takes the wanted name in advance, so the rename has to move on to "Chimie 2.json" and leave
    // this content untouched.
    writeFile(QDir(saveFolder()).filePath(u"Chimie.json"_s), "{}");
    EditorState state(document, context());
    state.binding().replace(named(u"Chimie"_s));
    const QString target = QDir(saveFolder()).filePath(u"Chimie 2.json"_s);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }));
    EXPECT_EQ(readFile(QDir(saveFolder()).filePath(u"Chimie.json"_s)), "{}");
}

TEST_F(EditorStateTest, AnUntitledWindowIsAdoptedOnceItStarts)
{
    writeFile(QDir(saveFolder()).filePath(u"Chimie.json"_s), "{}");
    OpenDocument *document = untitled(Scenario::blank(), false, true);
    EditorState state(document, context());
    // Becomes null when the document is deleted, which is how the test sees that adoption replaced
    // it. The raw pointer must not be used after that.
    QPointer<OpenDocument> source(document);
    state.replaceOrConfirm(named(u"Chimie"_s, 1));
    EXPECT_TRUE(state.started());
    // Already true here, although the file is written and opened on a later turn.
    EXPECT_TRUE(state.file().adopted());
    // Edits made before the deferred adoption runs go with it.
    Scenario edited = state.scenario();
    edited.fields.insert(u"extra"_s, u"kept"_s);
    state.binding().replace(edited);
    const QString path = QDir(saveFolder()).filePath(u"Chimie 2.json"_s);
    ASSERT_TRUE(waitUntil([&] { return !source; }));
    ASSERT_EQ(controller.documents().size(), 1);
    OpenDocument *adopted = controller.documents().first();
    EXPECT_EQ(adopted->filePath(), path);
    // The adopted file is marked for upload, and the AI flag of the untitled document carries over
    // to it. Both are also stored in the file as the underscore keys checked below.
    EXPECT_TRUE(adopted->document().pendingUpload);
    EXPECT_TRUE(adopted->document().startWithAI);
    EXPECT_EQ(adopted->currentScenario().fields.value(u"extra"_s), JSONValue(u"kept"_s));
    const JSONObject written = JSONValue::parse(readFile(path)).toObject();
    EXPECT_EQ(written.value(u"_lumetraUpload"_s), JSONValue(true));
    EXPECT_EQ(written.value(u"_lumetraStart"_s), JSONValue(u"assistant"_s));
    EXPECT_FALSE(written.contains(u"_lumetraMac"_s));
    // An untitled window had no file whose entries could follow it.
    EXPECT_TRUE(m_moves.isEmpty());
}

TEST_F(EditorStateTest, AdoptionWithoutAFolderAsksOnceAndChangesNothing)
{
    m_folderChosen = false;
    OpenDocument *document = untitled(Scenario::blank(), false);
    EditorState state(document, context());
    state.replaceOrConfirm(named(u"Chimie"_s));
    spin(20);
    EXPECT_EQ(m_folderQuestions, 1);
    EXPECT_EQ(controller.documents(), QList<OpenDocument *>{document});
    // The refusal stands for this state: an explicit second attempt neither asks again nor writes
    // a file.
    state.file().adoptIntoFolder();
    spin(20);
    EXPECT_EQ(m_folderQuestions, 1);
    EXPECT_TRUE(QDir(saveFolder()).isEmpty());
}

TEST_F(EditorStateTest, AJSONFileIsNeverAdopted)
{
    // The file lies outside the save folder, yet being JSON is enough for it to stay where it is.
    OpenDocument *document = fromFile(u"Plan.json"_s, named(u"Plan"_s), m_dir.path());
    EditorState state(document, context());
    state.appeared();
    spin(20);
    EXPECT_FALSE(state.file().adopted());
    EXPECT_EQ(m_folderQuestions, 0);
}

TEST_F(EditorStateTest, AFileOfAnotherFormatIsAdoptedAsJSON)
{
    const QString markdown = m_dir.filePath(u"Cours.md"_s);
    writeFile(markdown, "# Cours\n\n## Introduction\n\n- Lire le texte\n");
    const QByteArray original = readFile(markdown);
    OpenDocument *document = controller.open(markdown);
    QPointer<OpenDocument> source(document);
    EditorState state(document, context());
    state.appeared();
    ASSERT_TRUE(waitUntil([&] { return !source; }));
    ASSERT_EQ(controller.documents().size(), 1);
    const QString adopted = controller.documents().first()->filePath();
    EXPECT_EQ(QFileInfo(adopted).dir().path(), saveFolder());
    EXPECT_EQ(QFileInfo(adopted).suffix(), u"json"_s);
    // Adoption creates a JSON file beside the source's role as the open document; the Markdown
    // file keeps its exact bytes.
    EXPECT_EQ(readFile(markdown), original);
    // Reported as a move although the source stays on disk, so that what is keyed by its path
    // follows the window to the new file.
    EXPECT_EQ(m_moves, QStringList{u"Cours.md -> "_s + QFileInfo(adopted).fileName()});
}

} // namespace
