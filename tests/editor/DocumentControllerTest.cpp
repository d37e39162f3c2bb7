/*
 * Drives the document controller with real files in a temporary folder, from opening and importing
 * through editing and saving to closing. A JSON document writes its edits back by itself after a
 * delay, so tests either wait until it is no longer edited or let the delay pass to prove that
 * nothing was written. Documents of other formats can be opened and edited but not saved in place.
 * Files are read back from disk, because the state held in memory would not prove a write.
 */
#include "editor/DocumentController.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

// GoogleTest creates a new fixture object for each test, so every test starts with an empty folder
// and a controller without documents.
class DocumentControllerTest : public ::testing::Test
{
protected:
    // Writes the scenario as JSON into the temporary folder and returns the path, ready to be
    // opened.
    QString file(const QString &name, const Scenario &scenario)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, JSONValue(scenario.fields).toJson());
        return path;
    }
    // Declared before the controller and therefore destroyed after it, so the folder is still
    // there while the controller goes away.
    QTemporaryDir m_dir;
    DocumentController controller;
};

TEST_F(DocumentControllerTest, OpeningAnOpenFileBringsItsDocumentForward)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s));
    int opened = 0, raised = 0;
    QObject::connect(&controller, &DocumentController::opened, [&] { ++opened; });
    QObject::connect(&controller, &DocumentController::raiseRequested, [&] { ++raised; });
    OpenDocument *first = controller.open(path);
    // Another spelling of the same path. No folder "sub" is created here, so the dots have to be
    // worked out for the controller to recognise the file.
    OpenDocument *second = controller.open(m_dir.path() + u"/./sub/../Plan.json"_s);
    EXPECT_EQ(first, second);
    // The second call announces no new document; it asks for the existing one to be raised.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(controller.documents().size(), 1);
    EXPECT_TRUE(first->document().enteredEditor);
}

TEST_F(DocumentControllerTest, AnOpenedFileSaysWhatItsImportDidNotTakeOnce)
{
    L10n::Scope fr(u"fr"_s);
    const QString path = m_dir.filePath(u"plan.md"_s);
    writeFile(path, "# Plan\n## 1. Accueil\nSans destination.\n");
    QString notice;
    // Taken inside the handler to show that the notice is ready by the time the signal arrives.
    QObject::connect(&controller, &DocumentController::opened, [&](OpenDocument *document) {
        notice = controller.takeImportNotice(document);
    });
    OpenDocument *document = controller.open(path);
    EXPECT_EQ(notice, u"1 paragraphe du document n’a pas été importé : il ne se rattache à "
                      u"aucune séance ni activité."_s);
    // Taking the notice clears it, so a second request gets an empty string.
    EXPECT_EQ(controller.takeImportNotice(document), QString());
    const QString clean = file(u"Plan.json"_s, named(u"Plan"_s));
    EXPECT_EQ(controller.takeImportNotice(controller.open(clean)), QString());
}

TEST_F(DocumentControllerTest, CloseRemovesWithoutSaving)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s));
    // The bytes are kept to be compared after closing, as the edit below must not reach the file.
    const QByteArray before = readFile(path);
    OpenDocument *document = controller.open(path);
    edit(document, named(u"Changed"_s));
    bool closing = false;
    QObject::connect(&controller, &DocumentController::closing, [&] { closing = true; });
    controller.close(document);
    EXPECT_TRUE(closing);
    EXPECT_TRUE(controller.documents().isEmpty());
    // Waits longer than the default autosave delay, so that a save still pending after the close
    // would have happened by now.
    spin(OpenDocument::autosaveDelayMs + 200);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(DocumentControllerTest, AJSONDocumentSavesItselfAfterAnEdit)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s));
    OpenDocument *document = controller.open(path);
    // Set before the edit it has to apply to; the default delay would make the test wait longer.
    document->setAutosaveDelay(20);
    edit(document, named(u"Chimie"_s));
    // The edit stays pending at first: saving happens later, while waitUntil() is waiting.
    EXPECT_TRUE(document->isEdited());
    ASSERT_TRUE(waitUntil([&] { return !document->isEdited(); }));
    const Scenario saved = Scenario::decode(readFile(path));
    EXPECT_EQ(saved.name(), u"Chimie"_s);
}

TEST_F(DocumentControllerTest, AnAdoptedFileGoesOnWithTheEditsMadeMeanwhile)
{
    // The file holds what was written; the window had typed on since.
    const QString written = file(u"Plan.json"_s, named(u"Plan"_s));
    // Opens the file but goes on with the scenario given, so the document says "Plan B" while the
    // file still says "Plan". That difference is what marks it as edited and leads to the save
    // below.
    OpenDocument *continued = controller.openContinuing(written, named(u"Plan B"_s));
    EXPECT_EQ(continued->currentScenario().name(), u"Plan B"_s);
    EXPECT_TRUE(continued->isEdited());
    ASSERT_TRUE(waitUntil([&] { return !continued->isEdited(); }, 3000));
    EXPECT_EQ(Scenario::decode(readFile(written)).name(), u"Plan B"_s);

    // Nothing typed meanwhile: the document is as clean as the file.
    const QString same = file(u"Same.json"_s, named(u"Same"_s));
    // The scenario is read from the file itself, so there is no difference to save.
    OpenDocument *clean = controller.openContinuing(same, Scenario::decode(readFile(same)));
    EXPECT_FALSE(clean->isEdited());
}

TEST_F(DocumentControllerTest, FlushWritesPendingEditsAtOnce)
{
    const QString path = file(u"Plan.json"_s, named(u"Plan"_s));
    OpenDocument *document = controller.open(path);
    edit(document, named(u"Fermé"_s));
    // Writes before it returns, which is why the file can be read on the next line without
    // waiting.
    document->flush();
    EXPECT_EQ(Scenario::decode(readFile(path)).name(), u"Fermé"_s);
}

TEST_F(DocumentControllerTest, SaveAsGivesAnUntitledDocumentItsFile)
{
    OpenDocument *document =
        controller.openUntitled(ScenarioDocument(named(u"Neuf"_s), true, false));
    EXPECT_TRUE(document->isUntitled());
    const QString path = m_dir.filePath(u"Neuf.json"_s);
    document->saveAs(path);
    EXPECT_EQ(document->filePath(), path);
    // The controller finds the document under its new path, so lookup by file follows the save.
    EXPECT_EQ(controller.documentForFile(path), document);
    EXPECT_EQ(Scenario::decode(readFile(path)).name(), u"Neuf"_s);
}

TEST_F(DocumentControllerTest, AnUnreadableFileOpensNothing)
{
    // A file that is missing and one that cannot be parsed both end in UserError, and neither may
    // leave a document behind.
    EXPECT_THROW(controller.open(m_dir.filePath(u"missing.json"_s)), UserError);
    const QString bad = m_dir.filePath(u"bad.json"_s);
    writeFile(bad, "{ not json");
    EXPECT_THROW(controller.open(bad), UserError);
    EXPECT_TRUE(controller.documents().isEmpty());
}

TEST_F(DocumentControllerTest, ANonJSONDocumentIsNeverSavedInPlace)
{
    const QString path = m_dir.filePath(u"Cours.md"_s);
    writeFile(path, "# Cours\n\n## Moment\n\n- Lire\n");
    OpenDocument *document = controller.open(path);
    const QByteArray before = readFile(path);
    edit(document, named(u"Autre"_s));
    L10n::Scope en(u"en"_s);
    try {
        document->save();
        // Ends the test at once, so the checks below run only after save() has refused.
        FAIL() << "saved in place";
    } catch (const ScenarioError &error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
    // Autosave has to hold back as well, so its delay is allowed to pass before the bytes are
    // compared.
    spin(OpenDocument::autosaveDelayMs + 100);
    EXPECT_EQ(readFile(path), before);
    // The refused save must not mark the document as clean, or the edit would seem to be stored.
    EXPECT_TRUE(document->isEdited());
}

// The file manager, the start window and the import command all open through the controller.
TEST_F(DocumentControllerTest, WordExcelAndHTMLFilesOpenAsScenarios)
{
    for (const QString &name :
         {u"libreoffice-scenario.docx"_s, u"libreoffice-table.xlsx"_s, u"browser-page.html"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = m_dir.filePath(name);
        // Works on a copy in the temporary folder, so the fixture stays as it is. A failed copy
        // stops the test before open() could fail for a less clear reason.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETRA_FIXTURES "/import/office/") + name, path));
        OpenDocument *document = controller.open(path);
        ASSERT_NE(document, nullptr);
        // All three files describe the same scenario, so one name and one count of moments serve
        // for every format.
        EXPECT_EQ(document->currentScenario().name(), u"Atelier d’écriture"_s);
        EXPECT_EQ(document->currentScenario().moments().size(), 2);
        controller.close(document);
    }
}

} // namespace
