/*
 * Drives the chronology view and its lane sheet as a user would, through mouse clicks, check boxes
 * and accessibility actions. Both widgets are built on the same binding: the sheet writes a lane
 * switch into the scenario, and the view's tracks follow it. Selection takes another way, a
 * callback given to the view that receives the moment's id. Events are processed after showing or
 * switching, before tracks are counted or measured.
 */
#include "panels/views/ChronologyView.h"

#include "model/L10n.h"
#include "support/panels/views/BoundScenario.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

TEST(ChronologyView, OneTrackPerLaneAndMomentAndAClickOrAPressSelectsTheMoment)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(sampleScenario()));
    QStringList selected;
    ChronologyView view(bound.binding, [&](const QString &id) { selected.append(id); });
    view.resize(900, 1200);
    view.show();
    QCoreApplication::processEvents();
    const QList<TimelineTrack *> tracks = view.findChildren<TimelineTrack *>();
    ASSERT_EQ(tracks.size(), 3 * 5); // three moments, five location lanes

    // The second moment's "En ligne" lane: only the 40-minute online block of 145 is drawn.
    TimelineTrack *online = tracks[5 + 2];
    ASSERT_TRUE(online);
    const double w = online->width();
    // A position on the track stands for a minute: 20 of 145 falls inside the online block, while
    // 60 of 145 falls outside it and finds nothing in this lane.
    EXPECT_EQ(online->blockAt(w * 20 / 145), 0);
    EXPECT_EQ(online->blockAt(w * 60 / 145), -1);
    // A click beside the drawn block must not select the moment, even though the track belongs to
    // it.
    QTest::mouseClick(online, Qt::LeftButton, {}, QPoint(int(w * 60 / 145), 14));
    EXPECT_TRUE(selected.isEmpty());
    QTest::mouseClick(online, Qt::LeftButton, {}, QPoint(int(w * 20 / 145), 14));
    EXPECT_EQ(selected, QStringList{u"M2"_s});

    // Assistive tools read each drawn block and press it as a click would.
    QAccessibleInterface *track = QAccessible::queryAccessibleInterface(online);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->role(), QAccessible::List);
    EXPECT_EQ(track->text(QAccessible::Name), online->laneLabel());
    ASSERT_EQ(track->childCount(), 1);
    QAccessibleInterface *block = track->child(0);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->role(), QAccessible::ListItem);
    EXPECT_EQ(track->indexOfChild(block), 0);
    EXPECT_EQ(block->parent(), track);
    // The name has three parts separated by commas, the last being the duration. The first two are
    // only checked for being filled.
    const QStringList parts = block->text(QAccessible::Name).split(u", "_s);
    ASSERT_EQ(parts.size(), 3) << block->text(QAccessible::Name).toStdString();
    EXPECT_FALSE(parts[0].isEmpty());
    EXPECT_FALSE(parts[1].isEmpty());
    EXPECT_EQ(parts[2], u"40 min"_s);
    // Accessible rectangles are in screen coordinates, so the track's own is mapped to global
    // before the comparison.
    EXPECT_TRUE(QRect(online->mapToGlobal(QPoint()), online->size()).contains(block->rect()));
    block->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press reports the moment again although it is already selected, so the callback has run
    // twice.
    EXPECT_EQ(selected, (QStringList{u"M2"_s, u"M2"_s}));
    shoot(u"chronology"_s, [&] {
        auto shown = std::make_unique<ChronologyView>(bound.binding, [](const QString &) {});
        shown->resize(900, 980);
        return shown;
    });
}

TEST(ChronologyView, TheSheetSwitchesLanesAsOneChange)
{
    L10n::Scope french(u"fr"_s);
    BoundScenario bound(scenarioOf(sampleScenario()));
    ChronologyView view(bound.binding, [](const QString &) {});
    TimelineConfigurationSheet sheet(bound.binding);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&sheet)->text(QAccessible::Name),
              u"Configurer les lignes"_s);
    sheet.dimension()->setCurrentIndex(1); // Groupe
    // The box carries the choice's id as its object name and is looked for once its dimension is
    // picked.
    QCheckBox *whole = sheet.findChild<QCheckBox *>(u"whole"_s);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->isChecked());
    // Counted just before the click, so steps taken earlier do not matter.
    const int steps = bound.binding.undoStack()->count();
    whole->click();
    QCoreApplication::processEvents();
    // The first switch writes five defaults and the new lane, yet it must be a single undo step.
    EXPECT_EQ(bound.binding.undoStack()->count(), steps + 1);
    const QList<TimelineLane> lanes = TimelineLane::lanes(bound.binding.scenario());
    ASSERT_EQ(lanes.size(), 6);
    EXPECT_EQ(lanes.last().id(), u"groupMode:whole"_s);
    // The open view follows the sheet without a call to it: three moments times six lanes make 18
    // tracks.
    EXPECT_EQ(view.findChildren<TimelineTrack *>().size(), 3 * 6);
    // Looked up afresh, so the check does not depend on the old box surviving the change.
    QCheckBox *again = sheet.findChild<QCheckBox *>(u"whole"_s);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isChecked());
}
