// Exports read back through the matching import reader.
#include "export/ScenarioExporter.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Two moments with three activities, chosen to strain the text formats: a slash, a colon and a
// typographic apostrophe in the name, Markdown and a formula in a description, line breaks, French
// quotation marks, durations of 45, 1500 and 7.5, and the three aias states specified,
// not_applicable and undecided.
Scenario sample()
{
    // In a raw literal \n stays a backslash and an n, which the JSON decoder then turns into a
    // line break. The text must not contain a closing parenthesis followed by a quotation mark,
    // which would end the literal.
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
    QStringList lines;
    for (const Moment &moment : scenario.moments()) {
        // Moments and activities share one flat list, so an activity that ends up under another
        // moment changes the order and fails the comparison. The sample gives five entries: "#
        // Ouverture", two activities, "# Synthèse", one activity.
        lines << u"# "_s + moment[u"title"_s];
        for (const Activity &activity : moment.activities()) {
            // QString::number keeps six significant digits, enough to write the sample's durations
            // as 45, 1500 and 7.5.
            QStringList parts{activity[u"title"_s], activity[u"type"_s],
                              QString::number(activity.duration())};
            // CSV and Excel are compared with these fields. The Markdown test passes false, so a
            // change to the modes or the aias selection in that format goes unnoticed here.
            if (withModes) {
                for (const char16_t *key : {u"groupMode", u"teachingMode", u"syncMode",
                                            u"locationMode", u"evaluationMode"})
                    parts << activity[QString::fromUtf16(key)];
                parts << activity.aiasSelection();
            }
            parts << activity[u"description"_s] << activity[u"instructions"_s];
            lines << parts.join(u" | "_s);
        }
    }
    return lines;
}

// The exporter takes the moments to write as a set of ids; passing all of them, here M-1 and M-2,
// exports the whole scenario.
QSet<QString> allMoments(const Scenario &scenario)
{
    QSet<QString> ids;
    for (const Moment &moment : scenario.moments())
        ids.insert(moment.id());
    return ids;
}

} // namespace

// Lets GoogleTest print a failed comparison one entry per line. It looks this function up through
// the argument's type, which lives in the global namespace, so it would not be found inside the
// unnamed namespace above.
void PrintTo(const QStringList &lines, std::ostream *out)
{
    *out << lines.join(u'\n').toStdString();
}

// The strictest of the round trips: the scenarios are compared whole, where the other formats are
// held to the outline.
TEST(ExportImportRoundTrip, JsonIsLossless)
{
    const Scenario scenario = sample();
    const QByteArray bytes =
        ScenarioExporter::data(scenario, ScenarioFormat::json, false, allMoments(scenario));
    EXPECT_EQ(ScenarioImporter::decode(bytes, u"export.json"_s), scenario);
}

TEST(ExportImportRoundTrip, MarkdownAndCsvKeepTheContentInBothLanguages)
{
    const Scenario scenario = sample();
    for (const char *language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        // Covers the export and the import alike, so that the labels and column headers are read
        // in the language they were written in.
        L10n::Scope scope(QString::fromLatin1(language));
        const QByteArray markdown =
            ScenarioExporter::data(scenario, ScenarioFormat::markdown, false, allMoments(scenario));
        const Scenario fromMarkdown = ScenarioImporter::decode(markdown, u"export.md"_s);
        EXPECT_EQ(fromMarkdown.name(), scenario.name());
        EXPECT_EQ(outline(fromMarkdown, false), outline(scenario, false));

        const QByteArray csv =
            ScenarioExporter::data(scenario, ScenarioFormat::csv, false, allMoments(scenario));
        // Unlike the Markdown and Excel checks, this one does not compare the scenario's name,
        // only the outline.
        const Scenario fromCsv = ScenarioImporter::decode(csv, u"export.csv"_s);
        EXPECT_EQ(outline(fromCsv, true), outline(scenario, true));
    }
}

TEST(ExportImportRoundTrip, ChosenMomentsOnly)
{
    const Scenario scenario = sample();
    const QByteArray csv = ScenarioExporter::data(scenario, ScenarioFormat::csv, false, {u"M-2"_s});
    const Scenario back = ScenarioImporter::decode(csv, u"export.csv"_s);
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(back.moments().size(), 1);
    EXPECT_EQ(back.moments().first()[u"title"_s], u"Synthèse"_s);
}

TEST(ExportImportRoundTrip, ExcelReadsBackLikeCsvInBothLanguages)
{
    const Scenario scenario = sample();
    for (const char *language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        L10n::Scope scope(QString::fromLatin1(language));
        const QByteArray xlsx =
            ScenarioExporter::data(scenario, ScenarioFormat::excel, false, allMoments(scenario));
        const Scenario back = ScenarioImporter::decode(xlsx, u"export.xlsx"_s);
        EXPECT_EQ(back.name(), scenario.name());
        EXPECT_EQ(outline(back, true), outline(scenario, true));
    }
}
