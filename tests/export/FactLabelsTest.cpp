// The labels and values that the rich exports show, as the readers take them back.
#include "export/ExportContent.h"
#include "formats/FoldedText.h"
#include "formats/ScenarioTextLines.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Lays the given meta fields over those of a blank scenario, so a key that is not given keeps its
// blank value. The single moment holds one activity with its title, modes, tools and texts filled
// in, which gives the step facts something to show.
Scenario withMeta(const JSONObject &fields)
{
    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    for (const auto &[key, value] : fields)
        meta.insert(key, value);
    // The meta object is a local copy, so the fields reach the scenario once it is inserted back.
    s.fields.insert(u"meta"_s, meta);
    Moment moment = Moment::blank(u"Ouverture"_s);
    Activity activity = Activity::blank();
    for (const auto &[key, value] : JSONObject{{u"title"_s, u"Lecture"_s},
                                               {u"groupMode"_s, u"whole"_s},
                                               {u"teachingMode"_s, u"guided"_s},
                                               {u"syncMode"_s, u"async"_s},
                                               {u"locationMode"_s, u"online"_s},
                                               {u"evaluationMode"_s, u"formative"_s},
                                               {u"tools"_s, JSONArray{u"x"_s}},
                                               {u"description"_s, u"d"_s},
                                               {u"notes"_s, u"n"_s}})
        activity.fields.insert(key, value);
    moment.setActivities({activity});
    // The braces copy the moment into a list, so its activities have to be set before this line.
    s.setMoments({moment});
    return s;
}

// The page's facts as the Word and HTML readers hand them on: one labelled list item each.
Scenario readFacts(const ExportContent &content)
{
    // A title T and a fact with label L and value V become "# T", a blank line and "- L: V".
    QString markdown = u"# "_s + content.title + u"\n\n"_s;
    for (const ExportContent::Fact &fact : content.facts)
        markdown += u"- "_s + fact.label + u": "_s + fact.value + u'\n';
    // The facts need a moment after them, as the Markdown form does not hold a scenario without
    // one. The heading also ends the list of facts.
    markdown += u"\n## Ouverture\n"_s;
    return ScenarioImporter::decode(markdown.toUtf8(), u"facts.md"_s);
}

} // namespace

// Builds the export content in each language, then asks the reader's own tables about the labels:
// meta labels, activity labels and section headings each have their own lookup. A label reworded
// or translated on the export side alone fails here.
TEST(FactLabels, EveryLabelTheRichExportsShowIsOneTheReaderKnows)
{
    const Scenario scenario = withMeta({{u"modeDelivery"_s, u"onsite"_s},
                                        {u"schoolSystem"_s, u"fr"_s},
                                        {u"schoolLevel"_s, u"2de"_s},
                                        {u"sizeClass"_s, u"28"_s},
                                        {u"designers"_s, u"A"_s},
                                        {u"trainers"_s, u"B"_s},
                                        {u"learningDays"_s, 1},
                                        {u"learningHours"_s, 2},
                                        {u"learningMinutes"_s, 30},
                                        {u"dayHours"_s, 6}});
    for (const char *language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        // The scope has to be open before the content is built, since the content holds its labels
        // as finished texts.
        L10n::Scope scope(QString::fromLatin1(language));
        const ExportContent content(scenario, false);
        // Ten meta keys are set and nine facts are expected, so facts and keys do not pair one to
        // one. The fixed count keeps the loop below from passing on a shorter list.
        ASSERT_EQ(content.facts.size(), 9);
        for (const ExportContent::Fact &fact : content.facts) {
            SCOPED_TRACE(fact.label.toStdString());
            // The lookup takes the folded token and not the label as shown.
            EXPECT_TRUE(ScenarioTextLines::isMetaLabel(FoldedText::token(fact.label)));
        }
        // The reference points into the content, which lives until the end of this language's
        // pass.
        const ExportContent::Step &step = content.parts.first().steps.first();
        QStringList labels;
        for (const ExportContent::Fact &fact : step.facts)
            labels << fact.label;
        // The field labels of the Word and HTML pages.
        for (const char16_t *label : {u"Titre", u"Compétences", u"Description",
                                      u"Consignes pour les élèves", u"Consignes", u"Notes"})
            labels << L10n::tr(QString::fromUtf16(label));
        // The count covers the step's own facts; the six field labels added above are not part of
        // it.
        ASSERT_EQ(step.facts.size(), 7);
        for (const QString &label : labels) {
            SCOPED_TRACE(label.toStdString());
            EXPECT_TRUE(ScenarioTextLines::isActivityLabel(FoldedText::token(label)));
        }
        for (const ExportContent::Section &section : content.sections) {
            SCOPED_TRACE(section.title.toStdString());
            EXPECT_TRUE(ScenarioTextLines::scenarioHeading(FoldedText::token(section.title)));
        }
    }
}

// Sends each case through the export content and the Markdown reader, then compares the keys named
// in the expected object. Other keys of the meta that comes back are not looked at.
TEST(FactLabels, TheScenarioFactsComeBackInBothLanguages)
{
    // Input and expected result are kept apart because the reader can give back more than was set:
    // 1.5 days of 7.5 hours also come back with zero learning hours, and hours without days come
    // back with zero days.
    const struct
    {
        const char *name;
        JSONObject meta;
        // What the reader gives back for these keys.
        JSONObject expected;
    } cases[] = {
        {"face to face", {{u"modeDelivery"_s, u"onsite"_s}}, {{u"modeDelivery"_s, u"onsite"_s}}},
        // The modes that the parameters do not offer are shown too.
        {"on site",
         {{u"modeDelivery"_s, u"location_based"_s}},
         {{u"modeDelivery"_s, u"location_based"_s}}},
        {"other", {{u"modeDelivery"_s, u"other"_s}}, {{u"modeDelivery"_s, u"other"_s}}},
        {"online", {{u"modeDelivery"_s, u"online"_s}}, {{u"modeDelivery"_s, u"online"_s}}},
        {"hybrid", {{u"modeDelivery"_s, u"hybrid"_s}}, {{u"modeDelivery"_s, u"hybrid"_s}}},
        {"days, hours and minutes",
         {{u"learningDays"_s, 1},
          {u"learningHours"_s, 2},
          {u"learningMinutes"_s, 30},
          {u"dayHours"_s, 6}},
         {{u"learningDays"_s, 1},
          {u"learningHours"_s, 2},
          {u"learningMinutes"_s, 30},
          {u"dayHours"_s, 6}}},
        {"half days",
         {{u"learningDays"_s, 1.5}, {u"dayHours"_s, 7.5}},
         {{u"learningDays"_s, 1.5}, {u"learningHours"_s, 0}, {u"dayHours"_s, 7.5}}},
        // Hours per day are kept without learning days.
        {"no days",
         {{u"learningHours"_s, 3}, {u"dayHours"_s, 5}},
         {{u"learningDays"_s, 0}, {u"learningHours"_s, 3}, {u"dayHours"_s, 5}}},
        {"people",
         {{u"sizeClass"_s, u"28"_s}, {u"designers"_s, u"A, B"_s}, {u"trainers"_s, u"M. Dupont"_s}},
         {{u"sizeClass"_s, u"28"_s}, {u"designers"_s, u"A, B"_s}, {u"trainers"_s, u"M. Dupont"_s}}},
        {"school",
         {{u"schoolSystem"_s, u"fr"_s}, {u"schoolLevel"_s, u"2de"_s}},
         {{u"schoolSystem"_s, u"fr"_s}, {u"schoolLevel"_s, u"2de"_s}}},
    };
    for (const char *language : {"fr", "en"}) {
        L10n::Scope scope(QString::fromLatin1(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            // The temporary content lives until the end of this statement, and the scenario that
            // is returned does not refer to it.
            const Scenario back = readFacts(ExportContent(withMeta(c.meta), false));
            const JSONObject meta = back.meta();
            for (const auto &[key, value] : c.expected)
                EXPECT_EQ(meta.value(key), value) << key.toStdString();
        }
    }
}
