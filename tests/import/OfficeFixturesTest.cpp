/*
 * Checks real office and web files at two levels. The first test compares the plain text given by
 * the format readers with a stored transcript for each fixture. The second sends the same files
 * through the full importer and compares the scenario's name, moment titles and activity
 * durations. When both fail for a file, the reader's text is the place to start, since it shows
 * the difference before it is turned into moments and activities.
 */
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// Files written by LibreOffice, pandoc, the npm docx and exceljs packages and a browser engine;
// tests/fixtures/import/office/README.md says how each was made.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMETRA_FIXTURES "/import/office/") + name);
    // GoogleTest's fatal assertions need a function returning void, so a file that does not open
    // is reported by name and the test goes on with empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QString rowsText(const ScenarioTableReader::Rows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines << row.join(u" | "_s);
    return lines.join(u'\n') + u'\n';
}

// The suffix picks the reader and is matched with its case. A name ending in neither .xlsx nor
// .docx is decoded to text first and then read as HTML.
QString readerText(const QString &name)
{
    const QByteArray bytes = fixture(name);
    if (name.endsWith(u".xlsx"))
        return rowsText(ScenarioOfficeReader::spreadsheet(bytes));
    if (name.endsWith(u".docx"))
        return ScenarioOfficeReader::word(bytes);
    return ScenarioOfficeReader::html(ScenarioImporter::text(bytes));
}

const QString fixtures[] = {u"libreoffice-scenario.docx"_s, u"pandoc-scenario.docx"_s,
                            u"docx-scenario.docx"_s,        u"libreoffice-table.xlsx"_s,
                            u"exceljs-table.xlsx"_s,        u"browser-page.html"_s};

TEST(OfficeFixtures, ReadersGiveTheExpectedText)
{
    for (const QString &name : fixtures) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TEXT(readerText(name),
                    QString::fromUtf8(fixture(u"expected/"_s + name + u".txt"_s)));
    }
}

TEST(OfficeFixtures, ImportAsScenarios)
{
    struct Expected
    {
        QString name;
        QList<QList<double>> durations; // per moment
    };
    const Expected word = {u"Atelier d’écriture"_s, {{15}, {40}}};
    const Expected table = {u"Atelier d’écriture"_s, {{15, 5}, {40}}};
    const std::pair<QString, Expected> cases[] = {
        {u"libreoffice-scenario.docx"_s, word},
        {u"pandoc-scenario.docx"_s, word},
        {u"docx-scenario.docx"_s, word},
        {u"libreoffice-table.xlsx"_s, table},
        {u"exceljs-table.xlsx"_s, {u"Sans titre"_s, {{15, 5}, {40}}}},
        {u"browser-page.html"_s, {u"Atelier d’écriture"_s, {{}, {}}}},
    };
    for (const auto &[file, expected] : cases) {
        SCOPED_TRACE(file.toStdString());
        const Scenario scenario = ScenarioImporter::decode(fixture(file), file);
        EXPECT_EQ(scenario.name(), expected.name);
        EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s, u"Rédaction"_s}));
        QList<QList<double>> durations;
        for (const Moment &moment : scenario.moments()) {
            // The list goes in before the activities are looked at, so that a moment without
            // activities still counts: browser-page.html must give two empty lists, not an empty
            // result.
            durations.append(QList<double>());
            for (const Activity &activity : moment.activities())
                durations.last().append(activity.duration());
        }
        EXPECT_EQ(durations, expected.durations);
    }
}

} // namespace
} // namespace lumetra
