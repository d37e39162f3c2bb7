/*
 * Checks the tables that a scenario exports as CSV and Excel, from the header row down to the
 * bytes written. Data passes through scoped, which takes the chosen moments, then rows, which
 * gives lists of strings, and then csv or workbook, which encode those lists; excel goes from
 * scenario to file in one call. An L10n::Scope has to be alive while rows are built or a workbook
 * is written, because the headers and the sheet name follow the language. Results are compared
 * with literals, with golden files and with what openpyxl and unzip read back, and a test is
 * skipped when its outside reader is not available.
 */
#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "support/export/ExportPeers.h"
#include "support/export/ExportSamples.h"
#include "support/export/GoldenFile.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Overlays the given keys on the metadata of a blank scenario, so keys not named keep their blank
// values. The single moment gives rows exactly one line of data, at index 1 below the headers.
Scenario withMeta(JSONObject extra)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    for (const auto &[key, value] : extra)
        meta.insert(key, value);
    scenario.fields.insert(u"meta"_s, meta);
    scenario.setMoments({Moment::blank(u"M"_s)});
    return scenario;
}

// Column by its 1-based number in the teacher table.
QString cell(const ScenarioExporter::Table &table, int row, int column)
{
    // QList::value gives a default for an index out of range, so a missing row or column reads as
    // an empty string instead of stopping the test. Column 1 is index 0.
    return table.value(row).value(column - 1);
}

// The language in force at the call decides the headers, so callers open their L10n::Scope first.
// The same students flag has to reach both scoped and rows.
ScenarioExporter::Table sampleRows(bool students)
{
    const Scenario sample = test::sampleScenario();
    return ScenarioExporter::rows(
        ScenarioExporter::scoped(sample, students, test::allMoments(sample)), students);
}

} // namespace

TEST(TableExport, HeadersOfEachVersionAndLanguage)
{
    EXPECT_EQ(ScenarioExporter::frenchHeaders().size(), 34);
    EXPECT_EQ(ScenarioExporter::englishHeaders().size(), 34);
    EXPECT_EQ(ScenarioExporter::frenchStudentHeaders().size(), 6);
    EXPECT_EQ(ScenarioExporter::englishStudentHeaders().size(), 6);
    // The teacher header has a straight apostrophe and the student header below a typographic one,
    // so the two French texts are not interchangeable.
    EXPECT_EQ(ScenarioExporter::frenchHeaders()[5], u"N° d'activité"_s);
    EXPECT_EQ(ScenarioExporter::frenchStudentHeaders()[3], u"N° d’activité"_s);
    EXPECT_EQ(ScenarioExporter::englishHeaders()[32], u"Objectives"_s);
    {
        // The inner block ends the English scope before the French one starts.
        L10n::Scope en(u"en"_s);
        EXPECT_EQ(sampleRows(false)[0], ScenarioExporter::englishHeaders());
        EXPECT_EQ(sampleRows(true)[0], ScenarioExporter::englishStudentHeaders());
    }
    L10n::Scope fr(u"fr"_s);
    EXPECT_EQ(sampleRows(false)[0], ScenarioExporter::frenchHeaders());
    // A blank scenario has no moments, so the header row is all that is left.
    EXPECT_EQ(ScenarioExporter::rows(Scenario::blank(), false).size(), 1);
}

TEST(TableExport, TeacherRowsOfTheSample)
{
    L10n::Scope fr(u"fr"_s);
    const ScenarioExporter::Table table = sampleRows(false);
    // Two activities, a moment without any (one row), three activities.
    ASSERT_EQ(table.size(), 1 + 2 + 1 + 3);
    // The row of the moment without activities is as wide as the others, which keeps the columns
    // aligned.
    for (const QStringList &row : table)
        EXPECT_EQ(row.size(), 34);
    // Columns 1 to 19 describe the moment and its activity. In the last of them an empty entry
    // keeps its place between separators, hence "comp-1 |  | comp-3".
    EXPECT_EQ(table[1].mid(0, 19),
              (QStringList{u"1"_s, u"Ouverture"_s, u"- Identifier\n- Décrire"_s,
                           u"Partir de l’expérience."_s, u"Salle 12."_s, u"1"_s,
                           u"Lecture <guidée> & questions"_s, u"read"_s, u"45.0"_s, u"subgroups"_s,
                           u"guided"_s, u"sync"_s, u"onsite"_s, u"formative"_s, u"3"_s,
                           u"Lire le document\net noter $E = mc^2$."_s,
                           u"Lisez « le texte » puis répondez."_s, u"Prévoir 5 min \"de marge\"."_s,
                           u"comp-1 |  | comp-3"_s}));
    // Columns 20 to 34 describe the scenario as a whole: 19 + 15 = 34. The final cell ends in a
    // separator because its second entry is empty.
    EXPECT_EQ(
        table[1].mid(19),
        (QStringList{u"Cours 3/4 : l’eau"_s, u"hybrid"_s, u"fr"_s, u"2de"_s, u"28.0"_s, QString(),
                     u"M. Dupont"_s, u"195.0 min"_s, u"1572.5 min"_s, u"6.0"_s,
                     u"Une séquence sur l’eau\nen deux temps."_s, u"Programme de 2de, thème 3."_s,
                     QString(), u"Élèves de seconde."_s, u"Décrire le cycle de l’eau | "_s}));
    EXPECT_EQ(cell(table, 2, 6), u"2"_s);
    // Column 15 holds either a number, as the "3" in row 1, or a word such as this one.
    EXPECT_EQ(cell(table, 2, 15), u"not_applicable"_s);
    // The moment without activities: activity columns empty, not the placeholder's defaults.
    EXPECT_EQ(cell(table, 3, 1), u"2"_s);
    // Columns 6 to 19 are those that belong to an activity.
    for (int column = 6; column <= 19; ++column)
        EXPECT_EQ(cell(table, 3, column), QString()) << column;
    // The scenario columns are filled even where the activity columns are empty.
    EXPECT_EQ(cell(table, 3, 20), u"Cours 3/4 : l’eau"_s);
    // Activity numbers restart; durations missing, textual and fractional.
    EXPECT_EQ(cell(table, 4, 1), u"3"_s);
    EXPECT_EQ(cell(table, 4, 6), u"1"_s);
    EXPECT_EQ(cell(table, 4, 9), u"10.0"_s);
    EXPECT_EQ(cell(table, 4, 15), u"undecided"_s);
    // A carriage return followed by a line feed stays as it is inside a cell.
    EXPECT_EQ(cell(table, 4, 17), u"Débattez.\r\nConcluez."_s);
    EXPECT_EQ(cell(table, 5, 9), u"0.0"_s);
    EXPECT_EQ(cell(table, 5, 8), u"mystery"_s);
    EXPECT_EQ(cell(table, 6, 9), u"7.5"_s);
}

TEST(TableExport, StudentRowsOfTheSample)
{
    L10n::Scope fr(u"fr"_s);
    const ScenarioExporter::Table table = sampleRows(true);
    // One header row and the same six data rows as in the teacher table, 2 + 1 + 3.
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(table[1], (QStringList{u"Cours 3/4 : l’eau"_s, u"1"_s, u"Ouverture"_s, u"1"_s,
                                     u"Lecture <guidée> & questions"_s,
                                     u"Lisez « le texte » puis répondez."_s}));
    // The second moment has neither title nor activities, so the scenario name and the moment
    // number are all it shows.
    EXPECT_EQ(table[3], (QStringList{u"Cours 3/4 : l’eau"_s, u"2"_s, QString(), QString(),
                                     QString(), QString()}));
    // Row 6 is the third activity of the third moment, counted from 1 within that moment.
    EXPECT_EQ(table[6][3], u"3"_s);
}

TEST(TableExport, LearningTimeAndMetadataCells)
{
    // Column 27 is days × hours per day × 60, plus hours × 60, plus minutes. Two days of 6 hours,
    // 3 hours and 15 minutes give 720 + 180 + 15 = 915. Without dayHours a day counts 7 hours, so
    // two days give 840, whereas an explicit null counts as zero. Days given as text count as zero
    // too, which leaves the 7.5 minutes alone. In the text columns a number is printed, but an
    // array or a boolean gives an empty cell.
    const struct
    {
        JSONObject meta;
        // Counted from 1, as cell expects.
        int column;
        QString expected;
    } cases[] = {
        {{{u"learningDays"_s, 2}, {u"dayHours"_s, JSONValue()}}, 27, u"0.0 min"_s},
        {{{u"learningDays"_s, 2}}, 27, u"840.0 min"_s},
        {{{u"learningDays"_s, 2},
          {u"dayHours"_s, 6},
          {u"learningHours"_s, 3},
          {u"learningMinutes"_s, 15}},
         27,
         u"915.0 min"_s},
        {{{u"learningDays"_s, u"2"_s}, {u"learningMinutes"_s, 7.5}}, 27, u"7.5 min"_s},
        {{{u"dayHours"_s, 7}}, 29, u"7.0"_s},
        {{{u"designers"_s, JSONArray{u"A"_s}}}, 25, QString()},
        {{{u"trainers"_s, true}}, 26, QString()},
        {{{u"schoolLevel"_s, 1.25}}, 23, u"1.25"_s},
        {{{u"sliders"_s, u"x"_s}}, 34, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        Scenario scenario = withMeta(c.meta);
        // A case that leaves out dayHours means the key is absent, so whatever the blank scenario
        // holds there has to go. The case with a null names the key and therefore keeps it, since
        // absent and null give different times.
        if (!c.meta.contains(u"dayHours"_s)) {
            JSONObject meta = scenario.meta();
            meta.remove(u"dayHours"_s);
            scenario.fields.insert(u"meta"_s, meta);
        }
        EXPECT_EQ(cell(ScenarioExporter::rows(scenario, false), 1, c.column), c.expected);
    }
    // Metadata that is not an object must still give a row. The indexes below count from 0, so 19,
    // 26 and 27 are columns 20, 27 and 28.
    Scenario noMeta = withMeta({});
    noMeta.fields.insert(u"meta"_s, u"not an object"_s);
    const QStringList row = ScenarioExporter::rows(noMeta, false)[1];
    EXPECT_EQ(row[19], QString());
    EXPECT_EQ(row[26], u"0.0 min"_s);
    EXPECT_EQ(row[27], u"0.0 min"_s);
}

TEST(TableExport, CsvOfTheSampleMatchesGolden)
{
    L10n::Scope fr(u"fr"_s);
    const QByteArray teacher = ScenarioExporter::csv(sampleRows(false)).toUtf8();
    EXPECT_TRUE(test::matchesGolden(u"teacher.fr.csv"_s, teacher));
    // The line break separates rows and does not end the last one.
    EXPECT_FALSE(teacher.endsWith("\r\n"));
    // This scope is opened while the French one is still alive, and the inner one decides the
    // language of the rows built below.
    L10n::Scope en(u"en"_s);
    EXPECT_TRUE(test::matchesGolden(u"students.en.csv"_s,
                                    ScenarioExporter::csv(sampleRows(true)).toUtf8()));
}

TEST(TableExport, CsvOfOneMomentAndTwoActivitiesHasThreeLines)
{
    Scenario scenario = withMeta({});
    // This is a copy, so the changed moment has to be put back with setMoments. Dereferencing is
    // possible because withMeta adds one moment.
    Moment moment = *scenario.moment(0);
    moment.setActivities({Activity::blank(), Activity::blank()});
    scenario.setMoments({moment});
    const QByteArray bytes = ScenarioExporter::csv(ScenarioExporter::rows(scenario, true)).toUtf8();
    // The byte order mark is followed at once by the opening quote of the first header.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\""));
    // A header and two activities are three rows, joined by two breaks.
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_FALSE(bytes.endsWith("\n"));
}

TEST(TableExport, ExcelOfTheSampleReadsBackCellForCell)
{
    for (bool students : {false, true}) {
        for (const char *language : {"fr", "en"}) {
            SCOPED_TRACE(std::string(language) + (students ? " students" : " teacher"));
            L10n::Scope scope(QString::fromLatin1(language));
            const Scenario sample = test::sampleScenario();
            const QByteArray xlsx = ScenarioExporter::excel(
                ScenarioExporter::scoped(sample, students, test::allMoments(sample)), students);
            QString skip;
            // A failed read with a reason in skip means the reader could not be used, and the test
            // is skipped. A failed read without a reason falls through to the assertion and fails.
            const auto read = test::readWithOpenpyxl(xlsx, &skip);
            if (!read && !skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            ASSERT_TRUE(read);
            EXPECT_EQ(read->sheets, QStringList{L10n::tr(u"Scénario"_s)});
            // The expected rows are built again inside the same language scope, otherwise the
            // headers would differ.
            EXPECT_EQ(read->rows, sampleRows(students));
        }
    }
}

TEST(TableExport, ExcelOfTheSampleMatchesGoldenAndPassesUnzip)
{
    L10n::Scope fr(u"fr"_s);
    // The golden comparison needs the same bytes on each run, so nothing that varies, such as the
    // current time, may enter the archive.
    const QByteArray xlsx = ScenarioExporter::workbook(sampleRows(false));
    EXPECT_TRUE(test::matchesGolden(u"teacher.fr.xlsx"_s, xlsx));
    const QString path = test::writeTemporary(u"teacher.xlsx"_s, xlsx);
    const auto tested = test::runPeer(u"unzip"_s, {u"-t"_s, path});
    // The golden file has already been compared here, so a missing unzip skips just the checks
    // that follow.
    if (!tested)
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(tested->exitCode, 0) << tested->output.toStdString();
    // The -p option prints one entry of the archive to the output, which lets the raw sheet XML be
    // searched.
    const auto sheet = test::runPeer(u"unzip"_s, {u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s});
    ASSERT_TRUE(sheet);
    // AH is column 34, the last teacher column, since 26 + 8 = 34. AI would be a 35th.
    EXPECT_TRUE(sheet->output.contains("<c r=\"AH1\" t=\"inlineStr\">"));
    EXPECT_FALSE(sheet->output.contains("<c r=\"AI1\""));
    EXPECT_TRUE(sheet->output.contains("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\">"));
}

// Follows carriage returns from the scenario to the workbook. The conversion is already visible in
// the result of rows, so csv and workbook receive the same text.
TEST(TableExportFaults, LoneCarriageReturnIsWrittenAsLineFeed)
{
    Scenario scenario = withMeta({{u"name"_s, u"a\rb"_s}});
    Moment moment = *scenario.moment(0);
    Activity activity = Activity::blank();
    activity.fields.insert(u"instructions"_s, u"x\ry\r\nz\r"_s);
    moment.setActivities({activity});
    scenario.setMoments({moment});
    const ScenarioExporter::Table table = ScenarioExporter::rows(scenario, true);
    EXPECT_EQ(table[1][0], u"a\nb"_s);
    // The pair in the middle survives, while the single carriage returns after x and z each become
    // a line feed.
    EXPECT_EQ(table[1][5], u"x\ny\r\nz\n"_s);
    QString skip;
    const auto read = test::readWithOpenpyxl(ScenarioExporter::workbook(table), &skip);
    if (!read && !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows, table);
}

// How single cells and a hand-made table are written, whatever the scenario they come from.

TEST(ExportTable, ColumnLetters)
{
    // Letters count in base 26 without a zero: 34 is 1 × 26 + 8, so AH, and 52 is 1 × 26 + 26, so
    // AZ. ZZ is 26 × 26 + 26 = 702 and the next number needs a third letter. Zero and negative
    // numbers have no column and give an empty text.
    const struct
    {
        int number;
        const char *letters;
    } cases[] = {{1, "A"},   {2, "B"},    {26, "Z"},    {27, "AA"}, {34, "AH"},
                 {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {0, ""},    {-3, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ScenarioExporter::column(c.number), QString::fromLatin1(c.letters));
    }
}

TEST(ExportTable, XmlEscapesAndDropsWhatXmlCannotHold)
{
    // An ampersand is escaped even when it starts something that looks escaped, so a typed "&amp;"
    // reads back as typed. Control characters below the space are dropped except tab, line feed
    // and carriage return, and so are U+FFFE and U+FFFF. U+007F to U+009F are allowed in XML 1.0
    // and stay. The _s literals carry their length, so the embedded null does not cut the text
    // short.
    const struct
    {
        QString text;
        QString escaped;
    } cases[] = {
        {u"<b>&\""_s, u"&lt;b&gt;&amp;&quot;"_s},
        {u"l'apostrophe"_s, u"l'apostrophe"_s},
        {u"&amp;"_s, u"&amp;amp;"_s},
        {u"a\u0000b\u000Cc\u001Fd"_s, u"abcd"_s},
        {u"tab\tlf\ncr\r"_s, u"tab\tlf\ncr\r"_s},
        {u"\u007F\u0080\u009F"_s, u"\u007F\u0080\u009F"_s},
        {u"x\uFFFEy\uFFFFz\uFFFD"_s, u"xyz\uFFFD"_s},
        {u"clé 𝄞"_s, u"clé 𝄞"_s},
        // Halves of a surrogate pair on their own are not characters.
        {u"a"_s + QChar(0xD834) + u"b"_s + QChar(0xDD1E) + u"c"_s, u"abc"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ScenarioExporter::xml(c.text), c.escaped);
    }
}

TEST(ExportTable, NumberText)
{
    // Whole numbers get ".0" and others the digits needed to read back the same double, which is
    // why 0.1 + 0.2 shows seventeen of them.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{10, "10.0"},
                 {7.5, "7.5"},
                 {450, "450.0"},
                 {0, "0.0"},
                 {0.1, "0.1"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {100000, "100000.0"},
                 {-3, "-3.0"},
                 // Plain digits whatever the magnitude: a reader refuses exponent forms.
                 {0.0005, "0.0005"},
                 {1e-7, "0.0000001"},
                 {9007199254740992.0, "9007199254740992.0"},
                 {1e20, "100000000000000000000.0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScenarioExporter::numberText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(ExportTable, LoneCarriageReturnBecomesLineFeed)
{
    EXPECT_EQ(ScenarioExporter::withLineFeeds(u"a\rb\r\nc\r"_s), u"a\nb\r\nc\n"_s);
    // The first carriage return is followed by another one, not by a line feed, so it is
    // converted; the second belongs to a pair and stays.
    EXPECT_EQ(ScenarioExporter::withLineFeeds(u"\r\r\n"_s), u"\n\r\n"_s);
    EXPECT_EQ(ScenarioExporter::withLineFeeds(u"plain\n"_s), u"plain\n"_s);
}

TEST(ExportTable, CsvQuotesEveryCell)
{
    const ScenarioExporter::Table table = {{u"a\"b"_s, QString(), u"1,2"_s},
                                           {u"x\ny"_s, u"r\r\nn"_s, u"é"_s}};
    const QString text = ScenarioExporter::csv(table);
    // Quotes inside a cell are doubled, empty cells are still quoted, and line breaks within a
    // cell are written as they are. Unquoted CRLF therefore always means a new row.
    EXPECT_EQ(text, u"\uFEFF\"a\"\"b\",\"\",\"1,2\"\r\n\"x\ny\",\"r\r\nn\",\"é\""_s);
    EXPECT_TRUE(text.toUtf8().startsWith("\xEF\xBB\xBF"));
    // A table without rows still gets its byte order mark.
    EXPECT_EQ(ScenarioExporter::csv({}), u"\uFEFF"_s);
}

namespace {

// Collects what a workbook can easily lose: an empty cell, outer spaces, tabs and line breaks, a
// character outside the basic plane, and in the last row characters that XML cannot hold.
const ScenarioExporter::Table trickyTable = {
    {u"Titre"_s, u"Texte"_s, QString()},
    {u"a\"b"_s, u"<b>&\""_s, u"  espaces  "_s},
    {u"tab\tet\nligne"_s, u"crlf\r\nfin"_s, u"clé 𝄞 « guillemets »"_s},
    {u"saut\u000Cde page"_s, u"nul\u0000"_s, u"x\uFFFEy\uFFFF"_s},
};

} // namespace

TEST(ExportTable, WorkbookReadsBackInOpenpyxl)
{
    const QByteArray xlsx = ScenarioExporter::workbook(trickyTable);
    QString skip;
    const auto read = test::readWithOpenpyxl(xlsx, &skip);
    if (!read && !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_TRUE(read);
    // No scope is opened in this test, so the workbook and this expectation both use the language
    // already in force.
    EXPECT_EQ(read->sheets, QStringList{L10n::tr(u"Scénario"_s)});
    ASSERT_EQ(read->rows.size(), trickyTable.size());
    for (qsizetype r = 0; r < trickyTable.size(); ++r) {
        for (qsizetype c = 0; c < trickyTable[r].size(); ++c) {
            SCOPED_TRACE(trickyTable[r][c].toStdString());
            QString expected = trickyTable[r][c];
            expected.remove(QChar(0x0C))
                .remove(QChar(0))
                .remove(QChar(0xFFFE))
                .remove(QChar(0xFFFF));
            // A cell that the reader leaves out at the end of a row counts as empty here.
            EXPECT_EQ(read->rows[r].value(c), expected);
        }
    }
}

TEST(ExportTable, WorkbookPassesUnzipAndMatchesGolden)
{
    // The sheet name is translated, so the language must be fixed before bytes are compared with a
    // golden file.
    L10n::Scope fr(u"fr"_s);
    const QByteArray xlsx = ScenarioExporter::workbook(trickyTable);
    EXPECT_TRUE(test::matchesGolden(u"table.xlsx"_s, xlsx));
    const QString path = test::writeTemporary(u"table.xlsx"_s, xlsx);
    const auto tested = test::runPeer(u"unzip"_s, {u"-t"_s, path});
    if (!tested)
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(tested->exitCode, 0) << tested->output.toStdString();
    const auto sheet = test::runPeer(u"unzip"_s, {u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s});
    ASSERT_TRUE(sheet);
    // The xml:space attribute tells readers to keep outer spaces, which the cell "  espaces  "
    // depends on.
    EXPECT_TRUE(sheet->output.startsWith(
        "<?xml version=\"1.0\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
        "r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Titre</t></is></c>"));
    EXPECT_TRUE(sheet->output.contains("<c r=\"B2\" t=\"inlineStr\"><is><t "
                                       "xml:space=\"preserve\">&lt;b&gt;&amp;&quot;</t>"));
}
