/*
 * Checks card, glass and button styling, partly through the objects attached to a widget and
 * partly by grabbing it and reading pixels. Tests that depend on colours first create a
 * LightPalette, so they do not inherit an appearance from elsewhere. Several tests style the same
 * widget twice, because a second call must update the first look and not add another on top.
 */
#include "style/LiftEffect.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/SurfaceDecorator.h"
#include "support/style/PaletteScope.h"
#include "support/style/WidgetInput.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The light palette of the design system for the scope of a test.
struct LightPalette : test::PaletteScope
{
    // The base class is constructed before this body runs, so the palette changes inside the scope
    // that PaletteScope opens.
    LightPalette() { StudioStyle::applyPalette(*qApp, false); }
};

// Gives the widget a layout with one label and a fixed starting size. It can be called once per
// widget, since a second layout would be refused by Qt.
QWidget *filled(QWidget *content, int w = 120, int h = 60)
{
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(u"Contenu"_s));
    content->resize(w, h);
    return content;
}

// Compares channel by channel, ignoring alpha; the margin absorbs slight shading by the style.
bool sameColour(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(StudioSurfaces, CardWithoutShadowKeepsTheLayoutAndCastsNothing)
{
    LightPalette palette;
    QWidget plain, shadowed, flat;
    filled(&plain);
    filled(&shadowed);
    filled(&flat);
    studioCard(&shadowed, 16, true);
    studioCard(&flat, 16, false);
    // The unstyled widget is the reference: neither the card look nor the shadow may change the
    // size the layout asks for.
    EXPECT_EQ(shadowed.sizeHint(), plain.sizeHint());
    EXPECT_EQ(flat.sizeHint(), plain.sizeHint());
    EXPECT_EQ(flat.graphicsEffect(), nullptr);
    auto *effect = qobject_cast<LiftEffect *>(shadowed.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->baseShadow().opacity, 0.07, 1e-9);
    // A card asked again without its shadow keeps the effect but casts no shadow.
    studioCard(&shadowed, 16, false);
    // Read through the pointer fetched before the second call, so the effect must be kept:
    // installing another one on the widget would delete it.
    EXPECT_EQ(effect->baseShadow().opacity, 0);
}

TEST(StudioSurfaces, CardOfRadiusZeroHasSquareCornersAndAnInnerHairline)
{
    LightPalette palette;
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette p = host.palette();
    p.setColor(QPalette::Window, Qt::white);
    host.setPalette(p);
    auto *card = filled(new QWidget(&host));
    // Placed at (10, 10) so that pixel (9, 9) belongs to the white host, (10, 10) is the card's
    // corner and (12, 12) lies past the hairline.
    card->move(10, 10);
    host.resize(140, 80);
    studioCard(card, 0, false);
    host.show();
    const QImage square = host.grab().toImage();
    // The corner pixel holds the hairline, darker than the white surface beside it.
    EXPECT_LT(square.pixelColor(10, 10).lightness(), square.pixelColor(12, 12).lightness());
    EXPECT_EQ(square.pixelColor(9, 9).rgb(), qRgb(255, 255, 255));

    studioCard(card, 16, false);
    const QImage round = host.grab().toImage();
    EXPECT_EQ(round.pixelColor(10, 10).rgb(), qRgb(255, 255, 255)); // outside the rounded corner
    EXPECT_EQ(SurfaceDecorator::of(card)->radiusFor(QSizeF(120, 60)), 16);
}

TEST(StudioSurfaces, GlassSurfaceLooksTheSameInteractiveOrNot)
{
    LightPalette palette;
    QWidget a, b;
    filled(&a);
    filled(&b);
    glassSurface(&a, 20, true);
    glassSurface(&b, 20, false);
    EXPECT_EQ(a.grab().toImage(), b.grab().toImage());

    QWidget pill;
    filled(&pill, 120, 30);
    glassCapsule(&pill, true);
    // Half of the height: 30 / 2 = 15.
    EXPECT_EQ(SurfaceDecorator::of(&pill)->radiusFor(QSizeF(120, 30)), 15);
}

TEST(StudioSurfaces, ProminentButtonsTakeTheAccentAndBorderedOnesTheButtonColour)
{
    LightPalette palette;
    for (bool prominent : {false, true}) {
        SCOPED_TRACE(prominent);
        QWidget group;
        auto *layout = new QVBoxLayout(&group);
        // The label is only spaces, so the centre pixel read below shows the button's fill and no
        // glyph.
        auto *button = new QPushButton(u"    "_s);
        layout->addWidget(button);
        studioButtons(&group, prominent);
        group.resize(120, 50);
        group.show();
        QApplication::processEvents();
        const QImage image = button->grab().toImage();
        const QColor centre = image.pixelColor(image.rect().center());
        const QColor expected = prominent ? button->palette().color(QPalette::Highlight)
                                          : button->palette().color(QPalette::Button);
        EXPECT_TRUE(sameColour(centre, expected)) << centre.name().toStdString();
        EXPECT_EQ(group.property("studioButtons").toString(),
                  prominent ? u"prominent"_s : u"bordered"_s);
    }
}

// The button rules are added after the widget's own sheet. Changing from bordered to prominent
// replaces them, hence a single disabled rule after two calls, while the sheet set by the owner
// stays in front untouched.
TEST(StudioSurfaces, ButtonLookKeepsTheWidgetsOwnSheet)
{
    QWidget own;
    own.setStyleSheet(u"QLabel { color: red; }"_s);
    studioButtons(&own, false);
    studioButtons(&own, true);
    EXPECT_TRUE(own.styleSheet().startsWith(u"QLabel { color: red; }"_s));
    EXPECT_EQ(own.styleSheet().count(u"QPushButton:disabled"_s), 1);
    EXPECT_EQ(own.property("studioButtons").toString(), u"prominent"_s);
}
