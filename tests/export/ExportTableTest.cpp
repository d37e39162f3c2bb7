/*
 * Checks the table side of ScenarioExporter: the helpers for column letters, escaping, numbers and
 * line ends, then the CSV text and the xlsx workbook built from rows of cells. The workbook is
 * compared with a golden file and also read by openpyxl and unzip, which run as separate programs.
 * When such a program cannot be used, the test is skipped rather than failed.
 */
#include "export/ScenarioExporter.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "support/export/ExportPeers.h"
#include "support/export/GoldenFile.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

// Letters count from 1 with no zero digit: 26 is Z, 27 is AA, and 34 = 1 × 26 + 8 gives AH.
// Numbers below 1 give an empty string.
TEST(ExportTable, ColumnLetters)
{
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
    // Tab, line feed and carriage return are the control characters below U+0020 that XML 1.0
    // allows; the others are dropped. An ampersand is escaped even when it already starts an
    // entity.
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
    // At least one decimal is written, and as many digits as it takes to tell the value apart: 0.1
    // + 0.2 is not shortened to 0.3.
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
    // The first CR is followed by another CR, so it counts as lone; the second belongs to a CRLF
    // pair and stays.
    EXPECT_EQ(ScenarioExporter::withLineFeeds(u"\r\r\n"_s), u"\n\r\n"_s);
    EXPECT_EQ(ScenarioExporter::withLineFeeds(u"plain\n"_s), u"plain\n"_s);
}

TEST(ExportTable, CsvQuotesEveryCell)
{
    const ScenarioExporter::Table table = {{u"a\"b"_s, QString(), u"1,2"_s},
                                           {u"x\ny"_s, u"r\r\nn"_s, u"é"_s}};
    // CRLF separates the rows but does not follow the last one, and the byte order mark is written
    // even for an empty table.
    const QString text = ScenarioExporter::csv(table);
    EXPECT_EQ(text, u"\uFEFF\"a\"\"b\",\"\",\"1,2\"\r\n\"x\ny\",\"r\r\nn\",\"é\""_s);
    EXPECT_TRUE(text.toUtf8().startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(ScenarioExporter::csv({}), u"\uFEFF"_s);
}

namespace {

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
    // A reason in skip means the reader could not be used; no result and no reason must fail the
    // test.
    if (!read && !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_TRUE(read);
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
            // value gives an empty string past the end of a row, so trailing empty cells may be
            // missing from what was read.
            EXPECT_EQ(read->rows[r].value(c), expected);
        }
    }
}

TEST(ExportTable, WorkbookPassesUnzipAndMatchesGolden)
{
    // The sheet name is translated, so the language is pinned before the bytes are compared with
    // the golden file.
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
    EXPECT_TRUE(sheet->output.startsWith(
        "<?xml version=\"1.0\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
        "r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Titre</t></is></c>"));
    EXPECT_TRUE(sheet->output.contains("<c r=\"B2\" t=\"inlineStr\"><is><t "
                                       "xml:space=\"preserve\">&lt;b&gt;&amp;&quot;</t>"));
}
