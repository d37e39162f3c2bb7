/*
 * Checks how activities, written as small JSON objects, are summed into labelled and coloured
 * slices of minutes. An activity's value is matched against a list of choices, its duration is
 * added to that choice, and the slices come out in list order. AIAS levels take a separate path,
 * with groups for undecided and not applicable activities. Both paths count 10 minutes when the
 * duration is missing. Labels depend on the language in force, so tests that compare them open an
 * L10n::Scope before asking for slices.
 */
#include "panels/LearningStatistics.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Going through JSON lets a test tell a missing key from a null and from a value of the wrong
// type, which are counted differently.
Activity activity(const QByteArray &json) { return Activity(JSONValue::parse(json).toObject()); }

// Labels are left out because they change with the language; the tests compare them on their own.
struct Expected
{
    QString id;
    double minutes;
    // Six hex digits are enough: QColor built from a QRgb ignores the alpha bits and is opaque.
    QRgb color;
};

void expectSlices(const QList<LearningSlice> &actual, const QList<Expected> &expected)
{
    // A fatal assertion leaves the helper here, so the loop can't index past the end of the
    // shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(actual[i].id.toStdString());
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_DOUBLE_EQ(actual[i].minutes, expected[i].minutes);
        EXPECT_EQ(actual[i].color, QColor(expected[i].color));
        EXPECT_EQ(actual[i].color.alpha(), 255);
    }
}

} // namespace

TEST(LearningStatistics, PaletteIsTheSixChartColours)
{
    // The order matters as much as the values, since the dimensions other than the type take their
    // colours by position.
    const QList<QColor> expected = {QColor(0x477E99), QColor(0x91B6A0), QColor(0xB997A5),
                                    QColor(0xC2C795), QColor(0xACA6BE), QColor(0xD7BD95)};
    EXPECT_EQ(LearningStatistics::palette(), expected);
}

TEST(LearningStatistics, NoMinutesNoSlices)
{
    const auto &lists = Pedagogy::french();
    EXPECT_TRUE(LearningStatistics::slices({}, u"type"_s, lists.type).isEmpty());
    EXPECT_TRUE(LearningStatistics::aias({}).isEmpty());
    // Present but not a number: 0 minutes, even a number written as text.
    const QList<Activity> weightless = {activity(R"({"type": "read", "duration": "30"})"),
                                        activity(R"({"type": "read", "duration": null})"),
                                        activity(R"({"type": "discuss", "duration": [5]})")};
    // The 10-minute default applies only to an absent duration. Here the key is present, so each
    // activity weighs 0 and its slice is dropped.
    EXPECT_TRUE(LearningStatistics::slices(weightless, u"type"_s, lists.type).isEmpty());
    EXPECT_TRUE(LearningStatistics::aias(weightless).isEmpty());
}

TEST(LearningStatistics, TypeSlicesUseTheLearningTypeColours)
{
    L10n::Scope fr(u"fr"_s);
    const auto &lists = Pedagogy::french();
    const auto one =
        LearningStatistics::slices({activity(R"({"type": "produce"})")}, u"type"_s, lists.type);
    // No duration is given, hence the 10 minutes.
    expectSlices(one, {{u"produce"_s, 10, 0x8FD16A}});
    EXPECT_EQ(one[0].label, u"Produire"_s);

    // The two "collaborate" entries add up to 15 + 7.5 = 22.5. "mystery" is not in the list, so
    // its 40 minutes vanish rather than joining "undefined".
    const QList<Activity> mixed = {
        activity(R"({"type": "collaborate", "duration": 15})"),
        activity(R"({"type": "undefined", "duration": 5})"),
        activity(R"({"type": "read", "duration": 20})"),
        activity(R"({"type": "collaborate", "duration": 7.5})"),
        activity(R"({"type": "mystery", "duration": 40})"),
    };
    expectSlices(LearningStatistics::slices(mixed, u"type"_s, lists.type),
                 {{u"undefined"_s, 5, 0xC4C9D1},
                  {u"read"_s, 20, 0x4FD1C5},
                  {u"collaborate"_s, 22.5, 0xF0B242}});
    // A listed id without a colour of its own is drawn as "undefined".
    const QList<Choice> custom = {{u"mystery"_s, u"Mystère"_s}, {u"read"_s, u"Lire"_s}};
    // Now "mystery" is listed and its 40 minutes count, while "undefined" and "collaborate" drop
    // out because this list lacks them. The slices again follow the order of the list.
    expectSlices(LearningStatistics::slices(mixed, u"type"_s, custom),
                 {{u"mystery"_s, 40, 0xC4C9D1}, {u"read"_s, 20, 0x4FD1C5}});
}

TEST(LearningStatistics, OtherDimensionsFollowListOrderAndPositionColours)
{
    L10n::Scope en(u"en"_s);
    const auto &lists = Pedagogy::english();
    const Activity online = activity(R"({"locationMode": "online", "duration": 5})");
    const Activity onsite = activity(R"({"locationMode": "onsite", "duration": 60})");
    // Together these carry 120 minutes, and none of them may reach a slice: there is no catch-all
    // group for this dimension.
    const QList<Activity> strays = {
        activity(R"({"duration": 30})"),                         // missing
        activity(R"({"locationMode": 3, "duration": 30})"),      // not text
        activity(R"({"locationMode": "moon", "duration": 30})"), // no such choice
        activity(R"({"locationMode": "", "duration": 30})"),
    };
    const auto both = LearningStatistics::slices(QList<Activity>{online, onsite} + strays,
                                                 u"locationMode"_s, lists.locationMode);
    // "online" was passed first but comes second, as in the list. Its colour is the third of the
    // palette, not the second, because the colour goes with the place in the list and not with the
    // place among the slices.
    expectSlices(both, {{u"onsite"_s, 60, 0x477E99}, {u"online"_s, 5, 0xB997A5}});
    EXPECT_EQ(both[1].label, Pedagogy::label(u"online"_s, lists.locationMode));
    // "online" keeps the colour of its place in the list when "onsite" is absent.
    expectSlices(LearningStatistics::slices({online}, u"locationMode"_s, lists.locationMode),
                 {{u"online"_s, 5, 0xB997A5}});

    const QList<Activity> evaluations = {
        activity(R"({"evaluationMode": "certificative", "duration": 12})"),
        activity(R"({"evaluationMode": "none"})"),
    };
    // "none" is an ordinary choice here: it gets the default 10 minutes and the first colour.
    expectSlices(LearningStatistics::slices(evaluations, u"evaluationMode"_s, lists.evaluationMode),
                 {{u"none"_s, 10, 0x477E99}, {u"certificative"_s, 12, 0xACA6BE}});
}

TEST(LearningStatistics, AiasLevels)
{
    // Level 7 is out of range and falls back to undecided: 20 + 8 = 28. Level 2 gathers 25 plus
    // the default 10 = 35.
    const QList<Activity> activities = {
        activity(R"({"duration": 20})"), // no "aias": undecided
        activity(R"({"aias": {"status": "not_applicable"}, "duration": 15})"),
        activity(R"({"aias": {"status": "specified", "level": 2}, "duration": 25})"),
        activity(R"({"aias": {"status": "specified", "level": 5}, "duration": 30})"),
        activity(R"({"aias": {"status": "specified", "level": 7}, "duration": 8})"),
        activity(R"({"aias": {"status": "specified", "level": 2}})"),
    };
    {
        L10n::Scope fr(u"fr"_s);
        const auto result = LearningStatistics::aias(activities);
        // Colours again go by fixed position: undecided 0, not applicable 1, level 2 at 3. Level 5
        // would be at 6, past the six colours, so it wraps round to the first.
        expectSlices(result, {{u"undecided"_s, 28, 0x477E99},
                              {u"not_applicable"_s, 15, 0x91B6A0},
                              {u"2"_s, 35, 0xC2C795},
                              {u"5"_s, 30, 0x477E99}});
        EXPECT_EQ(result[0].label, u"À définir"_s);
        EXPECT_EQ(result[1].label, u"Non pertinent"_s);
        EXPECT_EQ(result[2].label, u"AIAS 2"_s);
    }
    // The French scope has closed with its block. The slices are computed again because each one
    // holds its label as text in the language of the call.
    L10n::Scope en(u"en"_s);
    const auto english = LearningStatistics::aias(activities);
    EXPECT_EQ(english[1].label, u"Not applicable"_s);
    EXPECT_EQ(english[3].label, u"AIAS 5"_s);
}
