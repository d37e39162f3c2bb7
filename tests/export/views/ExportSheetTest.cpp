#include "export/views/ExportSheet.h"

#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "support/QtPrinting.h"
#include "support/TestEnvironment.h"
#include "support/export/ExportSamples.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <limits>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Three moments M-1, M-2 (untitled), M-3, named "Cours 3/4 : l’eau".
using test::sampleScenario;

// A file that cannot be opened reads as empty, which then differs from the content a test expects.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest creates a new fixture for each test, so the folder, the counter and the recorded
// values start afresh. Sheets are locals of the test body and are destroyed before the fixture
// that their callback refers to.
class ExportSheetTest : public ::testing::Test
{
protected:
    // Builds the sheet with a save panel that records what it was offered and answers `answer`.
    std::unique_ptr<ExportSheet> makeSheet(const Scenario &scenario)
    {
        auto sheet = std::make_unique<ExportSheet>(scenario, folder.path());
        // The callback reads answer when the panel would open, so a test may still change it after
        // the sheet is built. An empty answer stands for a cancelled panel.
        sheet->setAskPath([this](QWidget *, const QString &proposed, const QString &filter) {
            ++asked;
            proposedPath = proposed;
            offeredFilter = filter;
            return answer;
        });
        // The sheet has to be shown, because tests tell from its visibility whether it closed.
        sheet->show();
        return sheet;
    }

    // A missing label gives a readable text, so the comparison fails with a clear message instead
    // of dereferencing null.
    static QString text(const ExportSheet &sheet, const QString &name)
    {
        const auto *label = sheet.findChild<QLabel *>(name);
        return label ? label->text() : u"<missing>"_s;
    }
    // The boxes share one object name, and tests rely on their order being that of the moments.
    static QList<QCheckBox *> toggles(const ExportSheet &sheet)
    {
        return sheet.findChildren<QCheckBox *>(u"moment"_s);
    }
    static QPushButton *button(const ExportSheet &sheet, const QString &name)
    {
        return sheet.findChild<QPushButton *>(name);
    }
    // Visibility is asked relative to the sheet, so the answer concerns the error area and does
    // not depend on the sheet being on screen.
    static bool errorShown(const ExportSheet &sheet)
    {
        return sheet.findChild<QWidget *>(u"error"_s)->isVisibleTo(&sheet);
    }
    // sendEvent delivers the key at once and directly to the sheet, so neither focus nor an event
    // loop is needed.
    static void press(ExportSheet &sheet, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&sheet, &event);
    }

    // Qt replaces the XXXXXX with unique characters and removes the folder when the fixture is
    // destroyed.
    QTemporaryDir folder{QDir(test::homeFolder()).filePath(u"sheet-XXXXXX"_s)};
    QString answer;
    int asked = 0;
    QString proposedPath;
    QString offeredFilter;
};

TEST_F(ExportSheetTest, OpensOnEveryMomentAndTogglesChangeTheCounts)
{
    L10n::Scope fr(u"fr"_s);
    auto sheet = makeSheet(sampleScenario());
    EXPECT_EQ(sheet->size(), QSize(540, 560));

    // These labels are looked up by their text, among all the labels of the sheet.
    QStringList labels;
    for (const QLabel *label : sheet->findChildren<QLabel *>())
        labels << label->text();
    for (const QString &fixed : {u"Exporter le scénario"_s, u"Contenu"_s, u"Format"_s})
        EXPECT_TRUE(labels.contains(fixed)) << fixed.toStdString();
    EXPECT_EQ(button(*sheet, u"teacher"_s)->text(), u"Enseignant"_s);
    EXPECT_EQ(button(*sheet, u"students"_s)->text(), u"Élève"_s);
    EXPECT_TRUE(button(*sheet, u"teacher"_s)->isChecked());
    EXPECT_EQ(button(*sheet, u"close"_s)->text(), u"Fermer"_s);
    EXPECT_EQ(button(*sheet, u"export"_s)->text(), u"Exporter…"_s);
    EXPECT_EQ(sheet->findChild<QComboBox *>(u"format"_s)->currentText(), u"JSON"_s);
    EXPECT_EQ(text(*sheet, u"versionFooter"_s),
              u"Toutes les informations du scénario pédagogique."_s);
    EXPECT_FALSE(errorShown(*sheet));

    EXPECT_EQ(text(*sheet, u"momentsHeader"_s), u"Moments à exporter (3/3)"_s);
    const QList<QCheckBox *> boxes = toggles(*sheet);
    ASSERT_EQ(boxes.size(), 3);
    // The second moment has no title and shows this text in its place.
    EXPECT_EQ(boxes[1]->text(), u"Sans titre"_s);
    for (QCheckBox *box : boxes) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isVisibleTo(sheet.get()));
    }

    boxes[0]->click();
    EXPECT_EQ(text(*sheet, u"momentsHeader"_s), u"Moments à exporter (2/3)"_s);
    boxes[1]->click();
    boxes[2]->click();
    EXPECT_EQ(text(*sheet, u"momentsHeader"_s), u"Moments à exporter (0/3)"_s);
    EXPECT_FALSE(button(*sheet, u"export"_s)->isEnabled());
    // Return starts an export elsewhere, so with no moment ticked it must be refused just as the
    // disabled button is.
    press(*sheet, Qt::Key_Return);
    EXPECT_EQ(asked, 0);

    boxes[2]->click();
    EXPECT_EQ(text(*sheet, u"momentsHeader"_s), u"Moments à exporter (1/3)"_s);
    EXPECT_TRUE(button(*sheet, u"export"_s)->isEnabled());
    // The selection holds moment ids, not positions in the list.
    EXPECT_EQ(sheet->choices().selected(), QSet<QString>{u"M-3"_s});
}

TEST_F(ExportSheetTest, ScenarioWithoutMomentsCanBeExported)
{
    L10n::Scope en(u"en"_s);
    auto sheet = makeSheet(Scenario::blank());
    EXPECT_TRUE(toggles(*sheet).isEmpty());
    EXPECT_EQ(text(*sheet, u"momentsHeader"_s), u"Moments to export (0/0)"_s);
    EXPECT_EQ(button(*sheet, u"close"_s)->text(), u"Close"_s);
    EXPECT_EQ(button(*sheet, u"students"_s)->text(), u"Student"_s);
    // Having no moments at all, 0/0, allows an export, unlike 0/3 where the user has unticked them
    // all.
    ASSERT_TRUE(button(*sheet, u"export"_s)->isEnabled());
    button(*sheet, u"export"_s)->click();
    EXPECT_EQ(asked, 1);
}

// The version and format pick the proposed name and the one file type the panel accepts.
TEST_F(ExportSheetTest, ChoicesShapeTheProposedFileAndFilter)
{
    L10n::Scope fr(u"fr"_s);
    struct Case
    {
        int formatIndex;
        bool students;
        QString fileName;
        QString filter;
    };
    // The slash of "Cours 3/4" cannot stand in a file name and becomes a hyphen, while the colon
    // stays. The student version adds its suffix before the extension. The first number is the
    // position in the format list, so reordering that list breaks these cases.
    const Case cases[] = {
        {0, false, u"Cours 3-4 : l’eau.json"_s, u"JSON (*.json)"_s},
        {1, true, u"Cours 3-4 : l’eau — élèves.md"_s, u"Markdown (*.md)"_s},
        {2, false, u"Cours 3-4 : l’eau.html"_s, u"HTML (*.html)"_s},
        {3, true, u"Cours 3-4 : l’eau — élèves.docx"_s, u"Word (*.docx)"_s},
        {4, false, u"Cours 3-4 : l’eau.xlsx"_s, u"Excel (*.xlsx)"_s},
        {5, true, u"Cours 3-4 : l’eau — élèves.csv"_s, u"CSV (*.csv)"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // A new sheet for each case starts again from JSON and the teacher version.
        auto sheet = makeSheet(sampleScenario());
        sheet->findChild<QComboBox *>(u"format"_s)->setCurrentIndex(c.formatIndex);
        if (c.students) {
            button(*sheet, u"students"_s)->click();
            EXPECT_EQ(text(*sheet, u"versionFooter"_s),
                      u"Les moments, les activités et les consignes destinées aux élèves."_s);
        }
        EXPECT_EQ(sheet->choices().students(), c.students);

        EXPECT_EQ(sheet->choices().proposedFileName(), c.fileName);
        EXPECT_EQ(ExportSheet::fileFilter(sheet->choices().format()), c.filter);

        // The user cancels: not an error, the sheet stays.
        answer.clear();
        // The counter belongs to the fixture and would otherwise carry over from the previous
        // case.
        asked = 0;
        button(*sheet, u"export"_s)->click();
        EXPECT_TRUE(sheet->isVisible());
        // The error is looked at after the click, since the data is built during the export.
        if (sheet->choices().error()) {
            // A format whose writer refuses shows why and never opens the panel.
            EXPECT_EQ(asked, 0);
            EXPECT_TRUE(errorShown(*sheet));
            continue;
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(proposedPath, QDir(folder.path()).filePath(c.fileName));
        EXPECT_EQ(offeredFilter, c.filter);
        EXPECT_FALSE(errorShown(*sheet));
        // The recorded path was just a proposal; cancelling must leave no file behind.
        EXPECT_FALSE(QFile::exists(proposedPath));
    }
}

TEST_F(ExportSheetTest, SavesTheChosenFileAndCloses)
{
    L10n::Scope fr(u"fr"_s);
    const QString path = QDir(folder.path()).filePath(u"cours.json"_s);
    {
        // An older file is already at the target, so the export has to replace it. The block
        // closes it before the sheet writes there.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older export");
    }
    answer = path;
    auto sheet = makeSheet(sampleScenario());
    // Unticks the second moment, which is why M-2 is missing from the ids read back below.
    toggles(*sheet)[1]->click();
    press(*sheet, Qt::Key_Return);

    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->savedPath(), path);
    // Reading the file back as JSON shows that its old content is entirely gone.
    const Scenario back(JSONValue::parse(readFile(path)).toObject());
    EXPECT_EQ(back.name(), u"Cours 3/4 : l’eau"_s);
    QStringList ids;
    for (const Moment &moment : back.moments())
        ids << moment.id();
    EXPECT_EQ(ids, (QStringList{u"M-1"_s, u"M-3"_s}));

    // The student table written as the panel says, byte for byte what the exporter builds.
    const QString csvPath = QDir(folder.path()).filePath(u"élèves.csv"_s);
    answer = csvPath;
    auto students = makeSheet(sampleScenario());
    students->findChild<QComboBox *>(u"format"_s)->setCurrentIndex(5);
    button(*students, u"students"_s)->click();
    button(*students, u"export"_s)->click();
    EXPECT_EQ(students->result(), QDialog::Accepted);
    const QByteArray bytes = readFile(csvPath);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The selection comes from the sheet itself, where all moments are still ticked.
    EXPECT_EQ(bytes, ScenarioExporter::data(sampleScenario(), ScenarioFormat::csv, true,
                                            students->choices().selected()));
}

// The real panel: only the format's type, and a name typed without extension gets it.
TEST_F(ExportSheetTest, SavePanelKeepsTheFormatsType)
{
    L10n::Scope fr(u"fr"_s);
    // Built without makeSheet, so no callback replaces the save panel.
    ExportSheet sheet(sampleScenario(), folder.path());
    sheet.findChild<QComboBox *>(u"format"_s)->setCurrentIndex(1);
    sheet.show();
    QStringList filters;
    QString proposed;
    // The click below does not return until the panel closes. The timer therefore has to be set
    // first, and it fires inside the panel's own event loop.
    QTimer::singleShot(0, &sheet, [&] {
        auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // If no panel is found, the recorded values stay empty and the expectations after the
        // click fail.
        if (!panel)
            return;
        filters = panel->nameFilters();
        proposed = panel->selectedFiles().value(0);
        panel->selectFile(QDir(folder.path()).filePath(u"cours"_s));
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs and completes the name.
        static_cast<QDialog *>(panel)->accept();
    });
    button(sheet, u"export"_s)->click();
    EXPECT_EQ(filters, QStringList{u"Markdown (*.md)"_s});
    EXPECT_EQ(proposed, QDir(folder.path()).filePath(u"Cours 3-4 : l’eau.md"_s));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // "cours" was chosen without an extension, and the Markdown format supplied it.
    EXPECT_EQ(sheet.savedPath(), QDir(folder.path()).filePath(u"cours.md"_s));
    EXPECT_TRUE(readFile(sheet.savedPath()).startsWith("# "));
}

TEST_F(ExportSheetTest, FailuresStayShownAndKeepTheSheetOpen)
{
    L10n::Scope fr(u"fr"_s);
    // The folder "absent" does not exist, so the failure comes at the writing step, after the
    // panel has answered.
    answer = QDir(folder.path()).filePath(u"absent/cours.json"_s);
    auto sheet = makeSheet(sampleScenario());
    button(*sheet, u"export"_s)->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_NE(sheet->result(), QDialog::Accepted);
    // This has to stop the test when there is no error, because the lines below dereference it.
    ASSERT_TRUE(sheet->choices().error());
    EXPECT_FALSE(sheet->choices().error()->isEmpty());
    EXPECT_TRUE(errorShown(*sheet));
    EXPECT_EQ(text(*sheet, u"errorText"_s), *sheet->choices().error());
    EXPECT_FALSE(QFile::exists(answer));

    // A later cancelled save keeps the message.
    answer.clear();
    button(*sheet, u"export"_s)->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(errorShown(*sheet));

    // A writer that fails never opens the panel.
    JSONObject fields = Scenario::blank().fields;
    // JSON has no form for NaN, so the default format cannot be written.
    fields.insert(u"bad"_s, std::numeric_limits<double>::quiet_NaN());
    asked = 0;
    auto broken = makeSheet(Scenario(fields));
    button(*broken, u"export"_s)->click();
    // The data is built before a path is asked for, so the user never picks a name for an export
    // that cannot be made.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(broken->isVisible());
    EXPECT_TRUE(errorShown(*broken));
    EXPECT_EQ(text(*broken, u"errorText"_s), *broken->choices().error());
}

TEST_F(ExportSheetTest, EscapeAndCloseDismissWithoutExporting)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Fermer");
        auto sheet = makeSheet(sampleScenario());
        if (escape)
            press(*sheet, Qt::Key_Escape);
        else
            button(*sheet, u"close"_s)->click();
        EXPECT_FALSE(sheet->isVisible());
        // Both ways out end as a rejected dialog, which a caller can tell from a finished export.
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_EQ(asked, 0);
    }
}

// Set LUMETRA_GRAB to a folder to look at the sheet; otherwise only the drawing is checked.
TEST_F(ExportSheetTest, DrawsTheSheet)
{
    L10n::Scope fr(u"fr"_s);
    // A path in a missing folder makes the export fail, which brings up the message for the second
    // picture.
    answer = QDir(folder.path()).filePath(u"absent/x.json"_s);
    auto sheet = makeSheet(sampleScenario());
    const QImage plain = sheet->grab().toImage();
    // The grabbed image is measured in device pixels, so the expected size grows with the pixel
    // ratio of the screen.
    EXPECT_EQ(plain.size(), QSize(540, 560) * plain.devicePixelRatio());
    button(*sheet, u"export"_s)->click();
    const QImage failed = sheet->grab().toImage();
    // The message must change what is drawn, not just the state of a widget.
    EXPECT_NE(plain, failed);
    const QByteArray grabs = qgetenv("LUMETRA_GRAB");
    if (!grabs.isEmpty()) {
        const QDir dir(QFile::decodeName(grabs));
        plain.save(dir.filePath(u"export-sheet.png"_s));
        failed.save(dir.filePath(u"export-sheet-error.png"_s));
    }
}

} // namespace

namespace {

// Regression: accepting the replace prompt on the scenario's own file replaced the document.
TEST_F(ExportSheetTest, AnExportNeverReplacesTheFileOfAnOpenDocument)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario scenario = sampleScenario();
    // This is the name the sheet would propose by itself, so the document sits exactly where a
    // default export would go.
    const QString own = ScenarioExporter::fileName(scenario, false, ScenarioFormat::json);
    const QString documentPath = QDir(folder.path()).filePath(own);
    {
        QFile document(documentPath);
        ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        document.write("the open document");
    }
    // The same file written another way, as the save panel may hand it back.
    const QString sameFile = folder.path() + u"/./"_s + own;
    // The link has another name and still leads to the document, so comparing path texts would not
    // be enough to notice it.
    QFile::link(documentPath, QDir(folder.path()).filePath(u"link.json"_s));

    for (const QString &chosen :
         {documentPath, sameFile, QDir(folder.path()).filePath(u"link.json"_s)}) {
        SCOPED_TRACE(chosen.toStdString());
        answer = chosen;
        auto sheet = makeSheet(scenario);
        // The sheet has to know the open files before the click, since both the proposal and the
        // refusal depend on them.
        sheet->setDocumentFiles({documentPath});
        button(*sheet, u"export"_s)->click();
        // The panel is already offered a free name here. The preset answer plays a user who picks
        // the document all the same.
        EXPECT_EQ(QFileInfo(proposedPath).fileName(), u"Cours 3-4 : l’eau (export).json"_s);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_TRUE(errorShown(*sheet));
        EXPECT_EQ(text(*sheet, u"errorText"_s),
                  u"Ce fichier est celui d’un scénario ouvert. Choisissez un autre nom pour "
                  u"l’export."_s);
        // The content is compared as well, because a refusal that came after writing would still
        // show the message.
        EXPECT_EQ(readFile(documentPath), QByteArray("the open document"));
    }

    // A taken suffix moves on to a numbered one; other files export as before.
    ScenarioExportChoices choices(scenario);
    choices.setDocumentFiles(
        {documentPath, QDir(folder.path()).filePath(u"Cours 3-4 : l’eau (export).json"_s)});
    EXPECT_EQ(choices.proposedFileName(folder.path()), u"Cours 3-4 : l’eau (export 2).json"_s);
    // In another folder the name does not clash with an open document, so it is proposed without a
    // suffix.
    EXPECT_EQ(choices.proposedFileName(QDir::tempPath()), own);
    {
        L10n::Scope en(u"en"_s);
        // The suffix is the same word in English, so the proposed name does not change with the
        // language.
        EXPECT_EQ(choices.proposedFileName(folder.path()), u"Cours 3-4 : l’eau (export 2).json"_s);
    }
    // A different name in the same folder is accepted, so what is protected is the document's file
    // and not its folder.
    answer = QDir(folder.path()).filePath(u"autre.json"_s);
    auto sheet = makeSheet(scenario);
    sheet->setDocumentFiles({documentPath});
    button(*sheet, u"export"_s)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(readFile(documentPath), QByteArray("the open document"));
}

} // namespace
