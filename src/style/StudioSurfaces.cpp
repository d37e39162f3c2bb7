/*
 * Gives widgets the shared button, floating-surface and card looks. Buttons get a generated style
 * sheet, built from the window's palette, with the choices kept in dynamic properties of the
 * widget. Surfaces and cards are painted by a SurfaceDecorator, whose colour functions read the
 * widget's palette when they are called, so a palette change needs no new call here. Calling one
 * of these again on the same widget updates what the earlier call installed.
 */
#include "style/StudioSurfaces.h"

#include "style/FocusRing.h"
#include "style/LiftEffect.h"
#include "style/StudioStyle.h"
#include "style/SurfaceDecorator.h"
#include "style/WindowAppearance.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QColor primaryAt(const QWidget &w, qreal alpha)
{
    QColor c = StudioStyle::primary(StudioStyle::appearanceOf(w.palette()));
    c.setAlphaF(float(alpha));
    return c;
}

// Stands in for a translucent material: the surface colour, slightly see-through.
QColor material(const QWidget &w)
{
    const Appearance a = StudioStyle::appearanceOf(w.palette());
    QColor c = a == Appearance::Dark ? QColor(0x2A, 0x2A, 0x2C) : QColor(0xFA, 0xFA, 0xFA);
    c.setAlphaF(0.92f);
    return c;
}

using StudioStyle::css;

// The sheet carries the colours of the widget's appearance: palette() in a sheet gives no
// disabled colours of its own.
QString buttonSheet(const QWidget &w, bool prominent)
{
    // The window's palette: the sheet rewrites the widget's own when it is a button itself.
    const QPalette palette = StudioStyle::paletteOf(&w);
    const Appearance a = StudioStyle::appearanceOf(palette);
    const bool dark = a == Appearance::Dark;
    QColor border = StudioStyle::primary(a);
    border.setAlphaF(dark ? 0.14f : 0.2f);
    const QColor hover = dark ? QColor(0x58, 0x58, 0x5A) : QColor(0xF4, 0xF4, 0xF4);
    const QColor pressed = dark ? QColor(0x66, 0x66, 0x68) : QColor(0xE4, 0xE4, 0xE4);
    const QColor disabledFill = dark ? QColor(0x3A, 0x3A, 0x3C) : QColor(0xF6, 0xF6, 0xF6);
    const QColor disabledText = StudioStyle::tertiary(a);
    // Highlight is the deeper blue that StudioStyle::palette picks to carry white text, and
    // prominent buttons write in white.
    const QColor accent = palette.color(QPalette::Highlight);
    const QString shape = u"border-radius: 6px; padding: 3px 10px; min-height: 16px;"_s;
    QString sheet;
    // Not palette() in the sheet: Qt reads it from the application palette.
    if (prominent) {
        // lighter(108) multiplies the brightness by 1.08 and darker(115) divides it by 1.15, so
        // hover and pressed follow whichever highlight the palette has.
        sheet =
            uR"(QPushButton, QToolButton { background-color: %1; color: white; border: 1px solid %1; %2 }
QPushButton:hover, QToolButton:hover { background-color: %3; border-color: %3; }
QPushButton:pressed, QToolButton:pressed { background-color: %4; border-color: %4; }
)"_s.arg(css(accent), shape, css(accent.lighter(108)), css(accent.darker(115)));
    } else {
        sheet =
            uR"(QPushButton, QToolButton { background-color: palette(button); color: palette(button-text); border: 1px solid %1; %2 }
QPushButton:hover, QToolButton:hover { background-color: %3; }
QPushButton:pressed, QToolButton:pressed { background-color: %4; }
QPushButton:checked, QToolButton:checked { background-color: %5; color: %6; border-color: %5; }
)"_s;
        // withColours gets the sheet while %1 to %6 are still open; one arg() call then fills them
        // all, so no inserted value is searched for markers.
        sheet = WindowAppearance::withColours(sheet, palette)
                    .arg(css(border), shape, css(hover), css(pressed), css(accent),
                         css(palette.color(QPalette::HighlightedText)));
    }
    // Between style-sheet rules of equal weight the later one wins, so the disabled rules come
    // last: a checked but disabled button then looks disabled.
    sheet +=
        uR"(QPushButton:disabled, QToolButton:disabled { color: %1; background-color: %2; border-color: %3; }
QPushButton::menu-indicator, QToolButton::menu-indicator { subcontrol-position: right center; right: 6px; }
QToolButton[popupMode="2"] { padding-right: 20px; }
)"_s.arg(css(disabledText), css(disabledFill), css(border));
    return sheet;
}

} // namespace

void studioButtons(QWidget *widget, bool prominent)
{
    // The widget's own sheet is kept; applying the look again replaces only the look.
    const bool first = !widget->property("studioButtons").isValid();
    if (first) {
        // Taken before the look goes on, as the base of each sheet built later. A sheet set
        // directly on the widget after this is replaced at the next rebuild.
        widget->setProperty("studioOwnSheet", widget->styleSheet());
        // Sheet-drawn buttons draw no focus of their own.
        FocusRing::attach(widget, widget, 6);
    }
    widget->setProperty("studioButtons", prominent ? u"prominent"_s : u"bordered"_s);
    const auto lay = [widget] {
        // Read from the property, not captured, so the lambda stored on the first call sees the
        // choice of a later one.
        const bool prominent = widget->property("studioButtons").toString() == u"prominent"_s;
        const QString sheet =
            widget->property("studioOwnSheet").toString() + u'\n' + buttonSheet(*widget, prominent);
        // Setting even an equal sheet restyles the widget and its children, and would go round
        // again if that restyling led back here.
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    };
    if (first)
        WindowAppearance::follow(widget, lay);
    else
        lay();
}

void glassSurface(QWidget *widget, qreal radius, bool interactive)
{
    Q_UNUSED(interactive);
    SurfaceDecorator::apply(widget, {SurfaceDecorator::Shape::RoundedRect, radius, material,
                                     [](const QWidget &w) { return primaryAt(w, 0.08); }, 1});
}

void glassCapsule(QWidget *widget, bool interactive)
{
    Q_UNUSED(interactive);
    // The radius of 0 has no effect: a capsule takes half its shorter side.
    SurfaceDecorator::apply(widget, {SurfaceDecorator::Shape::Capsule, 0, material,
                                     [](const QWidget &w) { return primaryAt(w, 0.08); }, 1});
}

void studioCard(QWidget *widget, qreal radius, bool shadow)
{
    SurfaceDecorator::apply(widget,
                            {SurfaceDecorator::Shape::RoundedRect, radius,
                             [](const QWidget &w) { return w.palette().color(QPalette::Base); },
                             [](const QWidget &w) { return primaryAt(w, 0.07); }, 1});
    const LiftEffect::Shadow cardShadow{shadow ? 0.07 : 0.0, 12, QPointF(0, 4)};
    // With `shadow` false an existing LiftEffect stays but its shadow drops to 0, and no new one
    // is made. The cast gives null when the widget has no effect or one of another class.
    if (auto *effect = qobject_cast<LiftEffect *>(widget->graphicsEffect()))
        effect->setBaseShadow(cardShadow);
    else if (shadow)
        LiftEffect::of(widget)->setBaseShadow(cardShadow);
}

} // namespace lumetra
