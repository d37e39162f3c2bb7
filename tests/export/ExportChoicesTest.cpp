/*
 * Checks the choices behind an export: format, student or teacher version and selected moments,
 * and how they decide the header, footer, file name and content type. The same object builds the
 * bytes and saves them, in two separate steps; both report failure through a false result and a
 * message in error(). Expected texts are literals in one language, so the tests depend on the
 * language in effect.
 */
#include "export/ScenarioExportChoices.h"
#include "model/L10n.h"
#include "support/TestEnvironment.h"
#include "support/export/ExportSamples.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(ExportChoices, StartsWithJsonTeacherAndEveryMoment)
{
    // Pins the language, because the header, footer and fallback title below are compared with
    // French literals.
    L10n::Scope fr(u"fr"_s);
    ScenarioExportChoices choices(test::sampleScenario());
    EXPECT_EQ(choices.format(), ScenarioFormat::json);
    EXPECT_FALSE(choices.students());
    EXPECT_FALSE(choices.error());
    EXPECT_EQ(choices.selected(), (QSet<QString>{u"M-1"_s, u"M-2"_s, u"M-3"_s}));
    EXPECT_EQ(choices.momentsHeader(), u"Moments à exporter (3/3)"_s);
    EXPECT_EQ(choices.versionFooter(), u"Toutes les informations du scénario pédagogique."_s);
    EXPECT_EQ(ScenarioExportChoices::momentLabel(*choices.scenario().moment(1)), u"Sans titre"_s);
    EXPECT_EQ(choices.proposedFileName(), u"Cours 3-4 : l’eau.json"_s);
}

TEST(ExportChoices, TogglesHeaderAndExportButton)
{
    L10n::Scope en(u"en"_s);
    ScenarioExportChoices choices(test::sampleScenario());
    // Deselecting all three gives 0/3 and blocks the export; one moment picked again is enough to
    // allow it.
    for (const QString &id : {u"M-1"_s, u"M-2"_s, u"M-3"_s})
        choices.setSelected(id, false);
    EXPECT_FALSE(choices.canExport());
    EXPECT_EQ(choices.momentsHeader(), u"Moments to export (0/3)"_s);
    choices.setSelected(u"M-2"_s, true);
    EXPECT_TRUE(choices.canExport());
    EXPECT_TRUE(choices.isSelected(u"M-2"_s));

    choices.setStudents(true);
    choices.setFormat(ScenarioFormat::word);
    EXPECT_EQ(choices.proposedFileName(), u"Cours 3-4 : l’eau — students.docx"_s);
    EXPECT_EQ(choices.versionFooter(),
              u"The moments, the activities and the instructions meant for students."_s);

    // Without moments there is nothing to choose and the export stays possible.
    ScenarioExportChoices empty(Scenario::blank());
    EXPECT_TRUE(empty.canExport());
    EXPECT_EQ(empty.momentsHeader(), u"Moments to export (0/0)"_s);
}

TEST(ExportChoices, BuildAndSaveReportFailuresInsteadOfThrowing)
{
    ScenarioExportChoices choices(test::sampleScenario());
    choices.setFormat(ScenarioFormat::csv);
    const auto bytes = choices.build();
    ASSERT_TRUE(bytes);
    // The CSV must open with the UTF-8 byte order mark, which spreadsheet programs use to
    // recognise the encoding.
    EXPECT_TRUE(bytes->startsWith("\xEF\xBB\xBF"));

    const QString path = QDir(test::homeFolder()).filePath(u"export.csv"_s);
    EXPECT_TRUE(choices.save(path, *bytes));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), *bytes);
    EXPECT_FALSE(choices.error());

    // Saving isn't expected to create a missing parent folder: it fails, and the message carries
    // the path.
    EXPECT_FALSE(choices.save(QDir(test::homeFolder()).filePath(u"absent/x.csv"_s), *bytes));
    // Our message around the system's reason, as the other writers give it.
    ASSERT_TRUE(choices.error());
    EXPECT_TRUE(choices.error()->startsWith(u"Impossible d’écrire « "_s))
        << choices.error()->toStdString();
    EXPECT_TRUE(choices.error()->endsWith(u"absent/x.csv » : Le dossier n’existe pas."_s));

    // JSON has no way to write NaN, so a build in the starting JSON format fails and must say why.
    JSONObject fields = Scenario::blank().fields;
    fields.insert(u"bad"_s, std::numeric_limits<double>::quiet_NaN());
    // The braces are needed: with parentheses this line would declare a function called nan taking
    // a Scenario named fields.
    ScenarioExportChoices nan{Scenario(fields)};
    EXPECT_FALSE(nan.build());
    ASSERT_TRUE(nan.error());
    EXPECT_FALSE(nan.error()->isEmpty());
}

TEST(ExportChoices, SavesAnExportedFileOfTheFormatsType)
{
    L10n::Scope fr(u"fr"_s);
    ScenarioExportChoices choices(test::sampleScenario());
    const std::pair<ScenarioFormat, QString> types[] = {
        {ScenarioFormat::json, u"application/json"_s},
        {ScenarioFormat::markdown, u"text/markdown"_s},
        {ScenarioFormat::html, u"text/html"_s},
        {ScenarioFormat::word,
         u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
        {ScenarioFormat::excel,
         u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
        {ScenarioFormat::csv, u"text/csv"_s}};
    // The loop ends on csv, the last entry, so the folder check below runs with that format.
    for (const auto &[format, type] : types) {
        choices.setFormat(format);
        EXPECT_EQ(choices.contentType(), type) << ScenarioFormats::rawValue(format).toStdString();
    }

    // A folder in the way is named as the exported file names it, and stays.
    const QDir home(test::homeFolder());
    ASSERT_TRUE(home.mkpath(u"dossier.csv"_s));
    EXPECT_FALSE(choices.save(home.filePath(u"dossier.csv"_s), "x"));
    // Only the file name appears here, without the path or the system's reason that the missing
    // folder message gives.
    EXPECT_EQ(choices.error(), u"Impossible d’écrire le fichier « dossier.csv »."_s);
    EXPECT_TRUE(QFileInfo(home.filePath(u"dossier.csv"_s)).isDir());
}
