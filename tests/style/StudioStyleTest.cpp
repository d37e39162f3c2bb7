/*
 * Checks the colours, icons and palettes that the rest of the interface draws with. Expected
 * values are written out as tables, and related sources are compared with one another: the two
 * type colour tables, the symbol table with the icons in the resources, and the tokens with the
 * application palette. The application's palette, window icon and default locale are shared by all
 * tests of the process, so a test that changes one uses a scope object or puts the old value back.
 */
#include "style/StudioStyle.h"

#include "style/FA.h"
#include "style/Platform.h"
#include "support/LocaleScope.h"
#include "support/style/PaletteScope.h"
#include "support/style/WidgetInput.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Finds the SVG a symbol was copied from. The "own/" prefix stays in the path, so such symbols
// live in resources/icons/own; any other, such as "map-pin", is read from
// node_modules/lucide-static/icons/map-pin.svg. A file that cannot be opened gives an empty array,
// which the caller must tell apart from a match.
QByteArray sourceOfSymbol(const QString &symbol)
{
    const QString root = QString::fromUtf8(LUMETRA_SOURCE_DIR);
    const QString path = symbol.startsWith(u"own/"_s)
                             ? root + u"/resources/icons/"_s + symbol + u".svg"_s
                             : root + u"/node_modules/lucide-static/icons/"_s + symbol + u".svg"_s;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Codes are matched exactly, with no trimming or case folding: "Read" and " read" get the grey
// 0xC4C9D1 of "undefined", as an empty code does.
TEST(StudioStyle, TypeHexFallsBackToUndefinedForUnknownCodes)
{
    const struct
    {
        QString code;
        quint32 rgb;
    } cases[] = {
        {u"read"_s, 0x4FD1C5},      {u"Read"_s, 0xC4C9D1},        {QString(), 0xC4C9D1},
        {u" read"_s, 0xC4C9D1},     {u"investigate"_s, 0xF28B88}, {u"practice"_s, 0xB98AF0},
        {u"produce"_s, 0x8FD16A},   {u"discuss"_s, 0x6AA8F2},     {u"collaborate"_s, 0xF0B242},
        {u"undefined"_s, 0xC4C9D1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(StudioStyle::hex(c.code), c.rgb);
        // QColor::rgb() puts an opaque alpha in the top byte, so 0xFF4FD1C5 must be masked to
        // 0x4FD1C5 before it can equal the table's value.
        EXPECT_EQ(StudioStyle::color(c.code).rgb() & 0xFFFFFF, c.rgb);
    }
    EXPECT_EQ(StudioStyle::typeHex().size(), 7);
    EXPECT_EQ(StudioStyle::colors().keys().size(), 7);
    // With both sizes equal to 7, finding the keys of one table in the other shows that the two
    // hold the same codes.
    for (const QString &key : StudioStyle::typeHex().keys())
        EXPECT_TRUE(StudioStyle::colors().contains(key));
}

// The table's 0xF0B242 split into its channels: F0 is 240, B2 is 178 and 42 is 66.
TEST(StudioStyle, CollaborateColourIsOpaqueSrgb)
{
    const QColor c = StudioStyle::color(u"collaborate"_s);
    EXPECT_EQ(c.spec(), QColor::Rgb);
    EXPECT_FLOAT_EQ(c.redF(), 240.f / 255.f);
    EXPECT_FLOAT_EQ(c.greenF(), 178.f / 255.f);
    EXPECT_FLOAT_EQ(c.blueF(), 66.f / 255.f);
    EXPECT_FLOAT_EQ(c.alphaF(), 1.f);
}

TEST(StudioStyle, SymbolTableHasEveryIconShippedUnderItsName)
{
    const auto &symbols = StudioStyle::symbols();
    // An exact count, so adding or removing an icon means changing this number as well.
    EXPECT_EQ(symbols.size(), 119);
    // Several names may share one symbol. These pairs must keep pointing to the same drawing when
    // either name is given another one.
    EXPECT_EQ(symbols.value(u"whole"_s), symbols.value(u"collaborate"_s));
    EXPECT_EQ(symbols.value(u"settings"_s), symbols.value(u"sliders"_s));
    EXPECT_EQ(symbols.value(u"columns"_s), symbols.value(u"board"_s));
    EXPECT_EQ(symbols.value(u"none"_s), symbols.value(u"undefined"_s));
    EXPECT_EQ(symbols.value(u"location_based"_s), u"map-pin"_s);
    for (const QString &type : StudioStyle::typeHex().keys())
        EXPECT_TRUE(symbols.contains(type)) << type.toStdString();
    // The build copies the files from resources/icons/icons.txt: both must agree.
    for (auto it = symbols.cbegin(); it != symbols.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The resource is named after the key and the source after the value: location_based.svg
        // must hold the same bytes as map-pin.svg.
        QFile shipped(u":/icons/"_s + it.key() + u".svg"_s);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        const QByteArray source = sourceOfSymbol(it.value());
        // Without this check, a source that cannot be read would equal an empty shipped file and
        // the comparison would pass.
        ASSERT_FALSE(source.isEmpty());
        EXPECT_EQ(shipped.readAll(), source);
    }
    EXPECT_TRUE(QFile::exists(u":/CREDITS-icons.txt"_s));
}

// Field and line are plain black in light and plain white in dark, told apart by their alpha
// alone. The tolerance of 0.002 leaves room for rounding to steps of 1/255, where the error is at
// most about 0.00196.
TEST(StudioStyle, FieldAndLineArePrimaryAtFixedOpacities)
{
    const struct
    {
        Appearance appearance;
        QRgb rgb;
    } cases[] = {{Appearance::Light, qRgb(0, 0, 0)}, {Appearance::Dark, qRgb(255, 255, 255)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.appearance));
        EXPECT_EQ(StudioStyle::field(c.appearance).rgb(), c.rgb);
        EXPECT_EQ(StudioStyle::line(c.appearance).rgb(), c.rgb);
        EXPECT_NEAR(StudioStyle::field(c.appearance).alphaF(), 0.055, 0.002);
        EXPECT_NEAR(StudioStyle::line(c.appearance).alphaF(), 0.09, 0.002);
        EXPECT_NE(StudioStyle::surface(c.appearance), StudioStyle::canvas(c.appearance));
    }
    EXPECT_NE(StudioStyle::surface(Appearance::Light), StudioStyle::surface(Appearance::Dark));
    EXPECT_NE(StudioStyle::canvas(Appearance::Light), StudioStyle::canvas(Appearance::Dark));
}

TEST(StudioStyle, TokensFollowTheApplicationPalette)
{
    const test::PaletteScope palette;
    // Dark comes first, then light, so the second pass also proves that the tokens change back and
    // are not kept from the first reading.
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        const Appearance a = dark ? Appearance::Dark : Appearance::Light;
        StudioStyle::applyPalette(*qApp, dark);
        // A widget in no window of its own appearance reads the application palette.
        QWidget loose;
        EXPECT_EQ(StudioStyle::appearanceOf(&loose), a);
        EXPECT_EQ(Platform::platformSurface(QGuiApplication::palette()), StudioStyle::surface(a));
        EXPECT_EQ(Platform::platformCanvas(QGuiApplication::palette()), StudioStyle::canvas(a));
        EXPECT_EQ(StudioStyle::surface(&loose), StudioStyle::surface(a));
        EXPECT_EQ(StudioStyle::field(&loose), StudioStyle::field(a));
        // A null widget stands for the application itself and reads its palette.
        EXPECT_EQ(StudioStyle::line(nullptr), StudioStyle::line(a));
        EXPECT_EQ(QApplication::style()->name().toLower(), u"fusion"_s);
    }
}

TEST(StudioStyle, AppearanceIsReadFromThePalette)
{
    const QPalette light = StudioStyle::palette(Appearance::Light);
    const QPalette dark = StudioStyle::palette(Appearance::Dark);
    EXPECT_EQ(StudioStyle::appearanceOf(dark), Appearance::Dark);
    EXPECT_EQ(StudioStyle::appearanceOf(light), Appearance::Light);
}

// The return value tells whether dark was chosen. The palette set just before plays the system's
// part, and a palette built from white alone must be read as light.
TEST(StudioStyle, ApplyAppearanceFollowsADarkSystemPalette)
{
    const test::PaletteScope palette;
    QApplication::setPalette(StudioStyle::palette(Appearance::Dark));
    EXPECT_TRUE(StudioStyle::applyAppearance(*qApp));
    EXPECT_EQ(StudioStyle::appearanceOf(nullptr), Appearance::Dark);
    QApplication::setPalette(QPalette(Qt::white));
    EXPECT_FALSE(StudioStyle::applyAppearance(*qApp));
    EXPECT_EQ(StudioStyle::appearanceOf(nullptr), Appearance::Light);
}

TEST(Platform, AppIconComesFromTheResourcesBeforeTheWindowIcon)
{
    const QIcon saved = QGuiApplication::windowIcon();
    // A decoy that differs in both size and colour: had the window icon been used, the centre of
    // the result would be red.
    QPixmap pm(32, 48);
    pm.fill(Qt::red);
    QGuiApplication::setWindowIcon(QIcon(pm));
    const QImage icon = Platform::appIcon();
    EXPECT_EQ(icon.size(), QSize(256, 256));
    EXPECT_NE(icon.pixelColor(128, 128), QColor(Qt::red));
    // The checks above are all EXPECT, which carries on after a failure, so the saved icon is put
    // back in that case too.
    QGuiApplication::setWindowIcon(saved);
}

TEST(FA, UnknownNamesDrawACircleAndSharedSymbolsDrawAlike)
{
    const auto img = [](const QString &name) { return FA::render(name, 14, Qt::black); };
    EXPECT_EQ(FA::resolvedName(u"no-such-icon"_s), u"undefined"_s);
    EXPECT_EQ(FA::resolvedName(QString()), u"undefined"_s);
    // A known name comes back as it is, not as the symbol behind it: the result is
    // "location_based", not "map-pin".
    EXPECT_EQ(FA::resolvedName(u"location_based"_s), u"location_based"_s);
    EXPECT_EQ(img(u"no-such-icon"_s), img(u"undefined"_s));
    EXPECT_EQ(img(u"none"_s), img(u"undefined"_s));
    EXPECT_EQ(img(u"whole"_s), img(u"collaborate"_s));
    EXPECT_EQ(img(u"settings"_s), img(u"sliders"_s));
    EXPECT_NE(img(u"read"_s), img(u"undefined"_s));
    EXPECT_NE(img(u"wand"_s), img(u"undefined"_s));
}

TEST(FA, TakesTheGivenColourAndSize)
{
    const QImage image = FA::render(u"plus"_s, 20, QColor(255, 0, 0));
    EXPECT_EQ(image.size(), QSize(FA::side(20), FA::side(20)));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed edges have partial alpha, and their colour may be rounded, so only fully
            // opaque pixels are compared.
            if (c.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(c.rgb(), qRgb(255, 0, 0));
            }
        }
    // Guards the loop above: a blank image would otherwise pass without one colour having been
    // compared.
    EXPECT_GT(opaque, 10);
    FA widget(u"clock"_s, 20);
    EXPECT_EQ(widget.sizeHint(), QSize(FA::side(20), FA::side(20)));
    EXPECT_FALSE(FA::icon(u"clock"_s).pixmap(16, 16).isNull());
}

// Style sheets read the value whatever the interface language: a French default locale must not
// turn the alpha's point into a comma.
TEST(StudioStyle, CssColoursKeepAPointUnderAnyLocale)
{
    const test::LocaleScope french(QLocale(QLocale::French, QLocale::France));
    const struct
    {
        QColor color;
        QString css;
    } cases[] = {
        {QColor(255, 0, 0), u"rgba(255, 0, 0, 1.000)"_s},
        {QColor(16, 24, 40, 128), u"rgba(16, 24, 40, 0.502)"_s},
        {QColor(0, 0, 0, 0), u"rgba(0, 0, 0, 0.000)"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StudioStyle::css(c.color), c.css);
}
