/*
 * Checks how pointer positions during a drag become drop targets. Frames are registered first,
 * each with a slot and an owner; update() then takes the drag, the pointer and an offset, and sets
 * the slot and whether the record goes after it. No slot means that a drop there would change
 * nothing or is not possible. Other tests cover the signals, the rule that a frame belongs to the
 * last owner that reported it, and, over seeded random drags, the agreement between BoardMotion
 * and BoardDropTarget::apply.
 */
#include "board/BoardMotion.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

DropSlot momentSlot(const QString &id, bool horizontal = false)
{
    // The last field tells whether moments lie side by side, in which case the pointer is compared
    // along x instead of y.
    return {id, BoardDropTarget::forMoment(), horizontal};
}

DropSlot activitySlot(const QString &moment, const QString &activity)
{
    return {moment, BoardDropTarget::forActivity(activity), false};
}

DropSlot endSlot(const QString &moment) { return {moment, BoardDropTarget::end(), false}; }

// Moments stacked top to bottom, 100 high with gaps of 10; activities 20 high inside them,
// followed by the moment's end zone.
struct ListBoard
{
    BoardMotion motion;
    DropFrameOwner owner;

    explicit ListBoard(const QList<QPair<QString, QStringList>> &moments)
    {
        // A moment is 60 high plus 30 for each activity, and the next one starts 10 lower. With
        // two activities it spans 0 to 120, its activities start at 30 and 60, its end zone at 90,
        // and the next moment at 130.
        qreal y = 0;
        for (const auto &[moment, activities] : moments) {
            const qreal height = 60 + 30 * activities.size();
            motion.setFrame(QRectF(0, y, 400, height), momentSlot(moment), &owner);
            qreal ay = y + 30;
            for (const QString &activity : activities) {
                motion.setFrame(QRectF(10, ay, 380, 20), activitySlot(moment, activity), &owner);
                ay += 30;
            }
            motion.setFrame(QRectF(10, ay, 80, 20), endSlot(moment), &owner);
            y += height + 10;
        }
    }
};

struct Signals
{
    int drag = 0, offset = 0, slot = 0, after = 0;
    // The lambdas keep a plain pointer to this object and the connections have no context object
    // to end them. It must therefore not be copied or moved, nor destroyed while the motion can
    // still signal.
    explicit Signals(BoardMotion &motion)
    {
        QObject::connect(&motion, &BoardMotion::dragChanged, [this] { ++drag; });
        QObject::connect(&motion, &BoardMotion::offsetChanged, [this] { ++offset; });
        QObject::connect(&motion, &BoardMotion::slotChanged, [this] { ++slot; });
        QObject::connect(&motion, &BoardMotion::afterChanged, [this] { ++after; });
    }
};

} // namespace

TEST(BoardMotionTest, MomentTargets)
{
    // Moment frames: A 0..60, B 70..130, C 140..200 (no activities).
    struct Case
    {
        const char *name;
        const char16_t *dragged;
        qreal y;
        std::optional<QString> target;
        bool after;
    };
    // The pointer is compared with the middles of the other moments, here 30, 100 and 170.
    // Dragging A at 150 is past B's 100 but short of C's 170, so the target is before C. At 90 it
    // is short of B as well, which is where A already sits, so there is no target. A pointer 50
    // above the board still counts for a moment drag.
    const Case cases[] = {
        {"between B and C", u"A", 150, u"C"_s, false},
        {"after C", u"A", 190, u"C"_s, true},
        {"over its own gap", u"A", 90, std::nullopt, false},
        {"above everything, dragging C", u"C", -50, u"A"_s, false},
        {"between A and B, dragging C", u"C", 50, u"B"_s, false},
        {"over its own gap, dragging C", u"C", 150, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListBoard board({{u"A"_s, {}}, {u"B"_s, {}}, {u"C"_s, {}}});
        board.motion.update({QString::fromUtf16(c.dragged), std::nullopt}, {200, c.y}, {0, 0});
        if (c.target) {
            ASSERT_TRUE(board.motion.slot());
            EXPECT_EQ(*board.motion.slot(), momentSlot(*c.target));
        } else {
            EXPECT_FALSE(board.motion.slot());
        }
        EXPECT_EQ(board.motion.after(), c.after);
    }
}

TEST(BoardMotionTest, MomentTargetsWithoutZonesOrAlone)
{
    BoardMotion empty;
    // With no frames reported there is nothing to land on, and update() must cope with that.
    empty.update({u"A"_s, std::nullopt}, {0, 0}, {});
    EXPECT_FALSE(empty.slot());

    ListBoard alone({{u"A"_s, {u"x"_s}}});
    // The dragged moment is not a candidate for itself, so a board with one moment offers no
    // target however far the pointer goes.
    alone.motion.update({u"A"_s, std::nullopt}, {0, 500}, {});
    EXPECT_FALSE(alone.motion.slot());
}

TEST(BoardMotionTest, ColumnsSortByX)
{
    BoardMotion motion;
    DropFrameOwner owner;
    for (int i = 0; i < 3; ++i)
        motion.setFrame(QRectF(i * 480, 0, 460, 800), momentSlot(QString::number(i), true), &owner);
    // The columns start at 0, 480 and 960, and the last one ends at 1420. An x of 1500 lies past
    // its middle, hence after it. The y of 10 is above the middle height of 400, so comparing
    // along y would give before instead.
    motion.update({u"0"_s, std::nullopt}, {1500, 10}, {});
    ASSERT_TRUE(motion.slot());
    EXPECT_EQ(*motion.slot(), momentSlot(u"2"_s, true));
    EXPECT_TRUE(motion.after());
}

TEST(BoardMotionTest, ActivityTargets)
{
    // A 0..150 holds x 30..50, y 60..80, z 90..110, end 120..140; B 160..220 holds its end
    // zone 190..210 only; C has no zones but its frame 230..290.
    struct Case
    {
        const char *name;
        const char16_t *dragged;
        QPointF at;
        std::optional<DropSlot> target;
        bool after;
    };
    // The pointer first picks a moment, then a place among its other activities by their middles:
    // 40 for x, 70 for y and 100 for z. Dragging y at 55 falls between x and z, where y already
    // is, so nothing is offered. A pointer exactly on a middle counts as past it, as x at height
    // 100 goes after z. Activity drags end 40 points beyond the board's edge at 400: 439.9 still
    // works, 440 does not.
    const Case cases[] = {
        {"x below z", u"x", {200, 115}, activitySlot(u"A"_s, u"z"_s), true},
        {"z above x", u"z", {200, 35}, activitySlot(u"A"_s, u"x"_s), false},
        {"x over its own place", u"x", {200, 45}, std::nullopt, false},
        {"y just below x stays", u"y", {200, 55}, std::nullopt, false},
        {"over the empty moment", u"x", {200, 200}, endSlot(u"B"_s), false},
        {"39.9 points right of the board", u"x", {439.9, 100}, activitySlot(u"A"_s, u"z"_s), true},
        {"40 points right of the board", u"x", {440, 100}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListBoard board({{u"A"_s, {u"x"_s, u"y"_s, u"z"_s}}, {u"B"_s, {}}});
        board.motion.update({u"A"_s, QString::fromUtf16(c.dragged)}, c.at, {});
        EXPECT_EQ(board.motion.slot(), c.target);
        EXPECT_EQ(board.motion.after(), c.after);
    }

    // A moment without an end zone and without activities takes nothing.
    ListBoard board({{u"A"_s, {u"x"_s}}});
    // Reports the moment's frame alone, without the end zone that ListBoard would add.
    board.motion.setFrame(QRectF(0, 300, 400, 60), momentSlot(u"C"_s), &board.owner);
    board.motion.update({u"A"_s, u"x"_s}, {200, 330}, {});
    EXPECT_FALSE(board.motion.slot());
    // Nor does a lone activity within its own moment.
    board.motion.update({u"A"_s, u"x"_s}, {200, 5}, {});
    EXPECT_FALSE(board.motion.slot());
}

TEST(BoardMotionTest, ObservedFieldsSignalOnlyChanges)
{
    ListBoard board({{u"A"_s, {}}, {u"B"_s, {}}, {u"C"_s, {}}});
    Signals counts(board.motion);
    const BoardDrag drag{u"A"_s, std::nullopt};
    // The second call moves the pointer but keeps slot and offset, so it must signal nothing. The
    // third changes only the offset. All three place A before C, which leaves after at its initial
    // false and its counter at 0.
    board.motion.update(drag, {200, 150}, {0, 150});
    board.motion.update(drag, {200, 151}, {0, 150});
    board.motion.update(drag, {200, 152}, {0, 152});
    EXPECT_EQ(counts.drag, 1);
    EXPECT_EQ(counts.offset, 2);
    EXPECT_EQ(counts.slot, 1);
    EXPECT_EQ(counts.after, 0);
    // The origin is the frame that the dragged moment had, which here is that of A.
    ASSERT_TRUE(board.motion.origin());
    EXPECT_EQ(*board.motion.origin(), QRectF(0, 0, 400, 60));

    // Frames are storage: reporting them signals nothing.
    board.motion.setFrame(QRectF(0, 0, 1, 1), momentSlot(u"Z"_s), &board.owner);
    EXPECT_EQ(counts.slot, 1);

    // The first reset signals once for each of drag, offset and slot; the second finds them
    // cleared already and stays silent.
    board.motion.reset();
    board.motion.reset();
    EXPECT_EQ(counts.drag, 2);
    EXPECT_EQ(counts.offset, 3);
    EXPECT_EQ(counts.slot, 2);
    EXPECT_FALSE(board.motion.drag());
    EXPECT_FALSE(board.motion.origin());
    // A reset ends the drag but keeps the frames: three moments, three end zones and Z make seven.
    EXPECT_EQ(board.motion.frames().size(), 7u);
}

TEST(BoardMotionTest, OnlyTheOwnerClearsAFrame)
{
    BoardMotion motion;
    // Two owners for one slot, as when a view is replaced and the old one goes away only after the
    // new one has reported its frame.
    DropFrameOwner old, successor;
    const DropSlot slot = momentSlot(u"A"_s);
    motion.setFrame(QRectF(0, 0, 10, 10), slot, &old);
    motion.setFrame(QRectF(0, 0, 20, 20), slot, &successor);
    // The slot now belongs to the successor, so this late call from the old owner must leave the
    // new frame in place.
    motion.clearFrame(slot, &old);
    ASSERT_EQ(motion.frames().count(slot), 1u);
    EXPECT_EQ(motion.frames().at(slot), QRectF(0, 0, 20, 20));
    motion.clearFrame(slot, &successor);
    EXPECT_TRUE(motion.frames().empty());
    EXPECT_TRUE(motion.frameOwners().empty());
    // Clearing a slot that is already gone must be accepted quietly.
    motion.clearFrame(slot, &successor);
}

// Whatever the pointer, what a moment drag lands on is the order in which the dragged moment
// sits where the pointer is among the others; no target means that order is the current one.
TEST(BoardMotionTest, SeededMomentDragsLandWhereThePointerIs)
{
    // A fixed seed gives the same drags on each run, so a failing round can be repeated.
    QRandomGenerator random(1616);
    for (int round = 0; round < 300; ++round) {
        const int count = 1 + int(random.bounded(6));
        QList<QPair<QString, QStringList>> moments;
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            ids.append(QString(QChar(u'A' + i)));
            moments.append({ids.last(), {}});
        }
        ListBoard board(moments);
        const int dragged = int(random.bounded(count));
        // Spans from 20 above the first moment to 30 below the last, so both ends of the board are
        // covered too.
        const qreal y = random.bounded(count * 70.0 + 40) - 20;
        board.motion.update({ids[dragged], std::nullopt}, {200, y}, {});

        // The expected order is worked out independently of BoardMotion: take the dragged moment
        // out, count the others whose middle the pointer has reached, and insert it at that count.
        // With A, B and C, dragging A to 150 passes B's middle of 100 but not C's 170, so the
        // place is 1 and the order B, A, C. Middles use the original index, since the frames do
        // not close up during a drag.
        QStringList expected = ids;
        expected.removeAt(dragged);
        qsizetype place = 0;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (i != dragged && y >= i * 70 + 30)
                ++place;
        }
        expected.insert(place, ids[dragged]);

        JSONArray sessions;
        for (const QString &id : ids) {
            JSONObject moment;
            moment.insert(u"id"_s, id);
            sessions.append(moment);
        }
        JSONObject root;
        root.insert(u"sessions"_s, sessions);
        Scenario scenario(root);
        bool changed = false;
        // Without a slot nothing is applied, so the order has to be the original one and changed
        // stays false. Otherwise the slot, the drag and the side are passed on just as BoardMotion
        // reports them, which tests the two classes together.
        if (const auto slot = board.motion.slot())
            changed = slot->target.apply(*board.motion.drag(), slot->moment, board.motion.after(),
                                         scenario);
        QStringList result;
        for (const Moment &moment : scenario.moments())
            result.append(moment.id());
        SCOPED_TRACE(QStringLiteral("%1 of %2 at %3").arg(dragged).arg(count).arg(y).toStdString());
        EXPECT_EQ(result, expected);
        EXPECT_EQ(changed, expected != ids);
    }
}
