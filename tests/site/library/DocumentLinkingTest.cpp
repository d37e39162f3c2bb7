// A new scenario joins the account: only files this application wrote into the save folder,
// and never twice, even when the process is killed right after linking.
#include "site/library/DocumentLinking.h"

#include "editor/DocumentController.h"
#include "editor/MarkedScenarioFile.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/site/sync/EngineFixture.h"

#include <QDir>
#include <QProcess>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Runs DocumentLinking::link on scenario files in a temporary folder and checks its effect on the
// workspace's records, the file on disk and the open document. SetUp gives the tests one
// remembered save folder, and the controller turns a path into the OpenDocument that link takes.
// One test goes through the conditions for joining within this process. The other has a helper
// program do the linking, then reads the helper's store and file back through a new workspace.
class DocumentLinkingTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        folder = files.filePath(u"Scénarios"_s);
        QDir().mkpath(folder);
        // link takes no folder argument, so the save folder it goes by has to be remembered before
        // a test runs.
        ScenarioFolder::remember(folder);
    }

    QTemporaryDir files;
    QString folder;
    DocumentController controller;
    const Scenario plan = scenarioWith({{u"name"_s, u"Séance"_s}});
};

TEST_F(DocumentLinkingTest, OnlyAMarkedFileThisApplicationWroteIntoTheSaveFolderJoins)
{
    const QString elsewhere = files.filePath(u"Ailleurs"_s);
    QDir().mkpath(elsewhere);
    const struct
    {
        const char *name;
        Scenario scenario;
        QString folder;
        bool marked;
        bool joins;
    } cases[] = {
        {"written into the save folder", plan, folder, true, true},
        {"a marked file brought in from elsewhere", plan, elsewhere, true, false},
        {"nothing of its own yet", scenarioWith({}), folder, true, false},
        {"no upload marker", plan, folder, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // write creates the file and returns its path, while availableURL only gives a path, so
        // the unmarked case has to create its file just below.
        const QString path = c.marked ? MarkedScenarioFile::write(c.scenario, false, c.folder)
                                      : ScenarioFolder::availableURL(u"Plain"_s, c.folder);
        if (!c.marked)
            SafeFiles::writeNew(path, ScenarioDocument::data(c.scenario, std::nullopt, false));
        OpenDocument *document = controller.open(path);
        // The cases share one workspace and the first leaves a record in it, so the count is
        // compared with its value before this case, not with a fixed number.
        const qsizetype before = workspace->records().size();
        const std::optional<SyncDocumentIdentity> linked =
            DocumentLinking::link(*document, *workspace, organization);
        EXPECT_EQ(linked.has_value(), c.joins);
        EXPECT_EQ(workspace->records().size(), before + (c.joins ? 1 : 0));
        if (linked) {
            // The bytes are read back from disk because the open document could hold the identity
            // without its having been saved.
            const ScenarioDocument onDisk = ScenarioDocument::fromImported(
                Scenario{*JSONValue::parse(SafeFiles::read(path)).object()});
            EXPECT_EQ(onDisk.syncIdentity, linked);
            EXPECT_FALSE(onDisk.pendingUpload);
            EXPECT_EQ(workspace->record(linked->id)->local, document->currentScenario());
        }
        controller.close(document);
    }
}

// The linking process is killed before any autosave or upload could run: the file already
// carries the record's identity, so opening it again links nothing more.
TEST_F(DocumentLinkingTest, AProcessKilledRightAfterLinkingNeverLinksTheFileTwice)
{
    const QString store = files.filePath(u"Store"_s);
    const QString path = MarkedScenarioFile::write(plan, false, folder);
    QProcess linker;
    // The helper shares no memory with this process, so the store, the account key and the file
    // all go to it as arguments.
    linker.start(QStringLiteral(DOCUMENT_LINKER), {store, account.key, path});
    ASSERT_TRUE(linker.waitForFinished(20000));
    EXPECT_EQ(linker.readAllStandardOutput(), "linked\n");
    // CrashExit tells a killed process from one that returned normally and could have finished
    // more work on its way out.
    EXPECT_EQ(linker.exitStatus(), QProcess::CrashExit);

    // Opened on the helper's store folder, so the one record expected here can only come from what
    // the helper had put on disk before it died.
    auto relaunched = std::make_unique<SiteSyncWorkspace>(
        account, std::make_unique<SiteSyncAPI>(api()), SiteSyncDisk::open(store), organization);
    ASSERT_EQ(relaunched->records().size(), 1);
    OpenDocument *document = controller.open(path);
    ASSERT_TRUE(document->document().syncIdentity);
    EXPECT_EQ(document->document().syncIdentity->id, relaunched->records().first().id);
    // An empty result means that nothing was linked, and the count below confirms that no record
    // was added on the way.
    EXPECT_FALSE(DocumentLinking::link(*document, *relaunched, organization));
    EXPECT_EQ(relaunched->records().size(), 1);
}

} // namespace
