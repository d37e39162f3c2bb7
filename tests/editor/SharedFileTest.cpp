// One file, two copies of the application: the other copy runs as its own process.
#include "model/ScenarioEdits.h"
#include "support/QtPrinting.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

class SharedFileTest : public ::testing::Test
{
protected:
    SharedFileTest()
    {
        Scenario scenario = named(u"Plan"_s, 1);
        scenario = ScenarioEdits::setMeta(scenario, u"description"_s, u"Avant"_s);
        writeFile(path(), JSONValue(scenario.fields).toJson());
    }

    QString path() const { return m_dir.filePath(u"Plan.json"_s); }

    // A window of this process on the file; its autosave waits for the test.
    EditorState &openHere(int renameDelayMs = 2000)
    {
        OpenDocument *document = controller.open(path());
        document->setAutosaveDelay(60'000);
        EditorContext context = applicationContext(controller);
        context.renameDelayMs = renameDelayMs;
        m_state = std::make_unique<EditorState>(document, context);
        return *m_state;
    }

    // The other copy gives the scenario a title and saves.
    void otherCopyNames(const QString &title)
    {
        QProcess peer;
        peer.start(QStringLiteral(LUMETRA_FILE_PEER), {u"title"_s, path(), title});
        ASSERT_TRUE(peer.waitForFinished(20'000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }

    // The other copy gives the scenario a title and renames its file after it at once, as a
    // window does when the title was the last thing typed; the new path.
    QString otherCopyRenames(const QString &title)
    {
        QProcess peer;
        peer.start(QStringLiteral(LUMETRA_FILE_PEER), {u"rename"_s, path(), title});
        EXPECT_TRUE(peer.waitForFinished(20'000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
    }
    QStringList files() const
    {
        return QDir(m_dir.path()).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    }

    static void describe(EditorState &state, const QString &text)
    {
        state.binding().apply([&](const Scenario &current) {
            return ScenarioEdits::setMeta(current, u"description"_s, text);
        });
    }
    static void rename(EditorState &state, const QString &title)
    {
        state.binding().apply([&](const Scenario &current) {
            return ScenarioEdits::setMeta(current, u"name"_s, title);
        });
    }
    Scenario onDisk(const QString &name = u"Plan.json"_s) const
    {
        return Scenario::decode(readFile(m_dir.filePath(name)));
    }

    QTemporaryDir m_dir;
    DocumentController controller;
    std::unique_ptr<EditorState> m_state;
};

QString description(const Scenario &scenario)
{
    return scenario.meta().value(u"description"_s).toString();
}

TEST_F(SharedFileTest, TheOtherCopysSaveIsMergedInAsOneUndoStep)
{
    EditorState &here = openHere();
    describe(here, u"Écrit ici"_s);
    QUndoStack *stack = here.binding().undoStack();
    const int steps = stack->count();

    otherCopyNames(u"Chimie"_s);
    ASSERT_TRUE(waitUntil([&] { return here.scenario().name() == u"Chimie"_s; }));
    EXPECT_EQ(description(here.scenario()), u"Écrit ici"_s);
    EXPECT_EQ(stack->count(), steps + 1);
    EXPECT_FALSE(here.hasDiskConflict());

    // The next save keeps both changes.
    here.document()->flush();
    EXPECT_EQ(onDisk().name(), u"Chimie"_s);
    EXPECT_EQ(description(onDisk()), u"Écrit ici"_s);

    // Undo takes back the merged change only.
    stack->undo();
    EXPECT_EQ(here.scenario().name(), u"Plan"_s);
    EXPECT_EQ(description(here.scenario()), u"Écrit ici"_s);
}

TEST_F(SharedFileTest, WithoutEditsHereTheDocumentTakesTheFileAndStaysClean)
{
    EditorState &here = openHere();
    otherCopyNames(u"Chimie"_s);
    ASSERT_TRUE(waitUntil([&] { return here.scenario().name() == u"Chimie"_s; }));
    EXPECT_FALSE(here.document()->isEdited());
}

// Regression: the first copy's next autosave wrote its stale copy over the other's title.
TEST_F(SharedFileTest, ASaveNeverWritesOverAVersionItDidNotRead)
{
    const struct
    {
        const char *answer;
        const char16_t *kept;
    } cases[] = {{"keep mine", u"Physique"}, {"take the file's", u"Chimie"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        Scenario scenario = named(u"Plan"_s, 1);
        writeFile(path(), JSONValue(scenario.fields).toJson());
        EditorState &here = openHere();
        rename(here, u"Physique"_s);
        describe(here, u"Écrit ici"_s);
        otherCopyNames(u"Chimie"_s);

        // Saved before the change was even noticed: both changed the title.
        EXPECT_THROW(here.document()->flush(), FileChangedError);
        EXPECT_EQ(onDisk().name(), u"Chimie"_s);
        ASSERT_TRUE(here.hasDiskConflict());
        EXPECT_TRUE(here.diskConflictReadable());

        const int steps = here.binding().undoStack()->count();
        if (QByteArray(c.answer) == "keep mine")
            here.keepOwnVersion();
        else
            here.takeFileVersion();
        EXPECT_FALSE(here.hasDiskConflict());
        EXPECT_EQ(here.scenario().name(), QString::fromUtf16(c.kept));
        EXPECT_EQ(description(here.scenario()), u"Écrit ici"_s);
        here.document()->flush();
        EXPECT_EQ(onDisk().name(), QString::fromUtf16(c.kept));
        EXPECT_EQ(description(onDisk()), u"Écrit ici"_s);
        if (here.binding().undoStack()->count() > steps) {
            here.binding().undoStack()->undo();
            EXPECT_EQ(here.scenario().name(), u"Physique"_s);
        }
        OpenDocument *document = here.document();
        m_state.reset();
        controller.close(document);
    }
}

// Regression: the other copy renamed the file after its new title; this copy wrote its next
// save under the old name (two files, one title) and failed to rename a file it no longer had.
TEST_F(SharedFileTest, AFileRenamedByTheOtherCopyIsFollowedAndStaysOneFile)
{
    const struct
    {
        const char *what;
        bool sameTitleHere;
    } cases[] = {{"edited here", false}, {"given the same title here too", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path(), JSONValue(named(u"Plan"_s, 1).fields).toJson());
        EditorState &here = openHere(300);
        OpenDocument *document = here.document();
        describe(here, u"Écrit ici"_s);
        if (c.sameTitleHere)
            rename(here, u"Chimie"_s);

        const QString moved = otherCopyRenames(u"Chimie"_s);
        ASSERT_EQ(moved, m_dir.filePath(u"Chimie.json"_s));
        // Saved before this copy's events even ran.
        document->flush();
        EXPECT_EQ(document->filePath(), moved);
        EXPECT_EQ(here.file().currentFile(), moved);
        EXPECT_EQ(files(), QStringList{u"Chimie.json"_s});
        EXPECT_EQ(here.scenario().name(), u"Chimie"_s);
        EXPECT_EQ(description(onDisk(u"Chimie.json"_s)), u"Écrit ici"_s);

        // This window's own rename after the merged title finds nothing to do.
        spin(300 + FileChangeWatch::settleDelayMs * 3);
        EXPECT_FALSE(here.message()) << here.message()->toStdString();
        describe(here, u"Encore"_s);
        document->flush();
        EXPECT_EQ(files(), QStringList{u"Chimie.json"_s});
        EXPECT_EQ(description(onDisk(u"Chimie.json"_s)), u"Encore"_s);

        // The name now comes from the title the other copy gave: the next title renames it.
        rename(here, u"Physique"_s);
        ASSERT_TRUE(waitUntil([&] { return files() == QStringList{u"Physique.json"_s}; }))
            << files().join(u", "_s).toStdString();
        EXPECT_FALSE(here.message());

        m_state.reset();
        controller.close(document);
        for (const QString &file : files())
            QFile::remove(m_dir.filePath(file));
    }
}

// Regression: both copies typed into the same empty field; the question came up mid-typing, and
// either answer wrote both texts run together (two insertions at one place merge into one).
TEST_F(SharedFileTest, TheQuestionWaitsForTheTypingAndAnAnswerKeepsOneTextExactly)
{
    const struct
    {
        const char *answer;
        const char16_t *kept;
    } cases[] = {{"keep mine", u"Ana et Marc"}, {"take the file's", u"Bea"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        Scenario scenario = named(u"Plan"_s, 1);
        scenario = ScenarioEdits::setMeta(scenario, u"designers"_s, QString());
        writeFile(path(), JSONValue(scenario.fields).toJson());
        EditorState &here = openHere();
        int questions = 0;
        QObject::connect(&here, &EditorState::diskQuestionDueNow, [&] { ++questions; });
        here.setTyping(true);
        here.binding().applyTyping(u"designers"_s, [](const Scenario &current) {
            return ScenarioEdits::setMeta(current, u"designers"_s, u"Ana et Marc"_s);
        });
        // Another field changed here only: whatever the answer, it stays.
        describe(here, u"Écrit ici"_s);

        QProcess peer;
        peer.start(QStringLiteral(LUMETRA_FILE_PEER),
                   {u"meta"_s, path(), u"designers"_s, u"Bea"_s});
        ASSERT_TRUE(peer.waitForFinished(20'000));
        ASSERT_TRUE(waitUntil([&] { return here.hasDiskConflict(); }));
        EXPECT_FALSE(here.diskQuestionDue());
        EXPECT_EQ(questions, 0);
        // Meanwhile nothing is written over the other copy's version, and nothing typed goes.
        EXPECT_THROW(here.document()->flush(), FileChangedError);
        EXPECT_EQ(onDisk().meta().value(u"designers"_s), JSONValue(u"Bea"_s));
        EXPECT_EQ(here.scenario().meta().value(u"designers"_s), JSONValue(u"Ana et Marc"_s));

        here.setTyping(false);
        EXPECT_EQ(questions, 1);
        EXPECT_TRUE(here.diskQuestionDue());
        // Asked once for that version, not again at each field left.
        here.setTyping(true);
        here.setTyping(false);
        EXPECT_EQ(questions, 1);
        if (QByteArray(c.answer) == "keep mine")
            here.keepOwnVersion();
        else
            here.takeFileVersion();
        EXPECT_FALSE(here.diskQuestionDue());
        for (const Scenario &kept : {here.scenario(), (here.document()->flush(), onDisk())}) {
            EXPECT_EQ(kept.meta().value(u"designers"_s), JSONValue(QString::fromUtf16(c.kept)));
            EXPECT_EQ(description(kept), u"Écrit ici"_s);
        }
        OpenDocument *document = here.document();
        m_state.reset();
        controller.close(document);
    }
}

TEST_F(SharedFileTest, AFileThatNoLongerReadsAsAScenarioIsAskedAbout)
{
    EditorState &here = openHere();
    describe(here, u"Écrit ici"_s);
    writeFile(path(), "{ pas un scénario");
    ASSERT_TRUE(waitUntil([&] { return here.hasDiskConflict(); }));
    EXPECT_FALSE(here.diskConflictReadable());
    EXPECT_THROW(here.document()->flush(), FileChangedError);
    EXPECT_EQ(readFile(path()), "{ pas un scénario");

    here.takeFileVersion(); // nothing to take
    EXPECT_TRUE(here.hasDiskConflict());
    here.keepOwnVersion();
    here.document()->flush();
    EXPECT_EQ(description(onDisk()), u"Écrit ici"_s);
}

TEST_F(SharedFileTest, OwnSavesAndTouchesAreNotChangesFromElsewhere)
{
    EditorState &here = openHere();
    describe(here, u"Un"_s);
    here.document()->flush();
    spin(FileChangeWatch::settleDelayMs * 3);
    describe(here, u"Deux"_s);
    here.document()->flush();
    spin(FileChangeWatch::settleDelayMs * 3);
    EXPECT_FALSE(here.hasDiskConflict());
    const int steps = here.binding().undoStack()->count();
    // Written again with the same content, as a sync tool or a backup restore may do.
    const QByteArray bytes = readFile(path());
    QFile::remove(path());
    writeFile(path(), bytes);
    spin(FileChangeWatch::settleDelayMs * 3);
    EXPECT_FALSE(here.hasDiskConflict());
    EXPECT_FALSE(here.document()->isEdited());
    EXPECT_EQ(here.binding().undoStack()->count(), steps);
    EXPECT_EQ(description(here.scenario()), u"Deux"_s);
}

// Regression: a read-only file opened for editing, and each edit brought the same alert.
TEST_F(SharedFileTest, AReadOnlyFileOpensReadOnlyAndIsNeverWritten)
{
    struct Case
    {
        const char *what;
        QString locked;
    };
    std::vector<Case> cases{{"a file marked read-only", path()}};
    // The system lets root write into any folder.
    if (geteuid() != 0)
        cases.push_back({"a folder that takes no file", m_dir.path()});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QFileDevice::Permissions before = QFile::permissions(c.locked);
        QFile::setPermissions(c.locked,
                              before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                         QFileDevice::WriteGroup | QFileDevice::WriteOther));
        const QByteArray bytes = readFile(path());
        EditorState &here = openHere();
        OpenDocument *document = here.document();
        EXPECT_TRUE(document->isReadOnlyFile());
        EXPECT_FALSE(document->savesInPlace());
        EXPECT_TRUE(here.readOnly());
        EXPECT_EQ(here.readOnlyReason(), ReadOnlyReason::File);

        QString message;
        QObject::connect(document, &OpenDocument::autosaveFailed,
                         [&](const QString &text) { message = text; });
        rename(here, u"Autre"_s);
        EXPECT_EQ(here.scenario().name(), u"Plan"_s);
        // Panel state still follows the user, and is not a change to save.
        here.setDetailsVisible(false);
        EXPECT_FALSE(here.detailsVisible());
        EXPECT_FALSE(document->isEdited());
        spin(OpenDocument::autosaveDelayMs + 100);
        EXPECT_EQ(readFile(path()), bytes);
        EXPECT_TRUE(message.isEmpty());

        QFile::setPermissions(c.locked, before);
        // Save As gives the scenario a file that takes edits.
        const QString copy = m_dir.filePath(u"Copie.json"_s);
        document->saveAs(copy);
        EXPECT_FALSE(here.readOnly());
        rename(here, u"Autre"_s);
        EXPECT_EQ(here.scenario().name(), u"Autre"_s);
        m_state.reset();
        controller.close(document);
        QFile::remove(copy);
    }
}

} // namespace
