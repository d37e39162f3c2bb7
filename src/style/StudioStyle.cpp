/*
 * Supplies colours, fonts, icon names and the application palette from fixed light and dark
 * values. A token asked for by Appearance is computed directly; asked for by widget, it first goes
 * through paletteOf, which finds the palette that counts for the widget's window. appearanceOf
 * reduces a palette to light or dark by its Window colour, and the palette built here puts canvas
 * in that role, so one made as dark is read back as dark. The colour and symbol tables are built
 * once and then just read.
 */
#include "style/StudioStyle.h"

#include "model/LearningTypeColors.h"
#include "style/Platform.h"
#include "style/WindowAppearance.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::StudioStyle {

namespace {

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

bool isDark(Appearance a) { return a == Appearance::Dark; }

} // namespace

// Light and dark values of the system colours they stand in for (control and window backgrounds).
QColor surface(Appearance a)
{
    return isDark(a) ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
}
QColor canvas(Appearance a)
{
    return isDark(a) ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC);
}
QColor primary(Appearance a) { return isDark(a) ? QColor(Qt::white) : QColor(Qt::black); }
// Black or white at 5.5 %: it tints whatever it is painted over, so the final shade depends on the
// background.
QColor field(Appearance a) { return withAlpha(primary(a), 0.055); }
QColor line(Appearance a) { return withAlpha(primary(a), 0.09); }
// Strong enough for 4.5:1 on the canvas and the surface of either appearance.
QColor secondary(Appearance a) { return withAlpha(primary(a), isDark(a) ? 0.58 : 0.62); }
QColor tertiary(Appearance a) { return withAlpha(primary(a), isDark(a) ? 0.25 : 0.26); }
QColor accent(Appearance a)
{
    return isDark(a) ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // QFont refuses a pixel size of 0 or less, hence the floor of 1. Halves round up: 12.5 gives
    // 13, while 0.4 rounds to 0 and becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(weight);
    return f;
}

QFont font(TextStyle style, QFont::Weight weight)
{
    // The sizes are whole numbers, which convert to qreal but not to the scoped enum TextStyle, so
    // each call reaches the overload above and not this one again.
    switch (style) {
    case TextStyle::Title2:
        return font(17, weight);
    case TextStyle::Headline:
        // Normal is also the default argument, so it counts as no choice and becomes DemiBold. A
        // Normal headline can't be had from this overload; other weights pass through.
        return font(13, weight == QFont::Normal ? QFont::DemiBold : weight);
    case TextStyle::Body:
        return font(13, weight);
    case TextStyle::Callout:
        return font(12, weight);
    case TextStyle::Subheadline:
        return font(11, weight);
    case TextStyle::Footnote:
        return font(10, weight);
    case TextStyle::Caption:
        return font(10, weight);
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new style lacks a case.
    return font(13, weight);
}

Appearance appearanceOf(const QPalette &palette)
{
    // Lightness runs from 0 to 255. The dark canvas, 0x32, gives 50 and the light one, 0xEC, gives
    // 236; exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128 ? Appearance::Dark : Appearance::Light;
}

QPalette paletteOf(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return QGuiApplication::palette();
    // The attribute tells a palette set on the window itself from one it merely inherits. Without
    // this test the inherited palette would be returned and the forced one below would not be
    // asked for.
    if (window->testAttribute(Qt::WA_SetPalette))
        return window->palette();
    // A sheet or menu being built, before it is shown and given its palette.
    if (const QPalette *forced = WindowAppearance::forcedPalette(window))
        return *forced;
    return QGuiApplication::palette();
}

Appearance appearanceOf(const QWidget *widget) { return appearanceOf(paletteOf(widget)); }
// Surface and canvas hand the whole palette to Platform, which decides the colour, so the fixed
// values above are not consulted here; the other tokens need just light or dark.
QColor surface(const QWidget *widget) { return Platform::platformSurface(paletteOf(widget)); }
QColor canvas(const QWidget *widget) { return Platform::platformCanvas(paletteOf(widget)); }
QColor field(const QWidget *widget) { return field(appearanceOf(widget)); }
QColor line(const QWidget *widget) { return line(appearanceOf(widget)); }
QColor primary(const QWidget *widget) { return primary(appearanceOf(widget)); }
QColor secondary(const QWidget *widget) { return secondary(appearanceOf(widget)); }
QColor tertiary(const QWidget *widget) { return tertiary(appearanceOf(widget)); }
QColor accent(const QWidget *widget) { return accent(appearanceOf(widget)); }

const QHash<QString, quint32> &typeHex() { return LearningTypeColors::typeHex(); }

const QHash<QString, QColor> &colors()
{
    // The first call builds the table, and C++ makes other threads wait until it is done.
    // Afterwards it is not changed, so the returned reference can be kept while the program runs.
    static const QHash<QString, QColor> map = [] {
        QHash<QString, QColor> m;
        for (auto it = typeHex().cbegin(); it != typeHex().cend(); ++it) {
            const quint32 v = it.value();
            // Shift and mask pick out one byte each. 0x3366CC gives 0x33 = 51, 0x66 = 102 and 0xCC
            // = 204, or 0.2, 0.4 and 0.8 after the division; the alpha is fixed at 1.
            m.insert(it.key(), QColor::fromRgbF(float((v >> 16) & 0xFF) / 255.f,
                                                float((v >> 8) & 0xFF) / 255.f,
                                                float(v & 0xFF) / 255.f, 1.f));
        }
        return m;
    }();
    return map;
}

// Several names may share a symbol, as "icloud" and "checkmark.icloud" both give "cloud", so the
// table can't be read backwards. A key should stand here once, since the hash keeps one value per
// key. For a name without a row, value() returns an empty string, so a new icon name needs its row
// here.
const QHash<QString, QString> &symbols()
{
    // Must match resources/icons/icons.txt, which copies the files.
    static const QHash<QString, QString> map{
        {u"plus"_s, u"plus"_s},
        {u"layers"_s, u"layers"_s},
        {u"import"_s, u"import"_s},
        {u"export"_s, u"share"_s},
        {u"save"_s, u"hard-drive-download"_s},
        {u"folder"_s, u"folder"_s},
        {u"icloud"_s, u"cloud"_s},
        {u"checkmark.icloud"_s, u"cloud"_s},
        {u"icloud.slash"_s, u"cloud-off"_s},
        {u"icloud.and.arrow.down"_s, u"cloud-download"_s},
        {u"internaldrive"_s, u"hard-drive"_s},
        {u"person.2"_s, u"users"_s},
        {u"person.2.fill"_s, u"users"_s},
        {u"arrow.triangle.2.circlepath"_s, u"refresh-cw"_s},
        {u"exclamationmark.arrow.triangle.2.circlepath"_s, u"refresh-cw-off"_s},
        {u"arrow.clockwise"_s, u"rotate-cw"_s},
        {u"slider.horizontal.3"_s, u"sliders-horizontal"_s},
        {u"arrow.up.forward.square"_s, u"square-arrow-out-up-right"_s},
        {u"person.crop.circle"_s, u"circle-user-round"_s},
        {u"person.crop.circle.badge.clock"_s, u"circle-user-round"_s},
        {u"person.crop.circle.badge.checkmark"_s, u"user-round-check"_s},
        {u"person.crop.circle.badge.exclamationmark"_s, u"circle-user-round"_s},
        {u"person.crop.circle.badge.minus"_s, u"user-minus"_s},
        {u"square.stack"_s, u"square-stack"_s},
        {u"folder.badge.plus"_s, u"folder-plus"_s},
        {u"folder.fill"_s, u"folder"_s},
        {u"star.fill"_s, u"own/star-fill"_s},
        {u"star.slash"_s, u"star-off"_s},
        {u"eye"_s, u"eye"_s},
        {u"eye.slash"_s, u"eye-off"_s},
        {u"list"_s, u"list"_s},
        {u"columns"_s, u"columns-3"_s},
        {u"grid"_s, u"table"_s},
        {u"close"_s, u"x"_s},
        {u"copy"_s, u"copy-plus"_s},
        {u"clock"_s, u"clock"_s},
        {u"expand"_s, u"maximize-2"_s},
        {u"chevron"_s, u"chevron-down"_s},
        {u"arrow"_s, u"arrow-right"_s},
        {u"back"_s, u"chevron-left"_s},
        {u"wand"_s, u"own/sparkling-stars"_s},
        {u"tools"_s, u"graduation-cap"_s},
        {u"undefined"_s, u"circle"_s},
        {u"read"_s, u"book"_s},
        {u"investigate"_s, u"search"_s},
        {u"practice"_s, u"dumbbell"_s},
        {u"produce"_s, u"drafting-compass"_s},
        {u"discuss"_s, u"messages-square"_s},
        {u"collaborate"_s, u"users"_s},
        {u"whole"_s, u"users"_s},
        {u"subgroups"_s, u"users-round"_s},
        {u"individual"_s, u"user"_s},
        {u"directed"_s, u"presentation"_s},
        {u"guided"_s, u"route"_s},
        {u"supported"_s, u"hand-helping"_s},
        {u"independent"_s, u"person-standing"_s},
        {u"sync"_s, u"clock"_s},
        {u"async"_s, u"calendar"_s},
        {u"onsite"_s, u"landmark"_s},
        {u"location_based"_s, u"map-pin"_s},
        {u"online"_s, u"monitor"_s},
        {u"hybrid"_s, u"shuffle"_s},
        {u"other"_s, u"ellipsis"_s},
        {u"grip"_s, u"grip-horizontal"_s},
        {u"none"_s, u"circle"_s},
        {u"diagnostic"_s, u"search"_s},
        {u"formative"_s, u"square-pen"_s},
        {u"summative"_s, u"graduation-cap"_s},
        {u"certificative"_s, u"award"_s},
        {u"sidebar"_s, u"panel-left"_s},
        {u"settings"_s, u"sliders-horizontal"_s},
        {u"analysis"_s, u"chart-pie"_s},
        {u"chronology"_s, u"chart-column"_s},
        {u"board"_s, u"columns-3"_s},
        {u"moment"_s, u"square-stack"_s},
        {u"doc"_s, u"file-text"_s},
        {u"sliders"_s, u"sliders-horizontal"_s},
        {u"account"_s, u"circle-user"_s},
        {u"star"_s, u"star"_s},
        {u"star_fill"_s, u"own/star-fill"_s},
        {u"tag"_s, u"tag"_s},
        {u"reset"_s, u"circle-x"_s},
        {u"folder_plus"_s, u"folder-plus"_s},
        {u"library"_s, u"library"_s},
        {u"trash"_s, u"trash"_s},
        {u"check"_s, u"check"_s},
        {u"bold"_s, u"bold"_s},
        {u"italic"_s, u"italic"_s},
        {u"heading"_s, u"heading"_s},
        {u"bullets"_s, u"list"_s},
        {u"numbers"_s, u"list-ordered"_s},
        {u"quote"_s, u"text-quote"_s},
        {u"link"_s, u"link"_s},
        {u"sum"_s, u"sigma"_s},
        {u"write"_s, u"square-pen"_s},
        {u"split"_s, u"columns-2"_s},
        {u"info"_s, u"info"_s},
        {u"plus.circle.fill"_s, u"circle-plus"_s},
        {u"minus.circle.fill"_s, u"circle-minus"_s},
        {u"pencil.circle.fill"_s, u"pencil"_s},
        {u"arrow.triangle.merge"_s, u"git-merge"_s},
        {u"doc.text"_s, u"file-text"_s},
        {u"checkmark"_s, u"check"_s},
        {u"checkmark.circle"_s, u"circle-check"_s},
        {u"checkmark.circle.fill"_s, u"circle-check"_s},
        {u"stop.fill"_s, u"square"_s},
        {u"arrow.up"_s, u"arrow-up"_s},
        {u"xmark.circle.fill"_s, u"circle-x"_s},
        {u"scissors"_s, u"scissors"_s},
        {u"exclamationmark.triangle.fill"_s, u"triangle-alert"_s},
        {u"person.text.rectangle"_s, u"id-card"_s},
        {u"exclamationmark.triangle"_s, u"triangle-alert"_s},
        {u"info.circle"_s, u"info"_s},
        {u"arrow.down"_s, u"arrow-down"_s},
        {u"plus.square.on.square"_s, u"copy"_s},
        {u"xmark"_s, u"x"_s},
        {u"chevron.up.chevron.down"_s, u"chevrons-up-down"_s},
        {u"circle"_s, u"circle"_s},
        {u"person.badge.plus"_s, u"user-plus"_s},
    };
    return map;
}

QString css(const QColor &color)
{
    // arg() without %L writes a decimal point whatever the locale, as a style sheet needs. The
    // colour components run from 0 to 255 but the alpha from 0 to 1: black at 9 % becomes "rgba(0,
    // 0, 0, 0.090)".
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// Compares the contrast of white and black on the background, whose alpha is ignored. The two
// ratios meet at a luminance near 0.179: darker gets white, lighter gets black. The light accent
// 0x007AFF has about 0.21, where white reaches 4.0 and black 5.2, so it gets black.
QColor textOn(const QColor &background)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](float v) {
            // Undoes the sRGB curve, since the weights below hold for linear light.
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        return 0.2126f * channel(c.redF()) + 0.7152f * channel(c.greenF()) +
               0.0722f * channel(c.blueF());
    };
    const float l = luminance(background);
    // White wins while its contrast ratio, (1.05) / (l + 0.05), beats black's, (l + 0.05) / 0.05.
    return (1.05f / (l + 0.05f)) >= ((l + 0.05f) / 0.05f) ? QColor(Qt::white) : QColor(Qt::black);
}

quint32 hex(const QString &type) { return LearningTypeColors::hex(type); }

QColor color(const QString &type)
{
    const auto &map = colors();
    const auto it = map.constFind(type);
    // A code missing from the table falls back to "undefined", so that entry has to exist; without
    // it the result would be an invalid QColor.
    return it != map.cend() ? it.value() : map.value(u"undefined"_s);
}

QPalette palette(Appearance a)
{
    const bool dark = isDark(a);
    const QColor text = dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x1D, 0x1D, 0x1F);
    const QColor button = dark ? QColor(0x4A, 0x4A, 0x4C) : QColor(0xFF, 0xFF, 0xFF);
    const QColor disabledText = dark ? QColor(0x7A, 0x7A, 0x7A) : QColor(0xA8, 0xA8, 0xA8);
    QPalette p;
    // appearanceOf reads this role back, so the dark canvas has to stay below a lightness of 128
    // and the light one at 128 or more.
    p.setColor(QPalette::Window, canvas(a));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface(a));
    p.setColor(QPalette::AlternateBase, dark ? QColor(0x26, 0x26, 0x26) : QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::ToolTipBase, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xFF, 0xFF, 0xF0));
    p.setColor(QPalette::ToolTipText, text);
    // Placeholders say what a field is for: readable at 4.5:1, still lighter than the text.
    p.setColor(QPalette::PlaceholderText, withAlpha(primary(a), dark ? 0.5 : 0.56));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, dark ? QColor(0x5A, 0x5A, 0x5C) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? QColor(0x48, 0x48, 0x4A) : QColor(0xE3, 0xE3, 0xE3));
    p.setColor(QPalette::Mid, dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xC8, 0xC8, 0xC8));
    p.setColor(QPalette::Dark, dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xA0, 0xA0, 0xA0));
    p.setColor(QPalette::Shadow, Qt::black);
    // A deeper blue than the accent, so that white text on a selection keeps 4.5:1.
    p.setColor(QPalette::Highlight, dark ? QColor(0x0A, 0x64, 0xC8) : QColor(0x00, 0x64, 0xD1));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent(a));
    p.setColor(QPalette::LinkVisited, dark ? QColor(0xBF, 0x5A, 0xF2) : QColor(0xAF, 0x52, 0xDE));
    // setColor without a group writes all the groups, so the disabled colours have to come after
    // the general ones or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button,
               dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xF3, 0xF3, 0xF3));
    p.setColor(QPalette::Disabled, QPalette::Highlight,
               dark ? QColor(0x50, 0x50, 0x50) : QColor(0xC8, 0xC8, 0xC8));
    return p;
}

void applyPalette(QApplication &app, bool dark)
{
    // QApplication takes ownership of the style object, so it must not be deleted here.
    app.setStyle(QStyleFactory::create(u"Fusion"_s));
    app.setPalette(palette(dark ? Appearance::Dark : Appearance::Light));
}

bool applyAppearance(QApplication &app)
{
    // Read before applyPalette replaces the application palette. Afterwards this would see our
    // palette and not the system's, so a later call just repeats the appearance last applied.
    const bool dark = appearanceOf(QApplication::palette()) == Appearance::Dark;
    applyPalette(app, dark);
    return dark;
}

} // namespace lumetra::StudioStyle
