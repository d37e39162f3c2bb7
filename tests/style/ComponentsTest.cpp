/*
 * Checks the small style widgets by building each on its own, sending it synthetic events or
 * grabbing its pixels, and comparing the result with fixed numbers. Input goes straight to the
 * widget through the helpers below, so hover flags and click counts can be read on the next line,
 * while animated values are polled with waitUntil until they reach their end value. The strip and
 * segment tests need no widget: they call static functions and compare the returned lists.
 */
#include "style/ActionLabel.h"
#include "style/BrandMark.h"
#include "style/HoverLift.h"
#include "style/IconButton.h"
#include "style/LiftEffect.h"
#include "style/Platform.h"
#include "style/SectionTitle.h"
#include "style/SplitPair.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/TypeBadge.h"
#include "style/TypeSegment.h"
#include "style/TypeStrip.h"
#include "support/style/WidgetInput.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using lumetra::test::waitUntil;

namespace {

// sendEvent delivers before it returns and needs no real pointer over the widget, which is not
// even shown.
void sendEnter(QWidget *w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Both halves go to the same point. The release carries an empty button state because the left
// button is no longer down by then.
void click(QWidget *w, QPoint at = {10, 10})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(HoverLift, SpringsUpWhileHoveredAndBackAfter)
{
    EXPECT_DOUBLE_EQ(HoverLift::spring(0), 0);
    EXPECT_DOUBLE_EQ(HoverLift::spring(1), 1);
    qreal peak = 0;
    // Samples the curve at 101 evenly spaced points, since the overshoot lies somewhere between
    // the two exact ends checked above.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, HoverLift::spring(i / 100.0));
    EXPECT_GT(peak, 1.0); // a damping fraction below 1 overshoots a little
    EXPECT_LT(peak, 1.05);

    QWidget card;
    card.resize(200, 100);
    HoverLift *lift = HoverLift::apply(&card);
    // A second apply() must return the existing lift, so callers can repeat it without stacking
    // effects.
    EXPECT_EQ(HoverLift::apply(&card), lift);
    EXPECT_FALSE(lift->hovering());
    EXPECT_DOUBLE_EQ(lift->effect()->scale(), 1.0);
    EXPECT_DOUBLE_EQ(lift->effect()->liftShadow().opacity, 0.0);

    sendEnter(&card);
    EXPECT_TRUE(lift->hovering());
    // Compares exactly: despite the overshoot, the animation has to settle on 1.0 itself, not near
    // it. The scale and shadow checks below rely on that settled state.
    ASSERT_TRUE(waitUntil([&] { return lift->effect()->lift() == 1.0; }));
    EXPECT_DOUBLE_EQ(lift->effect()->scale(), LiftEffect::liftedScale);
    EXPECT_NEAR(lift->effect()->liftShadow().opacity, 0.12, 1e-9);
    EXPECT_EQ(lift->effect()->liftShadow().radius, 16);
    EXPECT_EQ(lift->effect()->liftShadow().offset, QPointF(0, 8));

    sendLeave(&card);
    EXPECT_FALSE(lift->hovering());
    ASSERT_TRUE(waitUntil([&] { return lift->effect()->lift() == 0.0; }));
    EXPECT_DOUBLE_EQ(lift->effect()->scale(), 1.0);
}

// A widget holds a single graphics effect, and setting another deletes the first. The card's own
// shadow and the hover shadow therefore have to live in one effect, with the former kept as its
// base.
TEST(HoverLift, KeepsTheShadowOfACard)
{
    QWidget card;
    studioCard(&card, 16, true);
    HoverLift *lift = HoverLift::apply(&card);
    EXPECT_EQ(lift->effect(), card.graphicsEffect());
    EXPECT_NEAR(lift->effect()->baseShadow().opacity, 0.07, 1e-9);
    EXPECT_EQ(lift->effect()->baseShadow().radius, 12);
    EXPECT_EQ(lift->effect()->baseShadow().offset, QPointF(0, 4));
}

TEST(IconButton, IsAFixedIconWithTitleAsTooltipAndRunsItsAction)
{
    int runs = 0;
    IconButton button(u"Fermer <b>"_s, u"close"_s, 12, [&] { ++runs; });
    EXPECT_EQ(button.size(), QSize(26, 26));
    EXPECT_EQ(button.accessibleName(), u"Fermer <b>"_s);
    // Tooltips are read as rich text when they look like it, so the title is escaped there; the
    // accessible name keeps the raw characters.
    EXPECT_EQ(button.toolTip(), u"Fermer &lt;b&gt;"_s);
    click(&button, {1, 1}); // a corner is still inside the hit area
    EXPECT_EQ(runs, 1);

    sendEnter(&button);
    EXPECT_TRUE(button.hovering());
    ASSERT_TRUE(waitUntil([&] { return button.hoverProgress() == 1.0; }));
    sendLeave(&button);
    ASSERT_TRUE(waitUntil([&] { return button.hoverProgress() == 0.0; }));

    // Qt drops mouse presses on a disabled widget but still delivers Enter, so staying unhovered
    // depends on the button's own handling. The count remains at the 1 from the earlier click.
    button.setEnabled(false);
    click(&button);
    sendEnter(&button);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button.hovering());
}

TEST(ActionLabel, ShowsTheTitleAsGivenWithASmallIcon)
{
    ActionLabel label(u"Import & export"_s, u"import"_s);
    EXPECT_EQ(label.title(), u"Import & export"_s);
    EXPECT_EQ(label.icon(), u"import"_s);

    QPushButton button;
    // Button and action texts treat a single ampersand as a shortcut marker, so apply() doubles
    // it, whereas title() above returns the text untouched.
    ActionLabel::apply(button, u"Import & export"_s, u"import"_s);
    EXPECT_EQ(button.text(), u"Import && export"_s); // no mnemonic eaten
    EXPECT_FALSE(button.icon().isNull());
    QAction action;
    ActionLabel::apply(action, u"A & B"_s, u"plus"_s);
    EXPECT_EQ(action.text(), u"A && B"_s);
}

TEST(TypeBadge, SizesItsIconAndCornersFromItsSide)
{
    TypeBadge badge(u"read"_s, 50);
    EXPECT_EQ(badge.size(), QSize(50, 50));
    // For a side of 50, the icon is 0.46 of it and the corner radius 0.28.
    EXPECT_DOUBLE_EQ(badge.iconPointSize(), 23);
    EXPECT_DOUBLE_EQ(badge.cornerRadius(), 14);
    const QImage image = badge.grab().toImage();
    const QColor read = StudioStyle::color(u"read"_s);
    // Samples the middle column just inside the top and bottom edges, plus the extreme corner,
    // which a radius of 14 leaves uncovered. The indices match widget coordinates at a device
    // pixel ratio of 1.
    const QColor top = image.pixelColor(25, 1), bottom = image.pixelColor(25, 48),
                 corner = image.pixelColor(0, 0);
    EXPECT_NEAR(top.red(), read.red(), 3); // the gradient starts at the full colour
    EXPECT_NEAR(top.green(), read.green(), 3);
    EXPECT_NE(bottom.rgb(), top.rgb()); // and fades towards the bottom
    EXPECT_NE(corner.rgb(), top.rgb()); // outside the rounded corner
}

TEST(SectionTitle, IsASemiboldTitle)
{
    SectionTitle title(u"<b>Objectifs</b>"_s);
    // Plain text makes the tags in the title show as typed instead of turning into formatting.
    EXPECT_EQ(title.textFormat(), Qt::PlainText);
    EXPECT_EQ(title.font().pixelSize(), 17);
    EXPECT_EQ(title.font().weight(), QFont::DemiBold);
}

TEST(SplitPair, ShowsLeadingThenTrailingWithADraggableDivider)
{
    auto *leading = new QWidget;
    auto *trailing = new QWidget;
    SplitPair pair(leading, trailing);
    EXPECT_EQ(pair.orientation(), Qt::Horizontal);
    EXPECT_EQ(pair.leading(), leading);
    EXPECT_EQ(pair.trailing(), trailing);
    EXPECT_EQ(pair.count(), 2);
    // In a splitter, handle 0 is the hidden one before the first widget; handle 1 is the divider
    // between the two.
    EXPECT_NE(pair.handle(1), nullptr);
}

TEST(TypeSegment, ReadsTheRawActivitiesOfAScenario)
{
    const JSONObject scenario = JSONValue::parse(R"({"sessions": [
        {"activities": [{"type": "read", "duration": 20}, {"duration": "long"}, {"type": 3}, 7]},
        "not a moment",
        {"activities": "none"},
        {"activities": [{"type": "discuss"}]}
    ]})")
                                    .toObject();
    // A missing field and one of the wrong kind differ. Without a type the entry becomes
    // "undefined", but the numeric type 3 gives an empty string; without a duration it counts 10,
    // but "long" gives 0. The bare 7, the text session and the session whose activities are text
    // add nothing.
    const QList<TypeSegment> expected{
        {u"read"_s, 20}, {u"undefined"_s, 0}, {QString(), 10}, {u"discuss"_s, 10}};
    EXPECT_EQ(TypeSegment::from(scenario), expected);
    EXPECT_TRUE(TypeSegment::from(JSONValue::parse(R"({"sessions": {}})").toObject()).isEmpty());
    EXPECT_TRUE(TypeSegment::from(JSONObject()).isEmpty());
    // Equal segments must hash alike, or they could not serve as keys in a hash.
    EXPECT_EQ(qHash(TypeSegment{u"read"_s, 2}), qHash(TypeSegment{u"read"_s, 2}));
}

TEST(TypeStrip, DrawsProportionalSegmentsTwoPointsApart)
{
    using Seg = QList<TypeSegment>;
    const auto rects = [](const Seg &segments, qreal w, qreal h) {
        QList<QRectF> out;
        for (const auto &p : TypeStrip::pieces(segments, w, h))
            out.append(p.rect);
        return out;
    };
    // Zero durations still get the minimum width of 2, and with gaps of 2 they start at 0, 4 and
    // 8.
    EXPECT_EQ(rects({{u"read"_s, 0}, {u"read"_s, 0}, {u"read"_s, 0}}, 100, 6),
              (QList<QRectF>{{0, 0, 2, 6}, {4, 0, 2, 6}, {8, 0, 2, 6}}));
    // The gap comes off first: 102 - 2 leaves 100, shared 10 to 30 as 25 and 75, with the second
    // starting at 25 + 2.
    EXPECT_EQ(rects({{u"read"_s, 10}, {u"discuss"_s, 30}}, 102, 6),
              (QList<QRectF>{{0, 0, 25, 6}, {27, 0, 75, 6}}));
    // Once the strip is full the remaining segments are not drawn; the last one is clipped.
    const auto crowded = rects(Seg(60, {u"read"_s, 1}), 100, 6);
    // At the minimum width, 60 segments and 59 gaps would need 120 + 118 = 238 points, far more
    // than the 100 offered.
    EXPECT_LT(crowded.size(), 60);
    EXPECT_LE(crowded.last().right(), 100);
    // No area means no pieces at all, unlike an empty list with room to draw, which yields one
    // placeholder below.
    EXPECT_TRUE(TypeStrip::pieces({{u"read"_s, 1}}, 0, 6).isEmpty());
    EXPECT_TRUE(TypeStrip::pieces({}, 100, 0).isEmpty());

    const auto empty = TypeStrip::pieces({}, 100, 6);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].rect, QRectF(0, 0, 100, 6));
    EXPECT_EQ(empty[0].radius, 3);
    // rgb() leaves the alpha out, so the half transparency is checked separately, with a tolerance
    // because colours store it as an integer.
    EXPECT_EQ(empty[0].color.rgb(), StudioStyle::color(u"undefined"_s).rgb());
    EXPECT_NEAR(empty[0].color.alphaF(), 0.5, 0.01);

    const auto colours = TypeStrip::pieces({{QString(), 1}, {u"practice"_s, 1}}, 100, 10);
    // An empty type name falls back to the "undefined" colour, here at full opacity, unlike the
    // placeholder.
    EXPECT_EQ(colours[0].color, StudioStyle::color(u"undefined"_s));
    EXPECT_EQ(colours[1].color, StudioStyle::color(u"practice"_s));
    EXPECT_EQ(colours[1].radius, 5);
}

TEST(BrandMark, FitsTheApplicationIconInItsFrame)
{
    const QImage icon = Platform::appIcon();
    ASSERT_FALSE(icon.isNull());
    BrandMark mark;
    mark.resize(90, 90);
    const QImage image = mark.grab().toImage();
    // The expected pixel comes from scaling the icon independently. The two may be resampled
    // differently, hence the wide tolerance of 24 per channel.
    const QColor expected =
        icon.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation).pixelColor(45, 45);
    const QColor drawn = image.pixelColor(45, 45);
    EXPECT_NEAR(drawn.red(), expected.red(), 24);
    EXPECT_NEAR(drawn.green(), expected.green(), 24);
    EXPECT_NEAR(drawn.blue(), expected.blue(), 24);
}
