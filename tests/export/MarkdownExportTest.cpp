/*
 * Pins the Markdown that the exporter writes, first against golden files and then as exact texts
 * for small scenarios with empty, missing or ill-typed fields. The fixture keeps French texts and
 * the French number format in force through its tests. The tests outside the fixture open their
 * own scopes, to vary language and locale for durations and to check line endings.
 */
#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "support/LocaleScope.h"
#include "support/export/GoldenRenderings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Gives a blank scenario a name and a single moment. An empty title or an empty activity list is
// allowed and is what some tests are after.
Scenario oneMoment(const QString &name, const QString &title, const QList<Activity> &activities)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, name);
    scenario.fields.insert(u"meta"_s, meta);
    Moment moment = Moment::blank(title);
    moment.setActivities(activities);
    scenario.setMoments({moment});
    return scenario;
}

using test::activity;

} // namespace

// Two settings matter here: the scope picks the language of the labels, and the locale decides how
// numbers are written. As members they stay in force for the whole test body.
class MarkdownExport : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
    test::LocaleScope m_locale{QLocale(QLocale::French, QLocale::France)};
};

TEST_F(MarkdownExport, MatchesGoldenFiles)
{
    test::expectGoldenRenderings(u".md"_s, [](const Scenario &s, bool students) {
        return ScenarioExporter::markdown(s, students).toUtf8();
    });
}

// Without activities the moment still gets its heading and its duration line, with 0 min. The
// space before the colon is a no-break space, so an ordinary one would fail the comparison.
TEST_F(MarkdownExport, StudentMomentWithoutActivities)
{
    const Scenario s = oneMoment(u"S"_s, u"M"_s, {});
    EXPECT_EQ(ScenarioExporter::markdown(s, true), u"# S\n\n## M\n\nDurée\u00A0: 0 min\n"_s);
}

TEST_F(MarkdownExport, ActivityBlocksOfEachVersion)
{
    const Scenario s = oneMoment(
        u"S"_s, QString(),
        {activity({{u"title"_s, u"T"_s}, {u"instructions"_s, u"Faire."_s}, {u"notes"_s, u"N"_s}}),
         activity({{u"type"_s, u"produce"_s}}), activity({})});
    Scenario noDuration = s;
    Moment moment = *s.moment(0);
    QList<Activity> activities = moment.activities();
    // A missing duration and one that is not a number are told apart: in the headings below the
    // second activity shows 10 min and the third 0 min.
    activities[1].fields.remove(u"duration"_s);
    activities[2].fields.insert(u"duration"_s, u"x"_s);
    moment.setActivities(activities);
    noDuration.setMoment(moment, 0);

    // The moment has no title, so its heading is the number "1." alone. The student version writes
    // the label of the instructions even when they are empty, and leaves out the note "N".
    EXPECT_EQ(
        ScenarioExporter::markdown(noDuration, true),
        u"# S\n\n## 1. \n\nDurée\u00A0: 30 min\n\n"
        u"### Activité 1 — 10 min\n\n- Titre: T\n\n**Consignes pour les élèves**\n\nFaire.\n\n"
        u"### Activité 2 — 10 min\n\n**Consignes pour les élèves**\n\n\n\n"
        u"### Activité 3 — 0 min\n\n**Consignes pour les élèves**\n\n\n"_s);
    const QString teacher = ScenarioExporter::markdown(noDuration, false);
    // The facts line, then the empty description block, then the instructions.
    EXPECT_TRUE(teacher.contains(u"Produire · Groupe entier · À définir · En classe · Aucune · "
                                 u"AIAS\u00A0: undecided\n\n\n\n**Consignes pour les élèves**"_s))
        << teacher.toStdString();
    EXPECT_TRUE(teacher.contains(u"**Notes**\n\nN"_s));
    // The last activity has no notes, so the text ends after its empty instructions and no notes
    // label follows.
    EXPECT_TRUE(teacher.endsWith(u"élèves**\n\n\n"_s));
}

// Shows which head sections appear and in what form. The empty name leaves "# " alone, the
// description 12 is not a text and gives no section, and the three outcomes give three list items,
// two of them empty.
TEST_F(MarkdownExport, ScenarioHeadSections)
{
    Scenario s = oneMoment(QString(), u"M"_s, {});
    JSONObject meta = s.meta();
    meta.insert(u"description"_s, 12);
    meta.insert(u"command"_s, u"C"_s);
    meta.insert(u"sliders"_s, JSONArray{JSONObject{{u"text"_s, u"Un"_s}}, JSONObject{}, 3});
    s.fields.insert(u"meta"_s, meta);
    EXPECT_EQ(ScenarioExporter::markdown(s, false),
              u"# \n\n## Commande institutionnelle\n\nC\n\n"
              u"## Acquis d’apprentissage\n\n- Un\n- \n- \n\n## M\n\nDurée\u00A0: 0 min\n"_s);
    // An empty list drops the whole section with its heading. The changed copy has to be inserted
    // again, as the scenario still holds the earlier meta.
    meta.insert(u"sliders"_s, JSONArray());
    s.fields.insert(u"meta"_s, meta);
    EXPECT_FALSE(ScenarioExporter::markdown(s, false).contains(u"Acquis"_s));
}

// "1 500" or "1,500" would come back from the Markdown reader as no duration or 1.5 minutes.
TEST(MarkdownExportFaults, DurationsHaveNoDigitGrouping)
{
    // Accepts digits, one optional fraction and a unit. "1 500 min" does not match, but "1,500
    // min" does, so the pattern alone cannot catch grouping and the exact texts are checked as
    // well.
    const QRegularExpression readerDuration(
        u"^\\s*[0-9]+(?:[.,][0-9]+)?\\s*(?:min|minutes?|m|h|heures?|hours?)\\s*$"_s,
        QRegularExpression::CaseInsensitiveOption);
    // With the multiline option the anchors match at each line, so the capture is the rest of one
    // activity heading.
    const QRegularExpression heading(u"^### (?:Activité|Activity) \\d+ — (.+)$"_s,
                                     QRegularExpression::MultilineOption);
    const struct
    {
        QLocale locale;
        const char *language;
        // The locale decides the decimal mark, not the language: Swiss German with French texts
        // expects a point.
        QString fraction;
    } cases[] = {
        {QLocale(QLocale::French, QLocale::France), "fr", u"7,5"_s},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en", u"7.5"_s},
        {QLocale(QLocale::German, QLocale::Switzerland), "fr", u"7.5"_s},
        {QLocale(QLocale::English, QLocale::India), "en", u"7.5"_s},
        // Native digits and the Arabic decimal separator would not read back.
        {QLocale(QLocale::Arabic, QLocale::Egypt), "fr", u"7.5"_s},
        {QLocale(QLocale::Persian, QLocale::Iran), "en", u"7.5"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        test::LocaleScope locale(c.locale);
        L10n::Scope language(QString::fromLatin1(c.language));
        EXPECT_EQ(ScenarioExporter::durationText(1500), u"1500"_s);
        EXPECT_EQ(ScenarioExporter::durationText(100000), u"100000"_s);
        EXPECT_EQ(ScenarioExporter::durationText(7.5), c.fraction);
        // Exactly enough digits to read back the same value, however small.
        QString tiny = u"0.0004"_s;
        // The second character of the fraction is the decimal mark, so "7,5" turns the expected
        // text into "0,0004".
        tiny.replace(u'.', c.fraction.at(1));
        EXPECT_EQ(ScenarioExporter::durationText(0.0004), tiny);
        const Scenario s =
            oneMoment(u"S"_s, u"M"_s,
                      {activity({{u"duration"_s, 1500}}), activity({{u"duration"_s, 99999}})});
        const QString text = ScenarioExporter::markdown(s, true);
        // The moment's total is 1500 + 99999 = 101499, also without grouping.
        EXPECT_TRUE(text.contains(u"101499 min"_s)) << text.toStdString();
        auto it = heading.globalMatch(text);
        int seen = 0;
        while (it.hasNext()) {
            const QString duration = it.next().captured(1);
            EXPECT_TRUE(readerDuration.match(duration).hasMatch()) << duration.toStdString();
            ++seen;
        }
        // Both activity headings must have been found, otherwise the loop could pass without
        // checking a duration.
        EXPECT_EQ(seen, 2);
    }
}

// Line endings are treated by place: a carriage return in a title becomes a space, a lone one in a
// text becomes a line feed, and a CR LF pair in a text stays as it is.
TEST(MarkdownExportFaults, LoneCarriageReturnIsWrittenAsLineFeed)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s =
        oneMoment(u"Nom\rsuite"_s, u"M\r"_s,
                  {activity({{u"description"_s, u"a\rb"_s}, {u"instructions"_s, u"c\r\nd"_s}})});
    const QString text = ScenarioExporter::markdown(s, false);
    // A heading holds one line: the rest of a title would otherwise be read as the text after it.
    EXPECT_TRUE(text.startsWith(u"# Nom suite\n\n## M \n\n"_s)) << text.toStdString();
    // A trailing CR must not pair with the layout's line feed into CR LF.
    EXPECT_FALSE(text.contains(u"M\r"_s));
    EXPECT_TRUE(text.contains(u"\n\na\nb\n\n"_s));
    EXPECT_TRUE(text.contains(u"c\r\nd"_s));
    // The one carriage return left belongs to the CR LF pair of the instructions.
    EXPECT_EQ(text.count(u'\r'), 1);
}
