/*
 * Checks what a drop on the board does to the scenario: which record moves, where it lands, and
 * when the drop is refused. A compact text such as "A:x|B" is turned into a scenario,
 * BoardDropTarget::apply changes it in place, and the outcome is turned back into text for
 * comparison. A table covers the moves and refusals by shape alone; a separate test checks that
 * the fields of the moved record and of its surroundings survive.
 */
#include "board/BoardDrag.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// "A:x,y|B:|C:z" -> moments A, B, C holding activities x, y / none / z.
Scenario board(const QString &shape)
{
    JSONArray sessions;
    for (const QString &part : shape.split(u'|')) {
        const QStringList pieces = part.split(u':');
        JSONObject moment;
        moment.insert(u"id"_s, pieces.at(0));
        JSONArray activities;
        // The colon decides whether the moment has an activities array at all: "B:" gets an empty
        // one, "B" gets no such key. SkipEmptyParts keeps "B:" from producing one activity with an
        // empty id.
        if (pieces.size() > 1) {
            for (const QString &activity : pieces.at(1).split(u',', Qt::SkipEmptyParts)) {
                JSONObject record;
                record.insert(u"id"_s, activity);
                activities.append(record);
            }
            moment.insert(u"activities"_s, activities);
        }
        sessions.append(moment);
    }
    JSONObject root;
    root.insert(u"sessions"_s, sessions);
    return Scenario(root);
}

QString shapeOf(const Scenario &scenario)
{
    // Reverses board() down to the colon, so a test can tell an empty array from an absent one.
    // Moving x from "A:x|B" to B gives "A:|B:x": A keeps its emptied array and B gains one.
    QStringList parts;
    for (const Moment &moment : scenario.moments()) {
        QStringList ids;
        for (const Activity &activity : moment.activities())
            ids.append(activity.id());
        parts.append(moment.id() +
                     (moment.fields.contains(u"activities"_s) ? u':' + ids.join(u',') : QString()));
    }
    return parts.join(u'|');
}

struct DropCase
{
    const char *name;
    const char16_t *start;
    // The moment being dragged, or the one the dragged activity comes from.
    const char16_t *dragMoment;
    const char16_t *dragActivity; // null: a moment drag
    // The moment dropped on. The target then says whether the drop concerns that moment, one of
    // its activities or its end.
    const char16_t *to;
    BoardDropTarget target;
    // Places the record after the target instead of before it. The rows with an end target pass
    // false.
    bool after;
    const char16_t *result; // null: refused, scenario untouched
};

// Places are meant as they look once the dragged record has been taken out. Moving A before C in
// A|B|C|D first leaves B|C|D, then gives B|A|C|D; inserting at C's old index would put A after C.
// A drop that would restore the present order is refused, such as A before B or y after x. So is a
// target of the wrong sort, a moment on an activity or an activity on a moment, and an id that no
// longer exists.
const DropCase dropCases[] = {
    {"moment forward before", u"A|B|C|D", u"A", nullptr, u"C", BoardDropTarget::forMoment(), false,
     u"B|A|C|D"},
    {"moment forward after last", u"A|B|C|D", u"A", nullptr, u"D", BoardDropTarget::forMoment(),
     true, u"B|C|D|A"},
    {"moment backward", u"A|B|C|D", u"D", nullptr, u"A", BoardDropTarget::forMoment(), false,
     u"D|A|B|C"},
    {"moment on itself after", u"A|B|C", u"B", nullptr, u"B", BoardDropTarget::forMoment(), true,
     nullptr},
    {"moment to its own place", u"A|B|C", u"A", nullptr, u"B", BoardDropTarget::forMoment(), false,
     nullptr},
    {"moment on an activity target", u"A:x|B:y", u"A", nullptr, u"B",
     BoardDropTarget::forActivity(u"y"_s), false, nullptr},
    {"moment on an end target", u"A|B", u"A", nullptr, u"B", BoardDropTarget::end(), false,
     nullptr},
    {"activity below the last", u"M:x,y,z", u"M", u"x", u"M", BoardDropTarget::forActivity(u"z"_s),
     true, u"M:y,z,x"},
    {"activity above the first", u"M:x,y,z", u"M", u"z", u"M", BoardDropTarget::forActivity(u"x"_s),
     false, u"M:z,x,y"},
    {"activity before itself", u"M:x,y", u"M", u"x", u"M", BoardDropTarget::forActivity(u"x"_s),
     false, nullptr},
    {"activity after its predecessor", u"M:x,y,z", u"M", u"y", u"M",
     BoardDropTarget::forActivity(u"x"_s), true, nullptr},
    {"activity into another moment", u"A:x,y|B:z", u"A", u"x", u"B",
     BoardDropTarget::forActivity(u"z"_s), false, u"A:y|B:x,z"},
    {"activity after in another moment", u"A:x,y|B:z", u"A", u"y", u"B",
     BoardDropTarget::forActivity(u"z"_s), true, u"A:x|B:z,y"},
    {"activity on an empty moment's end", u"A:x|B", u"A", u"x", u"B", BoardDropTarget::end(), false,
     u"A:|B:x"},
    {"activity on its own end when last", u"A:x,y", u"A", u"y", u"A", BoardDropTarget::end(), false,
     nullptr},
    {"activity on its own end when not last", u"A:x,y", u"A", u"x", u"A", BoardDropTarget::end(),
     false, u"A:y,x"},
    {"activity on a moment target", u"A:x|B:y", u"A", u"x", u"B", BoardDropTarget::forMoment(),
     false, nullptr},
    {"activity gone", u"A:x|B:y", u"A", u"w", u"B", BoardDropTarget::end(), false, nullptr},
    {"source moment gone", u"A:x|B:y", u"Z", u"x", u"B", BoardDropTarget::end(), false, nullptr},
    {"destination moment gone", u"A|B", u"A", nullptr, u"Z", BoardDropTarget::forMoment(), false,
     nullptr},
    {"target activity gone", u"A:x|B:y", u"A", u"x", u"B", BoardDropTarget::forActivity(u"q"_s),
     false, nullptr},
    {"shared moment ids take the first", u"A:x|B:y|A:z", u"B", u"y", u"A", BoardDropTarget::end(),
     false, u"A:x,y|B:|A:z"},
};

} // namespace

TEST(BoardDropTargetTest, ApplyTable)
{
    for (const DropCase &c : dropCases) {
        SCOPED_TRACE(c.name);
        const Scenario before = board(QString::fromUtf16(c.start));
        // apply() edits this copy, while the first one stays as the reference. A refusal is
        // checked against the entire scenario, not just its shape, so a partial change cannot slip
        // through.
        Scenario scenario = before;
        // Starts as a moment drag; setting the activity is what makes it an activity drag.
        BoardDrag drag{QString::fromUtf16(c.dragMoment), std::nullopt};
        if (c.dragActivity)
            drag.activity = QString::fromUtf16(c.dragActivity);
        const bool changed = c.target.apply(drag, QString::fromUtf16(c.to), c.after, scenario);
        // The return value must agree with the outcome: true when the scenario changed, false when
        // the drop was refused.
        EXPECT_EQ(changed, c.result != nullptr);
        if (c.result)
            EXPECT_EQ(shapeOf(scenario), QString::fromUtf16(c.result));
        else
            EXPECT_EQ(scenario, before);
    }
}

TEST(BoardDropTargetTest, TheMovedRecordKeepsItsFieldsAndNothingElseChanges)
{
    // The fraction in the duration and the tools list are there to show that the record moves as
    // it is, without being rebuilt from a few known fields.
    Scenario scenario(JSONValue::parse(QByteArrayView(R"({"meta":{"name":"P"},"sessions":[
        {"id":"A","title":"Un","activities":[{"id":"x","title":"Lire","duration":7.5,"tools":["c"]}]},
        {"id":"B","title":"Deux","activities":[]}]})"))
                          .toObject());
    // Read before the drop, because afterwards the first place in A is empty and the activity sits
    // in B.
    const Activity moved = *scenario.activity(0, 0);
    ASSERT_TRUE(BoardDropTarget::end().apply({u"A"_s, u"x"_s}, u"B"_s, false, scenario));
    EXPECT_EQ(*scenario.activity(1, 0), moved);
    EXPECT_EQ(scenario.meta().value(u"name"_s), JSONValue(u"P"_s));
    EXPECT_EQ(scenario.moment(0)->fields.value(u"title"_s), JSONValue(u"Un"_s));
}
