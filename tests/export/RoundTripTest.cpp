// Exports read back through the matching import reader.
#include "support/RoundTrip.h"

#include "export/ScenarioExporter.h"
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "support/QtPrinting.h"

#include <QRandomGenerator>

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Two moments with three activities that differ in type, modes and AIAS status. The durations
// cover a plain number, one above a thousand and a fraction, and the name holds a slash, a colon
// and a typographic apostrophe.
Scenario sample()
{
    // In a raw string the backslash and n stay two characters, so it is the JSON decoder that
    // turns them into a line feed.
    const char *json = R"({
      "meta": {"name": "Cours 3/4 : l’eau", "description": "Une séquence"},
      "sessions": [
        {"id": "M-1", "title": "Ouverture", "objectives": "", "intentions": "", "notes": "", "activities": [
          {"id": "A-1", "title": "Lecture guidée", "type": "read", "duration": 45,
           "groupMode": "subgroups", "teachingMode": "guided", "syncMode": "sync",
           "locationMode": "onsite", "evaluationMode": "formative",
           "description": "Lire le **document** et noter $E = mc^2$.\n\n- un\n- deux",
           "instructions": "Lisez « le texte » / répondez.", "notes": "Prévoir du temps.",
           "tools": [], "aias": {"status": "specified", "level": 3, "version": "2.1"}},
          {"id": "A-2", "title": "Projet long", "type": "produce", "duration": 1500,
           "groupMode": "individual", "teachingMode": "independent", "syncMode": "async",
           "locationMode": "online", "evaluationMode": "none",
           "description": "", "instructions": "", "notes": "", "tools": [],
           "aias": {"status": "not_applicable", "level": null, "version": "2.1"}}]},
        {"id": "M-2", "title": "Synthèse", "objectives": "", "intentions": "", "notes": "", "activities": [
          {"id": "A-3", "title": "Débat", "type": "discuss", "duration": 7.5,
           "groupMode": "whole", "teachingMode": "directed", "syncMode": "sync",
           "locationMode": "onsite", "evaluationMode": "summative",
           "description": "Débattez.\nConcluez.", "instructions": "", "notes": "", "tools": [],
           "aias": {"status": "undecided", "level": null, "version": "2.1"}}]}
      ]})";
    return Scenario::decode(QByteArrayView(json));
}

// What a table or a text keeps of a scenario: the moments' titles and the activities' fields.
QStringList outline(const Scenario &scenario, bool withModes)
{
    // Gives one line for each moment and one for each activity, in order, so that comparing two
    // lists also shows moved, lost or added items.
    QStringList lines;
    for (const Moment &moment : scenario.moments()) {
        lines << u"# "_s + moment[u"title"_s];
        for (const Activity &activity : moment.activities()) {
            // QString::number ignores the locale, so 7.5 is written with a point in both
            // languages.
            QStringList parts{activity[u"title"_s], activity[u"type"_s],
                              QString::number(activity.duration())};
            // The Markdown comparison leaves out the modes and the AIAS choice; the CSV and Excel
            // comparisons include them.
            if (withModes) {
                for (const char16_t *key : {u"groupMode", u"teachingMode", u"syncMode",
                                            u"locationMode", u"evaluationMode"})
                    parts << activity[QString::fromUtf16(key)];
                parts << activity.aiasSelection();
            }
            parts << activity[u"description"_s] << activity[u"instructions"_s];
            // The fields join into one string, so a mismatch prints the activity as a whole.
            lines << parts.join(u" | "_s);
        }
    }
    return lines;
}

} // namespace

// Compares the scenarios themselves and not their outlines, so ids and other fields outside the
// outline count as well.
TEST(ExportImportRoundTrip, JsonIsLossless)
{
    const Scenario scenario = sample();
    const QByteArray bytes = test::exported(scenario, ScenarioFormat::json);
    EXPECT_EQ(ScenarioImporter::decode(bytes, u"export.json"_s), scenario);
}

TEST(ExportImportRoundTrip, MarkdownAndCsvKeepTheContentInBothLanguages)
{
    const Scenario scenario = sample();
    for (const char *language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        // The scope spans both writing and reading, so the labels are read in the language they
        // were written in.
        L10n::Scope scope(QString::fromLatin1(language));
        const QByteArray markdown = test::exported(scenario, ScenarioFormat::markdown);
        const Scenario fromMarkdown = ScenarioImporter::decode(markdown, u"export.md"_s);
        // The name is compared for Markdown but not for CSV, where the outline is the whole check.
        EXPECT_EQ(fromMarkdown.name(), scenario.name());
        EXPECT_EQ(outline(fromMarkdown, false), outline(scenario, false));

        const QByteArray csv = test::exported(scenario, ScenarioFormat::csv);
        const Scenario fromCsv = ScenarioImporter::decode(csv, u"export.csv"_s);
        EXPECT_EQ(outline(fromCsv, true), outline(scenario, true));
    }
}

// The last argument names moments by id. Choosing "M-2" out of the two moments must leave one, the
// second, with its title intact.
TEST(ExportImportRoundTrip, ChosenMomentsOnly)
{
    const Scenario scenario = sample();
    const QByteArray csv = ScenarioExporter::data(scenario, ScenarioFormat::csv, false, {u"M-2"_s});
    const Scenario back = ScenarioImporter::decode(csv, u"export.csv"_s);
    ASSERT_EQ(back.moments().size(), 1);
    EXPECT_EQ(back.moments().first()[u"title"_s], u"Synthèse"_s);
}

// Goes through the binary workbook form and asks for as much as the CSV test does, plus the name
// of the scenario.
TEST(ExportImportRoundTrip, ExcelReadsBackLikeCsvInBothLanguages)
{
    const Scenario scenario = sample();
    for (const char *language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        L10n::Scope scope(QString::fromLatin1(language));
        const QByteArray xlsx = test::exported(scenario, ScenarioFormat::excel);
        const Scenario back = ScenarioImporter::decode(xlsx, u"export.xlsx"_s);
        EXPECT_EQ(back.name(), scenario.name());
        EXPECT_EQ(outline(back, true), outline(scenario, true));
    }
}

// A leading equals sign, plus, minus, at sign or tab gets an apostrophe in front, which the reader
// takes off again. An apostrophe before ordinary text, or a formula sign later in the text,
// changes nothing.
TEST(ExportImportRoundTrip, CsvFormulaCellsAreWrittenBehindAnApostropheAndReadBack)
{
    const struct
    {
        QString title;
        // The inside of the quoted CSV field, so a quote within the title appears doubled here.
        QString written;
    } cases[] = {
        {u"=HYPERLINK(\"http://x\",\"y\")"_s, u"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")"_s},
        {u"+1"_s, u"'+1"_s},
        {u"-x"_s, u"'-x"_s},
        {u"@SUM(A1)"_s, u"'@SUM(A1)"_s},
        {u"\tx"_s, u"'\tx"_s},
        // A text's own apostrophe before a formula keeps its place behind ours.
        {u"'=x"_s, u"''=x"_s},
        {u"'plain"_s, u"'plain"_s},
        {u"a=b"_s, u"a=b"_s},
    };
    // The cases become the activities of the first moment, in order, so one export covers them
    // together and the index of an activity is the index of its case.
    Scenario scenario = sample();
    Moment moment = *scenario.moment(0);
    QList<Activity> activities;
    for (const auto &c : cases) {
        Activity activity = Activity::blank();
        activity.fields.insert(u"title"_s, c.title);
        activity.fields.insert(u"duration"_s, 5);
        activities << activity;
    }
    moment.setActivities(activities);
    scenario.setMoment(moment, 0);
    const QByteArray csv = test::exported(scenario, ScenarioFormat::csv);
    const QString text = QString::fromUtf8(csv);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The comma and quote on both sides make the match cover a whole field: "a=b" would
        // otherwise also be found inside a field with an unwanted apostrophe before it.
        EXPECT_TRUE(text.contains(u",\""_s + c.written + u"\","_s));
    }
    // Number columns are never guarded.
    EXPECT_FALSE(text.contains(u"\"'1\""_s));
    EXPECT_FALSE(text.contains(u"\"'5.0\""_s));

    // The workbook reader removes the guard too (a spreadsheet program keeps it as text when it
    // saves our CSV as a workbook), so the workbook export guards a text that looks guarded.
    const QByteArray xlsx = test::exported(scenario, ScenarioFormat::excel);
    // Both files are read back against the same titles. The first pair spells out its type so that
    // the loop can deduce the list.
    for (const auto &[file, bytes] : {std::pair{u"export.csv"_s, csv}, {u"export.xlsx"_s, xlsx}}) {
        SCOPED_TRACE(file.toStdString());
        const Scenario back = ScenarioImporter::decode(bytes, file);
        const QList<Activity> read = back.moments().first().activities();
        // Stops before the loop if an activity was lost or added, since the index is used on both
        // lists.
        ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
        for (qsizetype i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i][u"title"_s], cases[i].title);
    }
    // The Excel sheet keeps the texts as they are: inline strings are never evaluated.
    EXPECT_TRUE(ScenarioExporter::rows(scenario, false)[1][6] == cases[0].title);
}

// Each fault that made a Markdown export read back differently, on its own.
TEST(ExportImportRoundTrip, MarkdownKeepsWhatUsedToSteerTheReader)
{
    // Each case sets the title of the first moment and the description of its first activity. "M"
    // and "d" are plain fillers, so a failure points at the other value.
    const struct
    {
        const char *fault;
        QString momentTitle;
        QString description;
    } cases[] = {
        {"untitled moment", QString(), u"d"_s},
        {"reserved title", u"Objectifs"_s, u"d"_s},
        {"reserved English title", u"Settings"_s, u"d"_s},
        {"numbered title", u"3. Synthèse"_s, u"d"_s},
        {"heading line", u"M"_s, u"avant\n## Partie\naprès"_s},
        {"unclosed fence", u"M"_s, u"```\n## dans le code"_s},
        {"closed fence stays code", u"M"_s, u"```\n## code\n```"_s},
        {"bold label line", u"M"_s, u"**Notes**\nsuite"_s},
        {"list label line", u"M"_s, u"- Durée: 0"_s},
        {"many backslashes", u"M"_s, QString(5000, u'\\') + u"## x"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        Scenario scenario = sample();
        // Works on a copy of the moment, which is stored back at the same place once its title and
        // activities are changed.
        Moment moment = *scenario.moment(0);
        moment.fields.insert(u"title"_s, c.momentTitle);
        QList<Activity> activities = moment.activities();
        activities[0].fields.insert(u"description"_s, c.description);
        moment.setActivities(activities);
        scenario.setMoment(moment, 0);
        const QByteArray markdown = test::exported(scenario, ScenarioFormat::markdown);
        const Scenario back = ScenarioImporter::decode(markdown, u"export.md"_s);
        // A heading line in a description that reached the reader as structure would add a moment:
        // "## Partie" would give three in place of two. The check comes before the indexing below,
        // which relies on it.
        ASSERT_EQ(back.moments().size(), scenario.moments().size()) << markdown.toStdString();
        EXPECT_EQ(back.moments()[0][u"title"_s], c.momentTitle);
        EXPECT_EQ(back.moments()[0].activities()[0][u"description"_s], c.description);
        // Catches a description that swallows what follows: an open fence taken literally would
        // turn the heading of the second activity into code.
        EXPECT_EQ(back.moments()[0].activities().size(), 2);
    }
}

// Writes three outcomes as Markdown and as CSV and checks that verb and text come back apart, in
// the same order.
TEST(ExportImportRoundTrip, OutcomesKeepTheirVerbAndTheirColons)
{
    Scenario scenario = sample();
    JSONObject meta = scenario.meta();
    // The text comes first in these calls and the verb second. "a : b" has no verb and must not
    // return as verb "a" with text "b", and the dashes of "-x" and "-v" belong to the words and
    // are not list marks.
    meta.insert(u"sliders"_s, JSONArray{ImportValues::outcome(u"le cycle de l’eau"_s, u"Décrire"_s),
                                        ImportValues::outcome(u"a : b"_s, QString()),
                                        ImportValues::outcome(u"-x"_s, u"-v"_s)});
    scenario.fields.insert(u"meta"_s, meta);
    for (const ScenarioFormat format : {ScenarioFormat::markdown, ScenarioFormat::csv}) {
        SCOPED_TRACE(ScenarioFormats::rawValue(format).toStdString());
        const QByteArray bytes = test::exported(scenario, format);
        // The raw value of the format doubles as the file extension given to the reader.
        const Scenario back =
            ScenarioImporter::decode(bytes, u"export."_s + ScenarioFormats::rawValue(format));
        const JSONArray sliders = back.meta().value(u"sliders"_s).toArray();
        ASSERT_EQ(sliders.size(), 3);
        // The pairs hold the verb first and then the text, the reverse of the argument order used
        // above.
        const QString expected[][2] = {
            {u"Décrire"_s, u"le cycle de l’eau"_s}, {QString(), u"a : b"_s}, {u"-v"_s, u"-x"_s}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sliders[i].toObject().value(u"verb"_s).toString(), expected[i][0]);
            EXPECT_EQ(sliders[i].toObject().value(u"text"_s).toString(), expected[i][1]);
        }
    }
}

// The export's workbook writer and this reader, on seeded random tables: every cell comes back
// as written (XML specials, CR and LF, spaces at the ends), rows without text are dropped.
TEST(ExportImportRoundTrip, TheSpreadsheetReaderReadsBackWhatTheWorkbookExportWrites)
{
    // Pieces that are awkward inside a workbook's XML or at the edge of a cell: markup characters,
    // the end mark of a CDATA section, a character outside the basic plane, line breaks and a
    // number kept as text.
    const QStringList fragments = {u"a"_s, u" "_s, u"<&>"_s, u"\"'"_s, u"\n"_s, u"é"_s,
                                   u"😀"_s, u"-"_s, u"\t"_s,  u"]]>"_s, u"45"_s, u"\r\n"_s};
    // The fixed seed gives the same tables on each run, so the round and row in a message can be
    // found again.
    QRandomGenerator random(106);
    for (int round = 0; round < 50; ++round) {
        // The heading row has text, so it stays in the expected rows and the result has at least
        // one row.
        ScenarioTableReader::Rows table = {{u"N° de séance"_s, u"Titre de la séance"_s}};
        const int rows = 1 + int(random.bounded(8));
        for (int r = 0; r < rows; ++r) {
            QStringList row;
            // One to 30 cells, so some rows run past column Z into columns with two letters.
            const int cells = 1 + int(random.bounded(30));
            for (int c = 0; c < cells; ++c) {
                QString cell;
                // Zero to three pieces per cell; zero leaves the cell empty, also in the middle or
                // at the end of a row.
                const int length = int(random.bounded(4));
                for (int i = 0; i < length; ++i)
                    cell += fragments[random.bounded(fragments.size())];
                row << cell;
            }
            table << row;
        }
        ScenarioTableReader::Rows expected;
        for (const QStringList &row : table) {
            // A row counts when at least one cell still has text after cleaning. Cleaning serves
            // this test alone: the row is kept with its cells as written, outer spaces included.
            if (std::any_of(row.cbegin(), row.cend(), [](const QString &cell) {
                    return !ImportValues::cleaned(cell).isEmpty();
                }))
                expected << row;
        }
        // The bytes go straight to the spreadsheet reader, so the table is compared before it is
        // turned into a scenario.
        const ScenarioTableReader::Rows back =
            ScenarioOfficeReader::spreadsheet(ScenarioExporter::workbook(table));
        // Equal row counts come first, because the loop uses one index for both tables.
        ASSERT_EQ(back.size(), expected.size());
        for (qsizetype r = 0; r < back.size(); ++r) {
            // The writer may leave out trailing empty cells.
            QStringList want = expected[r];
            // Drops empty cells from the end only until the lengths agree: for "a" and two empty
            // cells, a row read back as "a" alone removes both. A lost cell that had text is not
            // removed here, so the comparison below still fails on it.
            while (!want.isEmpty() && want.last().isEmpty() && want.size() > back[r].size())
                want.removeLast();
            ASSERT_EQ(back[r], want) << "round " << round << ", row " << r;
        }
    }
}
