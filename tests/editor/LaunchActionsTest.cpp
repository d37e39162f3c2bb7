/*
 * Exercises the start window's actions: creating, importing and using templates, each of which
 * should end in an open document. With a chosen folder, the scenario is written there under a free
 * name and opened from that file; without one it opens untitled. Success is announced by
 * closeWelcome, which the fixture counts and the tests wait for, while a failure leaves the count
 * at zero and sets an error.
 */
#include "editor/LaunchActions.h"

#include "editor/DocumentController.h"
#include "model/L10n.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

class LaunchActionsTest : public ::testing::Test
{
protected:
    LaunchActionsTest()
    {
        QDir().mkpath(folder());
        QObject::connect(&actions, &LaunchActions::closeWelcome, [this] { ++closed; });
    }
    QString folder() const { return m_dir.filePath(u"Scénarios"_s); }
    // Reads the file back from disk, so checks see what was really written and not the open
    // document's state.
    JSONObject written(const QString &name) const
    {
        return JSONValue::parse(readFile(QDir(folder()).filePath(name))).toObject();
    }

    QTemporaryDir m_dir;
    bool chosen = true;
    DocumentController controller;
    // The callback reads chosen when it is called, so a test can take the folder away between two
    // actions.
    LaunchActions actions{controller, [this]() -> std::optional<QString> {
                              if (!chosen)
                                  return std::nullopt;
                              return folder();
                          }};
    int closed = 0;
};

TEST_F(LaunchActionsTest, CreateWritesAMarkedFileAndOpensIt)
{
    actions.create();
    EXPECT_TRUE(controller.documents().isEmpty()); // runs on a later turn
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    const QString name = L10n::tr(u"Sans titre"_s) + u".json"_s;
    const JSONObject file = written(name);
    // This field differs between the two ways of creating: false here, true when starting with AI.
    EXPECT_EQ(file.value(u"topPanelCollapsed"_s), JSONValue(false));
    EXPECT_EQ(file.value(u"_lumetraUpload"_s), JSONValue(true));
    EXPECT_FALSE(file.contains(u"_lumetraStart"_s));
    ASSERT_EQ(controller.documents().size(), 1);
    const ScenarioDocument &document = controller.documents().first()->document();
    EXPECT_TRUE(document.enteredEditor);
    EXPECT_TRUE(document.pendingUpload);
    EXPECT_FALSE(document.startWithAI);
}

TEST_F(LaunchActionsTest, CreateWithAIAsksForTheAssistantAndTakesTheNextFreeName)
{
    // Takes the plain name first, so the second file has to be numbered 2.
    actions.create();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    actions.createWithAI();
    ASSERT_TRUE(waitUntil([&] { return closed == 2; }));
    const JSONObject file = written(L10n::tr(u"Sans titre"_s) + u" 2.json"_s);
    EXPECT_EQ(file.value(u"topPanelCollapsed"_s), JSONValue(true));
    EXPECT_EQ(file.value(u"_lumetraStart"_s), JSONValue(u"assistant"_s));
    ASSERT_EQ(controller.documents().size(), 2);
    EXPECT_TRUE(controller.documents().last()->document().startWithAI);
}

TEST_F(LaunchActionsTest, WithoutAFolderTheScenarioOpensUntitled)
{
    chosen = false;
    actions.createWithAI();
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    ASSERT_EQ(controller.documents().size(), 1);
    OpenDocument *document = controller.documents().first();
    EXPECT_TRUE(document->isUntitled());
    // No file was written, so nothing is marked for upload. The wish to start with the assistant
    // still reaches the document.
    EXPECT_FALSE(document->document().pendingUpload);
    EXPECT_TRUE(document->document().startWithAI);
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

TEST_F(LaunchActionsTest, AFailedWriteKeepsTheStartWindowWithTheError)
{
    // The chosen folder vanished before the write.
    QDir(folder()).removeRecursively();
    actions.open(named(u"Plan"_s), false);
    // Checked without letting the event loop run: the error is set by the time open returns.
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(actions.error());
    EXPECT_TRUE(controller.documents().isEmpty());
}

TEST_F(LaunchActionsTest, ImportRefusesAnOversizedFileAndKeepsTheWindow)
{
    const QString big = m_dir.filePath(u"big.json"_s);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over 20,000,000. The limit is therefore decimal: 20 MiB would be 20,971,520 bytes
    // and let this file through.
    ASSERT_TRUE(file.resize(20'000'001));
    file.close();
    actions.importFile(big);
    ASSERT_TRUE(actions.error());
    EXPECT_EQ(*actions.error(), L10n::tr(u"Le document dépasse 20 Mo."_s));
    EXPECT_EQ(closed, 0);
}

TEST_F(LaunchActionsTest, ImportedAndTemplateScenariosBecomeNewFiles)
{
    const QString source = m_dir.filePath(u"Chimie.json"_s);
    writeFile(source, JSONValue(named(u"Chimie"_s, 1).fields).toJson());
    actions.importFile(source);
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(u"Chimie.json"_s)));
    // Has the same title as the import above, so it gets a numbered file and does not overwrite
    // the first.
    actions.useTemplate(named(u"Chimie"_s, 2));
    ASSERT_TRUE(waitUntil([&] { return closed == 2; }));
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(u"Chimie 2.json"_s)));
}

// The welcome window's import writes the scenario as a file of its own; the window of that
// file still says what the import did not take.
TEST_F(LaunchActionsTest, ImportedFilesWindowSaysWhatTheImportDidNotTake)
{
    L10n::Scope fr(u"fr"_s);
    const QString source = m_dir.filePath(u"Plan.md"_s);
    // The one plain paragraph belongs to no activity, hence the singular form of the message.
    writeFile(source, "# Plan\n## 1. Accueil\nSans destination.\n");
    QString notice;
    QObject::connect(&controller, &DocumentController::opened, [&](OpenDocument *document) {
        // Taken inside the opened handler, while the document is at hand. It has to be filled in
        // by the time closeWelcome is counted, since the checks follow that directly.
        notice = controller.takeImportNotice(document);
    });
    actions.importFile(source);
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(notice, u"1 paragraphe du document n’a pas été importé : il ne se rattache à "
                      u"aucune séance ni activité."_s);
    // Repeats the import without a folder, where the scenario opens in an untitled window.
    chosen = false;
    actions.importFile(source);
    ASSERT_TRUE(waitUntil([&] { return closed == 2; }));
    EXPECT_EQ(notice, u"1 paragraphe du document n’a pas été importé : il ne se rattache à "
                      u"aucune séance ni activité."_s);
}

} // namespace
