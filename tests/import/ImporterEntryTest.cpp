/*
 * Exercises the importer from its entry points, with bytes and a file name or with a path on disk.
 * The tests follow the order of its checks: the size of the input, then the extension, then the
 * text encoding or archive, then the content, and finally the size of the scenario written as
 * indented JSON. Most of them compare exact French messages, so they set the language first.
 * Several build inputs that land on the 20,000,000-byte limit or just past it, to show on which
 * side each check falls.
 */
#include "formats/ImportZip.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Refusal for a scenario that grows too large, worded differently from the one for an oversized
// input file, so a test can tell which of the two limits was hit.
const QString scenarioTooLarge =
    u"Le scénario tiré de ce fichier dépasserait 20 Mo, la taille maximale d’un document."_s;

const QString unsupported =
    u"Format non pris en charge. Choisissez un fichier JSON, LDJ, Markdown, CSV, Excel (.xlsx), HTML ou Word (.docx)."_s;

// Fills up with trailing spaces, which JSON ignores, to reach an exact byte count. The size must
// not be smaller than the text.
QByteArray padded(QByteArray json, qsizetype size)
{
    json.append(QByteArray(size - json.size(), ' '));
    return json;
}

QByteArray utf16le(const QString &text)
{
    // Starts with the byte order mark FF FE, which announces the low byte first, as the loop
    // writes it.
    QByteArray out("\xFF\xFE");
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

TEST(ImporterEntry, SizeLimitComesFirst)
{
    L10n::Scope fr(u"fr"_s);
    const QByteArray native("{\"meta\":{},\"sessions\":[]}");
    EXPECT_NO_THROW(ScenarioImporter::decode(padded(native, 20'000'000), u"a.json"_s));
    // "a.txt" and "a" would be refused for their format as well. Getting the size message for them
    // shows that the size is checked before the extension.
    for (const QString &name : {u"a.json"_s, u"a.txt"_s, u"a"_s}) {
        SCOPED_TRACE(name.toStdString());
        expectRefusal([&] { ScenarioImporter::decode(padded(native, 20'000'001), name); },
                      u"Le document dépasse 20 Mo."_s);
    }
}

TEST(ImporterEntry, AFileOfExactlyTheLimitIsRead)
{
    L10n::Scope fr(u"fr"_s);
    constexpr qsizetype limit = ScenarioImporter::maximumBytes;
    // An Office package padded to the byte with a stored entry.
    const auto package = [](const QByteArray &archive) {
        QList<test::ZipEntry> entries;
        const ImportZip::Files files = ImportZip::files(archive);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            entries.append({it.key().toUtf8(), it.value()});
        entries.append({"pad", {}, 0});
        // Measures the archive with the pad still empty, then fills the pad with the missing
        // bytes. A stored entry is not compressed, so each byte added makes the archive exactly
        // one byte longer.
        entries.last().data = QByteArray(limit - test::zipArchive(entries).size(), 'x');
        return test::zipArchive(entries);
    };
    const QString word = u"<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>Atelier</w:t>"
                         u"</w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r>"
                         u"<w:t>1. Accueil</w:t></w:r></w:p>"_s;
    const QString sheet = u"<row><c t=\"inlineStr\"><is><t>session_index</t></is></c>"
                          u"<c t=\"inlineStr\"><is><t>session_title</t></is></c></row>"
                          u"<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>Accueil</t></is></c>"
                          u"</row>"_s;
    // Each format describes the same single session, so one expected title serves them all. The
    // number in "1. Accueil" is not part of the title.
    const std::pair<QString, QByteArray> files[] = {
        {u"a.md"_s, padded("# Atelier\n\n## Accueil\n", limit)},
        {u"a.csv"_s, padded("session_index,session_title\n1,Accueil\n", limit)},
        {u"a.html"_s, padded("<h1>Atelier</h1><h2>1. Accueil</h2>", limit)},
        {u"a.json"_s,
         padded("{\"meta\":{},\"sessions\":[{\"title\":\"Accueil\",\"activities\":[]}]}", limit)},
        {u"a.docx"_s, package(test::wordDocument(word))},
        {u"a.xlsx"_s, package(test::workbook({sheet}))},
    };
    QTemporaryDir dir;
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(bytes.size(), limit);
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out buffered data; the importer opens the same path next and must see the
        // full length.
        file.close();
        EXPECT_EQ(test::titles(ScenarioImporter::decodeFile(path)), QStringList({u"Accueil"_s}));
    }

    // A file within the limit whose scenario would pass it as a document is not told it is too
    // large: its text grows as JSON escapes each line break.
    const QByteArray lines = QByteArray("# A\n\n## Description\n\n") +
                             QByteArray(QByteArray(99, 'l') + '\n').repeated(limit / 100 - 1) +
                             "\n## Accueil\n";
    // The 199,999 lines of 100 bytes and the headings make 19,999,933 bytes. Each line break takes
    // two characters in JSON, which adds nearly 200,000 bytes and passes the limit.
    ASSERT_LE(lines.size(), limit);
    expectRefusal([&] { ScenarioImporter::decode(padded(lines, limit), u"a.md"_s); },
                  scenarioTooLarge);
}

TEST(ImporterEntry, TheReencodedScenarioIsHeldToTheSameLimit)
{
    // A small table of many activities grows past 20 MB once written as scenario JSON.
    L10n::Scope fr(u"fr"_s);
    QByteArray csv("session_index,session_title,activity_title\n");
    // 60,000 rows of 6 bytes make about 360 kB. The limit leaves some 333 bytes for each activity
    // in the indented JSON, and a complete activity needs more.
    for (int i = 0; i < 60000; ++i)
        csv += "1,S,a\n";
    ASSERT_LT(csv.size(), 1'000'000);
    expectRefusal([&] { ScenarioImporter::decode(csv, u"t.csv"_s); }, scenarioTooLarge);
}

TEST(ImporterEntry, ATableIsHeldToTheLimitOfItsPrettyFormToTheByte)
{
    // A control character takes one byte in the table and six in the JSON text, so a few
    // megabytes of table reach the limit.
    L10n::Scope fr(u"fr"_s);
    // Forty ordinary rows, spread over three sessions and with a quote and an accented letter in
    // their titles, come before the row whose description sets the size.
    const auto table = [](qsizetype controls, qsizetype letters) -> QByteArray {
        QByteArray csv("session_index,session_title,activity_title,activity_description\n");
        for (int i = 0; i < 40; ++i)
            csv += QByteArray::number(i % 3 + 1) + ",S,\"a\"\"\xC3\xA9\",d\n";
        return csv + "2,S,b," + QByteArray(controls, '\x01') + QByteArray(letters, 'x') + "\n";
    };
    const qsizetype small =
        JSONValue(ScenarioImporter::decode(table(0, 0), u"t.csv"_s).fields).toJson().size();
    // The bytes still free once everything but the last description is counted.
    const qsizetype missing = Scenario::maxDocumentBytes - small;
    // Six bytes per control character, with single letters for the remainder. If 20 bytes were
    // missing, 3 control characters would take 18 and 2 letters the rest.
    const QByteArray exact = table(missing / 6, missing % 6);
    ASSERT_LT(exact.size(), 4'000'000);
    const Scenario fits = ScenarioImporter::decode(exact, u"fits.csv"_s);
    EXPECT_EQ(JSONValue(fits.fields).toJson().size(), Scenario::maxDocumentBytes);
    expectRefusal(
        [&] { ScenarioImporter::decode(table(missing / 6, missing % 6 + 1), u"o.csv"_s); },
        scenarioTooLarge);
    // Refused as soon as the limit is passed: a broken row further on is never reached.
    expectRefusal(
        [&] {
            // 10,000 extra control characters put the result 60,000 bytes over the limit before
            // the bad quote is reached. The size message must therefore win over the CSV one.
            ScenarioImporter::decode(table(missing / 6 + 10000, 0).append("3,\"x\"y\n"),
                                     u"o.csv"_s);
        },
        scenarioTooLarge);
}

TEST(ImporterEntry, AFaultOfTheCSVTextComesBeforeAFaultOfTheTable)
{
    L10n::Scope fr(u"fr"_s);
    const QByteArray badQuote = "3,S\"x\n";
    const std::pair<QByteArray, QString> cases[] = {
        {"session_index,activity_title\n1,a\n",
         u"Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance »."_s},
        {"session_index,session_title\n1,S,a\n",
         u"La ligne 2 contient plus de cellules que l’en-tête."_s},
        {"session_index,session_title,duration_minutes\n1,S,-5\n",
         u"Durée d’activité invalide : « -5 ». Indiquez un nombre positif de minutes."_s},
    };
    for (const auto &[table, fault] : cases) {
        SCOPED_TRACE(table.toStdString());
        // On its own, each table shows its own fault. With the bad row appended the quote error is
        // reported instead, although it comes later in the text.
        expectRefusal([&] { ScenarioImporter::decode(table, u"t.csv"_s); }, fault);
        expectRefusal([&] { ScenarioImporter::decode(QByteArray(table + badQuote), u"t.csv"_s); },
                      u"Guillemets invalides dans le CSV, ligne 3."_s);
    }
}

TEST(ImporterEntry, ACompactNativeFileIsHeldToTheLimitOfItsPrettyForm)
{
    // Each element takes two bytes here and nine once indented.
    L10n::Scope fr(u"fr"_s);
    const auto file = [](int elements) -> QByteArray {
        QByteArray json("{\"meta\":{\"x\":[");
        for (int i = 0; i < elements; ++i)
            json += i ? ",0" : "0";
        return json + "]},\"sessions\":[]}";
    };
    const QByteArray large = file(2'500'000);
    // The file itself is far below the input limit, so only the check on the indented form can
    // refuse it.
    ASSERT_LT(large.size(), 6'000'000);
    expectRefusal([&] { ScenarioImporter::decode(large, u"big.json"_s); }, scenarioTooLarge);

    // 2,222,216 elements write 19,999,997 bytes, and one more element 20,000,006.
    const Scenario fits = ScenarioImporter::decode(file(2'222'216), u"fits.json"_s);
    // Nine bytes times 2,222,216 elements make 19,999,944, which leaves 53 bytes for everything
    // around the list.
    EXPECT_EQ(JSONValue(fits.fields).toJson().size(), 19'999'997);
    expectRefusal([&] { ScenarioImporter::decode(file(2'222'217), u"over.json"_s); },
                  scenarioTooLarge);
}

TEST(ImporterEntry, DispatchesOnTheLowerCasedExtension)
{
    L10n::Scope fr(u"fr"_s);
    const QByteArray native("{\"meta\":{\"name\":\"N\"},\"sessions\":[]}");
    // Only the last path component counts, so the dot in "dir.v2" does no harm, and a name that is
    // nothing but ".json" still has an extension.
    for (const QString &name : {u"a.JSON"_s, u"dir.v2/b.Json"_s, u"c.ldj"_s, u".json"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ScenarioImporter::decode(native, name).name(), u"N"_s);
    }
    // None of these has a supported extension: "json" has no dot, "dir.json/file" has its dot in
    // the folder name, and "a.json." ends in an empty extension.
    for (const QString &name :
         {u"a.txt"_s, u"a.xls"_s, u"noext"_s, u"json"_s, u"dir.json/file"_s, u"a.json."_s}) {
        SCOPED_TRACE(name.toStdString());
        expectRefusal([&] { ScenarioImporter::decode(native, name); }, unsupported);
    }
    // The Office formats reach their readers, which see no archive here.
    for (const QString &name : {u"a.XLSX"_s, u"a.docx"_s}) {
        SCOPED_TRACE(name.toStdString());
        expectRefusal([&] { ScenarioImporter::decode(native, name); },
                      u"Archive Office invalide, corrompue ou non prise en charge."_s);
    }
    EXPECT_EQ(ScenarioImporter::contentTypes(),
              QStringList({u"json"_s, u"ldj"_s, u"md"_s, u"markdown"_s, u"csv"_s, u"xlsx"_s,
                           u"html"_s, u"htm"_s, u"docx"_s}));
}

TEST(ImporterEntry, TextFormatsAreDecodedFirst)
{
    L10n::Scope fr(u"fr"_s);
    // Mixes the three kinds of line break, CRLF, CR and LF, and uses semicolons and French
    // headers.
    const QString csv =
        u"N° de séance;Titre de la séance;Titre de l’activité\r\n1;Étape;Lire\r2;Fin;\n"_s;
    const Scenario fromUtf16 = ScenarioImporter::decode(utf16le(csv), u"t.csv"_s);
    const Scenario fromUtf8 =
        ScenarioImporter::decode(QByteArray("\xEF\xBB\xBF" + csv.toUtf8()), u"t.csv"_s);
    // Finding the titles also shows that the byte order mark is removed: left in place, it would
    // become part of the first header.
    EXPECT_EQ(titles(fromUtf16), QStringList({u"Étape"_s, u"Fin"_s}));
    EXPECT_EQ(titles(fromUtf8), titles(fromUtf16));
    EXPECT_EQ(fromUtf16.moments()[0].activities().at(0)[u"title"_s], u"Lire"_s);

    const QString encoding = u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s;
    for (const QString &name : {u"a.csv"_s, u"a.md"_s, u"a.markdown"_s}) {
        SCOPED_TRACE(name.toStdString());
        // E9 is "é" in Latin-1, but in UTF-8 it opens a sequence that "n" cannot continue, so the
        // text is refused and not read with a replacement character.
        expectRefusal([&] { ScenarioImporter::decode("# Sc\xE9nario\n## S", name); }, encoding);
    }
    EXPECT_EQ(titles(ScenarioImporter::decode("# T\r\n## S\r\n", u"a.markdown"_s)),
              QStringList({u"S"_s}));
}

TEST(ImporterEntry, EveryImportLeavesTheLenientDecoderSatisfied)
{
    // A student table carries no durations; the imported activities still get one.
    const Scenario s =
        ScenarioImporter::decode("session_index,session_title,activity_title\n1,S,A\n", u"x.csv"_s);
    const Activity a = s.moments().at(0).activities().at(0);
    // The table has no duration column, so this value is the default and not something that was
    // read.
    EXPECT_EQ(a.fields.value(u"duration"_s), JSONValue(10));
    EXPECT_EQ(a.id().size(), 36);
    EXPECT_NE(a.id(), s.moments().at(0).id());
}

TEST(ImporterEntry, DecodeFileReadsThroughTheSafeReader)
{
    L10n::Scope fr(u"fr"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"plan.MD"_s);
    {
        // The block closes the file before it is imported, so its content is on disk by then.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# Plan\n## Un\n");
    }
    EXPECT_EQ(ScenarioImporter::decodeFile(path).name(), u"Plan"_s);
    // A folder is refused as unreadable and not as an unsupported format.
    expectRefusal([&] { ScenarioImporter::decodeFile(dir.path()); },
                  u"Impossible de lire ce document."_s);
}
