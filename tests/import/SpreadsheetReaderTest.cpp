/*
 * Exercises the .xlsx reader from the zip package down to single cells. Most tests build a small
 * workbook in memory from row markup and look at the rows that come back, or at the exact refusal;
 * two go on through the importer to a scenario. They cover the choice of sheet, the placing of
 * cells, the limits on rows, columns and cells, the following of relationships, and reading the
 * worksheet piece by piece with little memory.
 */
#include "formats/ImportZip.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "support/ProcStatus.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using Rows = ScenarioTableReader::Rows;
using test::expectRefusal;
using test::workbook;

// The smallest header these tests use: a session number column and a session title column. It
// holds two cells and makes one row, which the limits and row counts below take into account.
const QString header = u"<row><c t=\"inlineStr\"><is><t>N° de séance</t></is></c>"
                       u"<c t=\"inlineStr\"><is><t>Titre de la séance</t></is></c></row>"_s;
const QString noScenario = u"Aucune feuille ne contient les colonnes d’un scénario Lumetra."_s;

Rows read(const QByteArray &xlsx) { return ScenarioOfficeReader::spreadsheet(xlsx); }

// Resident memory from the kernel: the high-water mark is reset, so that its growth over what was
// resident then is the peak of the work in between.
class ResidentPeak
{
public:
    // Must succeed before growth() means anything. False means that the kernel refused the reset
    // or gave no resident size.
    bool reset()
    {
        QFile clear(u"/proc/self/clear_refs"_s);
        // Writing 5 to clear_refs sets the process's high-water mark back to its current resident
        // size.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        // QFile buffers the byte, so closing is what sends it to the kernel; the baseline has to
        // be read after that.
        clear.close();
        m_base = status("VmRSS:");
        return m_base > 0;
    }
    qint64 growth() const { return status("VmHWM:") - m_base; }

private:
    // The kernel reports kilobytes; the result is in bytes, widened before the multiplication. A
    // field that cannot be read counts as 0, which reset() turns into a failure.
    static qint64 status(const char *field)
    {
        const long kilobytes = test::statusKilobytes(field);
        return kilobytes < 0 ? 0 : qint64(kilobytes) * 1024;
    }
    qint64 m_base = 0;
};

TEST(SpreadsheetReader, TakesTheFirstSheetWithBothHeaderGroups)
{
    // Cells of type s hold an index into the shared strings passed to workbook: 0 is the cover's
    // only text, 1 and 2 are the header, 3 is " Accueil ". The cover must be passed over, the
    // header's capitals accepted, and the spaces around the title kept.
    const QString cover = u"<row><c t=\"s\"><v>0</v></c></row>"_s;
    const QString table = u"<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
                          u"<row><c><v>1</v></c><c t=\"s\"><v>3</v></c><c t=\"b\"><v>1</v></c>"
                          u"<c><v>45</v></c></row>"_s;
    const Rows rows = read(workbook(
        {cover, table}, {u"Mon scénario"_s, u"SESSION #"_s, u"Session Title"_s, u" Accueil "_s}));
    EXPECT_EQ(rows, Rows({{u"SESSION #"_s, u"Session Title"_s},
                          {u"1"_s, u" Accueil "_s, u"1"_s, u"45"_s}}));

    // A title column without a session number column is not enough to make a header.
    expectRefusal(
        [&] {
            read(workbook({u"<row><c t=\"inlineStr\"><is><t>Session title</t></is></c></row>"_s}));
        },
        noScenario);
    // A teacher's title may stand in up to two rows of one cell above the header; a third such
    // row, or a row of two cells, leaves the sheet without a header.
    const QString title = u"<row><c t=\"inlineStr\"><is><t>Titre</t></is></c></row>"_s;
    const Rows titled = read(workbook({title + title + header}));
    ASSERT_GE(titled.size(), 3);
    EXPECT_EQ(titled[0], QStringList({u"Titre"_s}));
    EXPECT_EQ(titled[1], QStringList({u"Titre"_s}));
    expectRefusal([&] { read(workbook({title + title + title + header})); }, noScenario);
    const QString pair = u"<row><c t=\"inlineStr\"><is><t>a</t></is></c>"
                         u"<c t=\"inlineStr\"><is><t>b</t></is></c></row>"_s;
    expectRefusal([&] { read(workbook({pair + header})); }, noScenario);
}

TEST(SpreadsheetReader, PlacesCellsByColumnAndDropsRowsWithoutText)
{
    // B9 goes to index 1 and D9 to index 3; the cell without a reference follows at 4, and
    // lower-case aa9 is index 26. The row holding just a dash and an empty value disappears. The
    // last row names A3 after row 9 and still stays in file order, its two runs joined as "xy".
    const QString sheet =
        header +
        u"<row r=\"9\"><c r=\"B9\" t=\"inlineStr\"><is><t>b</t></is></c>"
        u"<c r=\"D9\"><v>d</v></c><c><v>e</v></c><c r=\"aa9\"><v>aa</v></c></row>"
        u"<row><c t=\"inlineStr\"><is><t> - </t></is></c><c><v></v></c></row>"
        u"<row><c r=\"A3\" t=\"inlineStr\"><is><r><t>x</t></r><r><t>y</t></r></is></c></row>"_s;
    const Rows rows = read(workbook({sheet}));
    ASSERT_EQ(rows.size(), 3);
    // Starts as 27 empty strings, so the comparison also checks that the skipped columns are
    // filled in as empty cells.
    QStringList second(27);
    second[1] = u"b"_s;
    second[3] = u"d"_s;
    second[4] = u"e"_s;
    second[26] = u"aa"_s;
    EXPECT_EQ(rows[1], second);
    EXPECT_EQ(rows[2], QStringList({u"xy"_s}));
}

TEST(SpreadsheetReader, RefusesBadCellsWithTheirMessages)
{
    L10n::Scope fr(u"fr"_s);
    const QString reference = u"Référence de cellule Excel invalide."_s;
    const QString columns = u"Colonnes Excel invalides ou trop nombreuses."_s;
    const QString shared = u"Texte partagé Excel introuvable."_s;
    struct Case
    {
        const char *what;
        QString row;
        QString message;
    };
    // Column letters count in base 26: FAO is 6×676 + 1×26 + 15 = 4097, one past the bound, and
    // XFD is 16384. Both are well-formed references and so get the column message, whereas AAAA1
    // or A0 is refused as a reference. Columns must rise strictly within a row. Three strings are
    // shared, so index 3 is the first one past the end.
    const Case cases[] = {
        {"four letters", u"<c r=\"AAAA1\"/>"_s, reference},
        {"row zero", u"<c r=\"A0\"/>"_s, reference},
        {"no row", u"<c r=\"A\"/>"_s, reference},
        {"digits first", u"<c r=\"1A\"/>"_s, reference},
        {"not ASCII", u"<c r=\"É1\"/>"_s, reference},
        {"beyond the 4,096th column", u"<c r=\"XFD1\"/>"_s, columns},
        {"first column past the bound", u"<c r=\"FAO1\"/>"_s, columns},
        {"out of order", u"<c r=\"C1\"/><c r=\"B1\"/>"_s, columns},
        {"repeated", u"<c r=\"C1\"/><c r=\"C1\"/>"_s, columns},
        {"shared index past the end", u"<c t=\"s\"><v>3</v></c>"_s, shared},
        {"negative shared index", u"<c t=\"s\"><v>-1</v></c>"_s, shared},
        {"shared index not a number", u"<c t=\"s\"><v>1.0</v></c>"_s, shared},
        {"error cell", u"<c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c>"_s,
         u"Le classeur contient une cellule en erreur (B2)."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal(
            [&] {
                read(workbook({header + u"<row>"_s + c.row + u"</row>"_s},
                              {u"a"_s, u"b"_s, u"c"_s}));
            },
            c.message);
    }
    // FAN is the 4,096th column.
    EXPECT_EQ(read(workbook({header + u"<row><c r=\"FAN1\"><v>x</v></c></row>"_s}))[1].size(),
              4096);
    // Without any shared string even index 0 must be refused, not read as an empty cell.
    expectRefusal(
        [&] { read(workbook({header + u"<row><c t=\"s\"><v>0</v></c></row>"_s}, {}, false)); },
        shared);
    expectRefusal(
        [&] {
            read(test::package({{"xl/workbook.xml", "<workbook/>"}}));
        },
        u"Ce fichier n’est pas un classeur Excel .xlsx reconnu."_s);
    expectRefusal([&] { read(workbook({header + u"<row><c><v>&x;</v></c></row>"_s})); },
                  u"Le document contient un fichier XML invalide."_s);
}

TEST(SpreadsheetReader, WorksheetsAreCheckedAsTextAcrossTheirPieces)
{
    // The worksheet is checked as text piece by piece: a declaration or a character that
    // straddles two pieces is seen whole, in UTF-8 and in UTF-16 alike.
    L10n::Scope fr(u"fr"_s);
    // Builds an ordinary workbook, unpacks it and packs it again with the given bytes as its
    // worksheet, so that the other parts stay valid.
    const auto withSheet = [](const QByteArray &sheet) {
        const QByteArray ordinary = workbook({header});
        ImportZip::Files files = ImportZip::files(ordinary);
        QList<std::pair<QByteArray, QByteArray>> parts;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            parts.append({it.key().toUtf8(),
                          it.key() == u"xl/worksheets/sheet1.xml"_s ? sheet : it.value()});
        return test::package(parts);
    };
    // Opens an XML comment that the padding and the marker then fill and that the text after them
    // closes. The marker can thus sit at any offset without changing the sheet's rows.
    const QString lead = u"<?xml version=\"1.0\"?><!--"_s;
    const QString rest =
        u"--><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        u"<sheetData>"_s +
        header + u"</sheetData></worksheet>"_s;
    for (const bool utf16 : {false, true}) {
        // Byte offsets around the first two piece boundaries.
        for (const qsizetype boundary : {65536, 131072}) {
            // In UTF-8 the eight-byte opener ends one byte short of the boundary at the first
            // offset, is cut at each of its inner positions in turn, and starts just past the
            // boundary at the last.
            for (qsizetype at = boundary - 9; at <= boundary + 1; ++at) {
                SCOPED_TRACE(std::to_string(at) + (utf16 ? " UTF-16" : " UTF-8"));
                const auto encoded = [&](const QString &marker) {
                    // Characters to write before the marker. UTF-16 takes off the two BOM bytes
                    // and halves the rest, so an odd offset rounds down: 65537 gives 32767
                    // characters and puts the marker at byte 65536.
                    const qsizetype before = utf16 ? (at - 2) / 2 : at;
                    const QString text = lead + QString(before - lead.size(), u'x') + marker + rest;
                    if (!utf16)
                        return text.toUtf8();
                    // The BOM announces little-endian order, which is how utf16() lies in memory
                    // on a little-endian machine. The size counts 16-bit units, so the emoji's two
                    // surrogates are both copied.
                    QByteArray out("\xFF\xFE");
                    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
                    return out;
                };
                expectRefusal([&] { read(withSheet(encoded(u"<!entity"_s))); },
                              u"Les déclarations d’entités XML ne sont pas acceptées."_s);
                // Two bytes and then four in either encoding. Getting the header row back shows
                // that a character cut by a boundary neither breaks the decoding nor counts as
                // invalid.
                EXPECT_EQ(read(withSheet(encoded(u"é😀"_s))).size(), 1);
            }
        }
    }
}

TEST(SpreadsheetReader, FollowsOnlyWorksheetRelationshipsInsideThePackage)
{
    const QByteArray sheet = "<worksheet><sheetData>" + header.toUtf8() +
                             "<row><c><v>1</v></c><c><v>A</v></c></row></sheetData></worksheet>";
    // The workbook's one sheet points to rId7, so the relationship passed in alone decides whether
    // sheet1.xml is reached.
    const auto book = [&](const QByteArray &relationship) -> QByteArray {
        return test::package(
            {{"xl/workbook.xml", "<workbook xmlns:r=\"urn:r\"><sheets><sheet r:id=\"rId7\"/>"
                                 "</sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels", "<Relationships>" + relationship + "</Relationships>"},
             {"xl/worksheets/sheet1.xml", sheet}});
    };
    const QByteArray type = " Type=\"http://x/relationships/worksheet\"";
    // One target counted from the package root, one from the workbook's own folder, and one with
    // an empty and a dot segment to be dropped; they name the same part.
    for (const QByteArray target :
         {"/xl/worksheets/sheet1.xml", "worksheets/sheet1.xml", "worksheets//./sheet1.xml"}) {
        SCOPED_TRACE(target.constData());
        EXPECT_EQ(
            read(book("<Relationship Id=\"rId7\"" + type + " Target=\"" + target + "\"/>")).size(),
            2);
    }
    // An external target, another relationship type, an id the sheet does not use, and a path that
    // climbs with two dots, even though it would come back to the same part. Such a sheet is
    // passed over, which leaves the workbook without a scenario.
    for (const QByteArray &relationship : QList<QByteArray>{
             "<Relationship Id=\"rId7\"" + type +
                 " Target=\"worksheets/sheet1.xml\" TargetMode=\"External\"/>",
             "<Relationship Id=\"rId7\" Type=\"http://x/chartsheet\" "
             "Target=\"worksheets/sheet1.xml\"/>",
             "<Relationship Id=\"rId8\"" + type + " Target=\"worksheets/sheet1.xml\"/>",
             "<Relationship Id=\"rId7\"" + type + " Target=\"../xl/worksheets/sheet1.xml\"/>"}) {
        SCOPED_TRACE(relationship.constData());
        expectRefusal([&] { read(book(relationship)); }, noScenario);
    }
}

TEST(SpreadsheetReader, RowAndCellLimitsAtTheirBoundsAndOnePast)
{
    L10n::Scope fr(u"fr"_s);
    // Empty rows count too, over every sheet read.
    const QString rows = header + u"<row/>"_s.repeated(99'999);
    EXPECT_EQ(read(workbook({rows})).size(), 1);
    expectRefusal([&] { read(workbook({rows + u"<row/>"_s})); },
                  u"Le classeur contient trop de lignes."_s);
    expectRefusal(
        [&] {
            read(workbook({u"<row/>"_s, rows}));
        },
        u"Le classeur contient trop de lignes."_s);

    // 244 rows reaching the last column, then one of 574 cells: 2 + 244 × 4096 + 574.
    const QString exact =
        header + u"<row><c r=\"FAN1\"/></row>"_s.repeated(244) + u"<row><c r=\"VB1\"/></row>"_s;
    // A lone cell in FAN counts as 4096, since the gap before it is included. The sum is exactly
    // 1,000,000 cells, and the single cell added below goes past it.
    EXPECT_EQ(read(workbook({exact})).size(), 1);
    expectRefusal(
        [&] { read(workbook({exact + u"<row><c/></row>"_s})); },
        u"Le classeur contient trop de cellules, y compris les cellules vides intermédiaires."_s);
}

TEST(SpreadsheetReader, ImportEntryTurnsTheRowsIntoAScenario)
{
    const QString sheet =
        header + u"<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>Accueil</t></is></c></row>"
                 u"<row><c><v>2</v></c><c t=\"inlineStr\"><is><t>Débat</t></is></c></row>"_s;
    // The extension is in capitals to show that its case does not matter.
    const Scenario scenario = ScenarioImporter::decode(workbook({sheet}), u"Classeur.XLSX"_s);
    EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s, u"Débat"_s}));
}

TEST(SpreadsheetReader, ImportReadsTheWorksheetAsAStream)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory";
#endif
    // 100,000 rows of ten cells, all but two without text: held whole, the worksheet took
    // hundreds of megabytes before a single row was looked at.
    QString sheet = header + u"<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>Accueil</t></is></c>"
                             u"</row>"_s;
    const QString empty = u"<row>"_s + u"<c><v>-</v></c>"_s.repeated(10) + u"</row>"_s;
    // Together with the header and the Accueil row this reaches the 100,000-row limit, with
    // 999,984 cells just under the cell limit. The markup comes to about 16 million characters.
    sheet += empty.repeated(99'998);
    const QByteArray xlsx = workbook({sheet});
    // Releases the unpacked text before the baseline is taken, so that the packed workbook is what
    // remains of the input.
    sheet.clear();
    // The repeated rows pack down so far that the input itself weighs little against the 40 MB
    // allowed below.
    ASSERT_LT(xlsx.size(), 1'000'000);

    ResidentPeak peak;
    if (!peak.reset())
        GTEST_SKIP() << "no resident-memory figures from the kernel";
    // Nothing else may run between the reset and the growth check, or its memory would be counted
    // as the import's.
    const Scenario scenario = ScenarioImporter::decode(xlsx, u"t.xlsx"_s);
    EXPECT_LT(peak.growth(), 40'000'000) << peak.growth();
    EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s}));
}

} // namespace
} // namespace lumetra
