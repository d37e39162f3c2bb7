/*
 * Checks how a scenario is narrowed to chosen moments, reduced to a student copy, given a file
 * name and written out as bytes. Most tests build or load a scenario, pass it through `scoped()`,
 * and compare the result with a scenario edited by hand. The data tests go one step further:
 * `data()` takes the full scenario plus the selection, and its bytes must equal those of the
 * format's own writer fed with the scoped copy, or come back through the importer. Labels and
 * suffixes depend on the current language, so tests that rely on them open an `L10n::Scope` before
 * exporting.
 */
#include "export/ScenarioExporter.h"

#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioError.h"
#include "support/LocaleScope.h"
#include "support/export/ExportSamples.h"
#include "support/export/GoldenFile.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Titles M1 to M5 go with ids m1 to m5. The difference in case keeps the two apart: tests select
// by id and read the result back by title.
Scenario fiveMoments()
{
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int i = 1; i <= 5; ++i) {
        Moment moment = Moment::blank(u"M%1"_s.arg(i));
        moment.fields.insert(u"id"_s, u"m%1"_s.arg(i));
        moments.append(moment);
    }
    scenario.setMoments(moments);
    return scenario;
}

// Reduces a scenario to its moment titles in list order, so one comparison checks both which
// moments are left and how they are ordered.
QStringList titles(const Scenario &scenario)
{
    QStringList out;
    for (const Moment &moment : scenario.moments())
        out.append(moment[u"title"_s]);
    return out;
}

} // namespace

TEST(ScenarioFormat, RawValuesLabelsAndOrder)
{
    const QList<ScenarioFormat> all = ScenarioFormats::all();
    QStringList raw, labels;
    for (ScenarioFormat format : all) {
        raw.append(ScenarioFormats::rawValue(format));
        labels.append(ScenarioFormats::label(format));
        // Round trip of the value just added: each format must be found again from its own raw
        // value.
        EXPECT_EQ(ScenarioFormats::fromRawValue(raw.last()), format);
    }
    // Whole lists are compared, so the order of `all()` is fixed here as well as the spelling. A
    // new or moved format has to be entered in both lists.
    EXPECT_EQ(raw, (QStringList{u"json"_s, u"md"_s, u"html"_s, u"docx"_s, u"xlsx"_s, u"csv"_s}));
    EXPECT_EQ(labels,
              (QStringList{u"JSON"_s, u"Markdown"_s, u"HTML"_s, u"Word"_s, u"Excel"_s, u"CSV"_s}));
    // Lookup is exact: a different case, a label in place of a raw value, a near miss, an empty
    // string and a leading space all give no format.
    for (const QString &other : {u"JSON"_s, u"markdown"_s, u"xls"_s, u""_s, u" csv"_s})
        EXPECT_FALSE(ScenarioFormats::fromRawValue(other)) << other.toStdString();
}

TEST(ScenarioExporterScoped, KeepsChosenMomentsInScenarioOrder)
{
    const Scenario scenario = fiveMoments();
    // The selection names m4 first, yet M2 comes out first: order is taken from the scenario, and
    // the selection only says what to keep. The student copy follows the same rule.
    EXPECT_EQ(titles(ScenarioExporter::scoped(scenario, false, {u"m4"_s, u"m2"_s})),
              (QStringList{u"M2"_s, u"M4"_s}));
    EXPECT_EQ(titles(ScenarioExporter::scoped(scenario, true, {u"m4"_s, u"m2"_s})),
              (QStringList{u"M2"_s, u"M4"_s}));
    // An empty selection keeps no moment but leaves the list in place.
    const Scenario none = ScenarioExporter::scoped(scenario, false, {});
    EXPECT_TRUE(none.moments().isEmpty());
    EXPECT_TRUE(none.fields.value(u"sessions"_s).isArray());
    // Identifiers match under canonical equivalence.
    Scenario accented = scenario;
    // `moment` is a separate copy, so the changed id reaches the scenario only through
    // `setMoment`.
    Moment moment = *accented.moment(0);
    // The stored id is two code points, e followed by a combining acute accent, while the
    // selection below uses the single code point U+00E9. Plain string equality would treat them as
    // different and drop M1.
    moment.fields.insert(u"id"_s, u"e\u0301"_s);
    accented.setMoment(moment, 0);
    EXPECT_EQ(titles(ScenarioExporter::scoped(accented, false, {u"\u00E9"_s})),
              QStringList{u"M1"_s});
}

TEST(ScenarioExporterScoped, TeacherVersionChangesNothingButTheMoments)
{
    const Scenario sample = test::sampleScenario();
    // Selecting every moment without the student option must give back an equal scenario, fields
    // and all.
    EXPECT_EQ(ScenarioExporter::scoped(sample, false, test::allMoments(sample)), sample);
    Scenario expected = sample;
    // Index 2 is the third moment, the one selected as M-3. Replacing just the moment list in the
    // expected copy shows that no other field is touched.
    expected.setMoments({*sample.moment(2)});
    EXPECT_EQ(ScenarioExporter::scoped(sample, false, {u"M-3"_s}), expected);
}

TEST(ScenarioExporterScoped, StudentCopyCarriesOnlyWhatStudentsNeed)
{
    L10n::Scope en(u"en"_s);
    const Scenario sample = test::sampleScenario();
    const Scenario s = ScenarioExporter::scoped(sample, true, test::allMoments(sample));

    // The complete key list is compared, so a top-level field that starts leaking into the student
    // copy fails here.
    EXPECT_EQ(s.fields.keys(), (QStringList{u"allNotesExpanded"_s, u"intentionsCollapsed"_s,
                                            u"meta"_s, u"sessions"_s, u"topPanelCollapsed"_s}));
    // The same holds for the metadata: just these four entries may remain, and the sliders stay
    // present as an empty array.
    EXPECT_EQ(s.meta(), (JSONObject{{u"name"_s, u"Cours 3/4 : l’eau"_s},
                                    {u"uiLanguage"_s, u"en"_s},
                                    {u"dayHours"_s, 7},
                                    {u"sliders"_s, JSONArray()}}));
    const QList<Moment> moments = s.moments();
    ASSERT_EQ(moments.size(), 3);
    EXPECT_EQ(moments[0].id(), u"M-1"_s);
    EXPECT_EQ(moments[0][u"objectives"_s], QString());
    EXPECT_EQ(moments[0][u"notes"_s], QString());
    // A moment without a title keeps an empty one, not the blank moment's default.
    EXPECT_EQ(moments[1].fields.value(u"title"_s), JSONValue(u""_s));

    const Activity first = moments[0].activities()[0];
    // Starting from a blank activity and filling in five fields states the rule for the rest:
    // whatever is not meant for students must hold its blank value.
    Activity expected = Activity::blank();
    expected.fields.insert(u"id"_s, u"A-1"_s);
    expected.fields.insert(u"title"_s, u"Lecture <guidée> & questions"_s);
    expected.fields.insert(u"duration"_s, 45);
    expected.fields.insert(u"type"_s, u"read"_s);
    expected.fields.insert(u"instructions"_s, u"Lisez « le texte » puis répondez."_s);
    EXPECT_EQ(first, expected);
    // A field added to `Activity::blank()` could appear on both sides of the comparison above and
    // go unnoticed. The fixed count makes such an addition fail until someone decides whether
    // students should see it.
    EXPECT_EQ(first.fields.size(), 14);

    const QList<Activity> last = moments[2].activities();
    EXPECT_EQ(last[0].fields.value(u"duration"_s), JSONValue(10)); // missing
    EXPECT_EQ(last[1].fields.value(u"duration"_s), JSONValue(0));  // "45", a string
    // An unknown type is carried over as it stands instead of being replaced by a default.
    EXPECT_EQ(last[1].fields.value(u"type"_s), JSONValue(u"mystery"_s));
    EXPECT_EQ(last[2].fields.value(u"type"_s), JSONValue(u"practice"_s));
    EXPECT_EQ(last[0].fields.value(u"groupMode"_s), JSONValue(u"whole"_s));

    Scenario unnamed = sample;
    JSONObject meta = unnamed.meta();
    meta.remove(u"name"_s);
    unnamed.fields.insert(u"meta"_s, meta);
    // With the name removed from the metadata, the copy must report an empty name and not fill in
    // a default one. No moment is selected because only the metadata matters here.
    EXPECT_EQ(ScenarioExporter::scoped(unnamed, true, {}).name(), QString());
}

TEST(ScenarioExporterFileName, ReplacesSlashesAndAddsTheStudentSuffix)
{
    const auto named = [](const QString &name) {
        Scenario scenario = Scenario::blank();
        JSONObject meta = scenario.meta();
        meta.insert(u"name"_s, name);
        scenario.fields.insert(u"meta"_s, meta);
        return scenario;
    };
    // The rows cover a slash turned into a hyphen, the student suffix in two languages, the
    // fallback name when the name is empty, several slashes in one name, and outer spaces that are
    // kept.
    const struct
    {
        QString name;
        bool students;
        ScenarioFormat format;
        const char *language;
        QString expected;
    } cases[] = {
        {u"Cours 3/4"_s, true, ScenarioFormat::markdown, "fr", u"Cours 3-4 — élèves.md"_s},
        {u"Cours 3/4"_s, true, ScenarioFormat::markdown, "en", u"Cours 3-4 — students.md"_s},
        {QString(), false, ScenarioFormat::excel, "fr", u"scenario.xlsx"_s},
        {u"a/b/c"_s, false, ScenarioFormat::json, "fr", u"a-b-c.json"_s},
        {u" espace "_s, false, ScenarioFormat::word, "fr", u" espace .docx"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The scope has to be alive while `fileName` runs, since the suffix follows the current
        // language; it ends with each row.
        L10n::Scope scope(QString::fromLatin1(c.language));
        EXPECT_EQ(ScenarioExporter::fileName(named(c.name), c.students, c.format), c.expected);
    }
}

TEST(ScenarioExporterData, EveryHeadlessFormatWritesTheScopedCopy)
{
    L10n::Scope fr(u"fr"_s);
    // Language and locale are both set before anything is written, so the comparison with the
    // golden file does not depend on the settings of the machine.
    test::LocaleScope locale(QLocale(QLocale::French, QLocale::France));
    const Scenario sample = test::sampleScenario();
    const QSet<QString> all = test::allMoments(sample);
    for (bool students : {false, true}) {
        SCOPED_TRACE(students);
        const Scenario s = ScenarioExporter::scoped(sample, students, all);
        // `data()` receives the full sample and does the scoping itself; `s` is the same step done
        // by hand for comparison.
        const QByteArray json = ScenarioExporter::data(sample, ScenarioFormat::json, students, all);
        EXPECT_EQ(json, ScenarioDocument::data(s, std::nullopt, false));
        EXPECT_EQ(JSONValue::parse(json), JSONValue(s.fields));
        if (students) {
            // Fresh ids never appear: the student copy takes the source's.
            EXPECT_TRUE(test::matchesGolden(u"students.json"_s, json));
        }
        const QByteArray md =
            ScenarioExporter::data(sample, ScenarioFormat::markdown, students, all);
        EXPECT_EQ(md, ScenarioExporter::markdown(s, students).toUtf8());
        const QByteArray csv = ScenarioExporter::data(sample, ScenarioFormat::csv, students, all);
        // EF BB BF is the UTF-8 byte order mark. The CSV must start with it, while JSON and
        // Markdown must not.
        EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(json.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(md.startsWith("\xEF\xBB\xBF"));
        // Two separate calls must give identical bytes, so the workbook cannot contain anything
        // that changes from one call to the next, such as the current time.
        EXPECT_EQ(ScenarioExporter::data(sample, ScenarioFormat::excel, students, all),
                  ScenarioExporter::excel(s, students));
    }
    // A scenario without moments exports in every headless format.
    const Scenario empty = Scenario::blank();
    for (ScenarioFormat format : {ScenarioFormat::json, ScenarioFormat::markdown,
                                  ScenarioFormat::excel, ScenarioFormat::csv}) {
        EXPECT_FALSE(ScenarioExporter::data(empty, format, false, {}).isEmpty());
    }
}

TEST(ScenarioExporterData, LargeOfficeExportsComeBackThroughTheImport)
{
    // 2,000 activities with a few lines of text each: stored uncompressed, the Word file passed
    // the import limit and the application refused its own export.
    L10n::Scope fr(u"fr"_s);
    Scenario scenario = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < 20; ++m) {
        Moment moment = Moment::blank(u"Séance %1"_s.arg(m + 1));
        QList<Activity> activities;
        for (int a = 0; a < 100; ++a) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, u"Activité %1 : lecture et synthèse"_s.arg(a));
            // Durations run from 5 to 44 and then start over: activity 39 gets 44, activity 40
            // gets 5 again.
            activity.fields.insert(u"duration"_s, 5 + a % 40);
            activity.fields.insert(u"description"_s,
                                   u"Lire le document **%1**, repérer les idées clés et les "
                                   u"exemples, puis échanger en binôme."_s.arg(a));
            activity.fields.insert(u"instructions"_s, u"Lisez le texte puis répondez."_s);
            activity.fields.insert(u"notes"_s, u"Prévoir dix minutes de marge."_s);
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    scenario.setMoments(moments);
    const QSet<QString> all = test::allMoments(scenario);
    for (const ScenarioFormat format : {ScenarioFormat::word, ScenarioFormat::excel}) {
        SCOPED_TRACE(ScenarioFormats::rawValue(format).toStdString());
        const QByteArray bytes = ScenarioExporter::data(scenario, format, false, all);
        EXPECT_LT(bytes.size(), 2'000'000);
        // The importer gets the name the export would really have, so name and content are tested
        // together.
        const Scenario back =
            ScenarioImporter::decode(bytes, ScenarioExporter::fileName(scenario, false, format));
        // 20 moments of 100 activities each. The count shows that nothing was cut off; the texts
        // are not compared here.
        EXPECT_EQ(back.activityCount(), 2000);
    }
}

TEST(ScenarioExporterData, JsonWritingErrorIsPassedOn)
{
    Scenario scenario = Scenario::blank();
    // JSON has no way to write infinity, so this field makes the writer throw. It also shows that
    // an unknown top-level field reaches the writer.
    scenario.fields.insert(u"bad"_s, std::numeric_limits<double>::infinity());
    EXPECT_THROW(ScenarioExporter::data(scenario, ScenarioFormat::json, false, {}), JSONWriteError);
}

TEST(ScenarioExporterData, RichFormatsPassThePayloadErrorOn)
{
    Scenario scenario = Scenario::blank();
    scenario.fields.insert(u"bad"_s, std::numeric_limits<double>::infinity());
    // Both formats embed a JSON copy of the scenario beside the visible text, and it is this copy
    // that cannot be written. The error must reach the caller instead of yielding a document
    // without its copy.
    for (ScenarioFormat format : {ScenarioFormat::html, ScenarioFormat::word})
        EXPECT_THROW(ScenarioExporter::data(scenario, format, false, {}), JSONWriteError);
}
