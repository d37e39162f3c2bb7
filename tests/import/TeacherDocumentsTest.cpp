// Documents written the way teachers write their own, by the programs they use;
// tests/fixtures/import/teachers/make-fixtures.sh makes them.
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTrip.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    // The name may include a subfolder, as with "sources/teacher-table.csv".
    QFile file(QStringLiteral(LUMETRA_FIXTURES "/import/teachers/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace

TEST(TeacherDocuments, TablesOfActivitiesTitleRowsAndUntakenTextSaid)
{
    L10n::Scope fr(u"fr"_s);
    // An empty content means that the body is compared with the one kept from the workbook.
    // dropped is the expected number of paragraphs that found no place in the scenario.
    const struct
    {
        QString file;
        QString name;
        std::string content;
        qsizetype dropped;
    } cases[] = {
        // The sentence under the first session and the column of materials have no place.
        {u"teacher-plan.docx"_s, u"L’eau dans tous ses états"_s,
         "moment: Découvrir\n  objectives: \n  intentions: \n  notes: \n"
         "  activity: Observer / 20\n    description: \n"
         "    instructions: Regardez le verre d’eau et notez ce qui change.\n    notes: \n"
         "  activity: Débattre / 15\n    description: \n"
         "    instructions: Dites ce que vous avez vu.\n    notes: \n"
         "moment: Conclure\n  objectives: \n  intentions: \n  notes: \n"
         "  activity: Écrire un bilan / 30\n"
         "    description: Chacun rédige trois phrases.\n    instructions: \n    notes: ",
         2},
        {u"teacher-table.xlsx"_s, u"Séquence : l’eau dans tous ses états"_s,
         "moment: Découvrir\n  objectives: \n  intentions: \n  notes: \n"
         "  activity: Observer / 20\n    description: \n    instructions: \n    notes: \n"
         "  activity: Débattre / 15\n    description: \n    instructions: \n    notes: \n"
         "moment: Conclure\n  objectives: \n  intentions: \n  notes: \n"
         "  activity: Écrire un bilan / 30\n    description: \n    instructions: \n    notes: ",
         0},
        {u"sources/teacher-table.csv"_s, u"Séquence : l’eau dans tous ses états"_s, {}, 0},
    };
    // Holds the workbook's body for the CSV case. The workbook has to stay before the CSV in the
    // list, or the CSV would be compared with an empty string.
    std::string table;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ScenarioImporter::Report report;
        const Scenario scenario = ScenarioImporter::decode(fixture(c.file), c.file, &report);
        EXPECT_EQ(scenario.name(), c.name);
        const std::string content = test::roundTripContent(scenario, false);
        // What precedes the first moment is left out of the comparison; the name has its own check
        // above. Without any moment, find() returns npos and substr() throws, which fails the
        // test.
        const std::string body = content.substr(content.find("moment: "));
        // The CSV that Calc read gives the workbook's scenario.
        EXPECT_EQ(body, c.content.empty() ? table : c.content);
        if (c.file.endsWith(u"xlsx"_s))
            table = body;
        EXPECT_EQ(report.droppedParagraphs, c.dropped);
        // The two kinds of source report the materials column differently. The tables name it
        // here, while in the Word document it is one of the two dropped paragraphs and no column
        // is listed.
        EXPECT_EQ(report.ignoredColumns,
                  c.file.endsWith(u"docx"_s) ? QStringList() : QStringList({u"Matériel"_s}));
    }
    // The French scope is still alive; the inner one takes over for the rest of the test.
    L10n::Scope en(u"en"_s);
    // A report with both kinds of loss gives both sentences, in the plural, with the column names
    // in their own order and in the quotation marks of the language.
    EXPECT_EQ(ScenarioImporter::notice({2, {u"Matériel"_s, u"Salle"_s}}),
              u"2 paragraphs of the document were not imported: they belong to no session or "
              u"activity. The columns “Matériel”, “Salle” of the table were not imported: the "
              u"scenario has no place for them."_s);
}
