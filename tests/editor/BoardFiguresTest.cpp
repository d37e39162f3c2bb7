#include "editor/BoardFigures.h"

#include "model/L10n.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

Scenario withSessions(JSONValue sessions)
{
    return Scenario(JSONObject{{u"sessions"_s, std::move(sessions)}});
}

TEST(BoardFiguresTest, CountsFollowTheRawLists)
{
    const JSONObject timed{{u"type"_s, u"practice"_s}, {u"duration"_s, 7.5}};
    const JSONObject untimed{{u"type"_s, u"discussion"_s}};
    const JSONObject textual{{u"type"_s, u"inquiry"_s}, {u"duration"_s, u"20"_s}};
    const Scenario scenario = withSessions(JSONArray{
        JSONObject{{u"activities"_s, JSONArray{timed, timed, untimed, textual, 5}}},
        u"not a moment"_s,
        JSONObject{},
        JSONObject{{u"activities"_s, u"none"_s}},
    });
    const BoardFigures figures = BoardFigures::from(scenario);
    EXPECT_EQ(figures.momentCount, 4);
    EXPECT_EQ(figures.activityCount, 4);
    EXPECT_DOUBLE_EQ(figures.totalMinutes, 7.5 + 7.5 + 10 + 0);
    ASSERT_EQ(figures.segments.size(), 4);
    EXPECT_EQ(figures.segments[2], (BoardFigures::Segment{u"discussion"_s, 10}));
    // The subtitle's accessors count differently on purpose.
    EXPECT_EQ(scenario.activityCount(), 5);
}

TEST(BoardFiguresTest, MissingSessionsGiveZeros)
{
    for (const Scenario &scenario : {Scenario(), withSessions(u"x"_s), withSessions(JSONArray())}) {
        const BoardFigures figures = BoardFigures::from(scenario);
        EXPECT_EQ(figures, BoardFigures{});
    }
}

TEST(BoardFiguresTest, MomentRowsAndMinutes)
{
    Moment moment = Moment::blank(u"Intro"_s);
    moment.fields.insert(u"title"_s, 12);
    EXPECT_EQ(SidebarMomentRow::from(moment, 2).title, QString());
    EXPECT_EQ(SidebarMomentRow::from(moment, 2).index, 2);

    // The interface language decides the separators, whatever the system's locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        L10n::Scope french(u"fr"_s);
        EXPECT_EQ(formatMinutes(7.5), u"7,5"_s);
        EXPECT_EQ(formatMinutes(48310), u"48\u202F310"_s);
        EXPECT_EQ(formatMinutes(90), u"90"_s);
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    {
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(formatMinutes(7.5), u"7.5"_s);
        EXPECT_EQ(formatMinutes(48310), u"48,310"_s);
    }
    QLocale::setDefault(previous);
}

} // namespace
