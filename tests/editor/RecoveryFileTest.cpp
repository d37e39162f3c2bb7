// Untitled work kept in recovery files, through a real kill of the process that made it.
#include "editor/RecoveryFile.h"

#include "editor/DocumentController.h"
#include "support/QtPrinting.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

// Empties the recovery folder before and after each test. Files left by an earlier run would
// otherwise be counted as orphans or break the checks that the folder is empty.
class RecoveryFileTest : public ::testing::Test
{
protected:
    RecoveryFileTest() { QDir(RecoveryFile::folder()).removeRecursively(); }
    ~RecoveryFileTest() override { QDir(RecoveryFile::folder()).removeRecursively(); }

    static QStringList recoveryFiles()
    {
        return QDir(RecoveryFile::folder()).entryList({u"*.json"_s}, QDir::Files);
    }

    QTemporaryDir m_dir;
};

TEST_F(RecoveryFileTest, UntitledWorkOutlivesAKillAndComesBackOnce)
{
    QProcess peer;
    peer.start(QStringLiteral(LUMETRA_FILE_PEER), {u"untitled"_s, u"Chimie organique"_s});
    // The peer prints the path of its recovery file, so waiting for its output also gives it time
    // to write the file before it is read and before the kill.
    ASSERT_TRUE(peer.waitForReadyRead(20'000)) << peer.readAllStandardError().toStdString();
    const QString written = QString::fromUtf8(peer.readLine()).trimmed();
    EXPECT_EQ(Scenario::decode(readFile(written)).name(), u"Chimie organique"_s);
    // Work of a process that still runs is not offered.
    EXPECT_TRUE(RecoveryFile::orphans().empty());

    // SIGKILL cannot be caught, so the peer has no chance to tidy up its file. Waiting for its end
    // comes before orphans() is asked again, because work of a running process is not offered.
    ASSERT_EQ(::kill(pid_t(peer.processId()), SIGKILL), 0);
    ASSERT_TRUE(peer.waitForFinished(10'000));
    EXPECT_EQ(peer.exitStatus(), QProcess::CrashExit);

    std::vector<std::unique_ptr<RecoveryFile>> orphans = RecoveryFile::orphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans.front()->path(), written);
    DocumentController controller;
    // Ownership of the recovery file moves into the controller; the pointer left in the vector is
    // null from here on, which is why the path is checked first.
    OpenDocument *document = controller.openRecovered(std::move(orphans.front()));
    EXPECT_TRUE(document->isUntitled());
    EXPECT_TRUE(document->isEdited());
    EXPECT_EQ(document->currentScenario().name(), u"Chimie organique"_s);
    // Held here now: another launch would not offer it again.
    EXPECT_TRUE(RecoveryFile::orphans().empty());

    // Saved: nothing is left to recover.
    document->saveAs(m_dir.filePath(u"Chimie.json"_s));
    EXPECT_FALSE(QFile::exists(written));
}

TEST_F(RecoveryFileTest, AnUntitledDocumentKeepsItsWorkUntilSavedOrDiscarded)
{
    for (const char *end : {"saved", "discarded"}) {
        SCOPED_TRACE(end);
        DocumentController controller;
        OpenDocument *document =
            controller.openUntitled(ScenarioDocument(named(u"Brouillon"_s), true, false));
        // A short delay lets the autosave come while waitUntil is waiting. Opening alone writes
        // nothing: the file appears only after the edit.
        document->setAutosaveDelay(20);
        EXPECT_TRUE(recoveryFiles().isEmpty());
        edit(document, named(u"Brouillon 2"_s, 1));
        ASSERT_TRUE(waitUntil([] { return !recoveryFiles().isEmpty(); }));
        const QString file = RecoveryFile::folder() + u'/' + recoveryFiles().first();
        EXPECT_EQ(Scenario::decode(readFile(file)).moments().size(), 1);
        EXPECT_TRUE(document->isEdited());
        // A document of this process is never taken for the work of an ended one.
        EXPECT_TRUE(RecoveryFile::orphans().empty());

        // Both endings must remove the file: saving gives the work a file of its own, and closing
        // without a save discards it.
        if (QByteArray(end) == "saved")
            document->saveAs(m_dir.filePath(u"Brouillon.json"_s));
        else
            controller.close(document);
        EXPECT_TRUE(recoveryFiles().isEmpty());
    }
}

TEST_F(RecoveryFileTest, ADocumentMadeWithoutTheControllerWritesNoRecovery)
{
    OpenDocument document(ScenarioDocument(named(u"Vue"_s), true, false), QString());
    document.setAutosaveDelay(10);
    edit(&document, named(u"Vue 2"_s));
    // A file that must not appear cannot be waited for, so the test lets ten times the autosave
    // delay pass, 100 ms against 10 ms, before it looks.
    spin(100);
    EXPECT_TRUE(recoveryFiles().isEmpty());
}

} // namespace
