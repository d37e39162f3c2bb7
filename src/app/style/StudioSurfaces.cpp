/*
 * Styles existing widgets in place, by one of two routes. Buttons get a style sheet written in
 * palette roles, so their colours come from the widget's palette. Surfaces and cards go to
 * SurfaceDecorator with a shape, a radius and functions that compute the fill and the border from
 * the widget; a card can also carry a shadow through LiftEffect.
 */
#include "app/style/StudioSurfaces.h"

#include "app/style/LiftEffect.h"
#include "app/style/StudioStyle.h"
#include "app/style/SurfaceDecorator.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The alpha runs from 0 to 1: the 0.08 used for glass borders is about 20 out of 255.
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
    // The choice follows the widget's own palette, so a window given a dark palette gets the dark
    // colour whatever the rest of the application uses.
    QColor c = a == Appearance::Dark ? QColor(0x2A, 0x2A, 0x2C) : QColor(0xFA, 0xFA, 0xFA);
    c.setAlphaF(0.92f);
    return c;
}

// popupMode 2 is QToolButton::InstantPopup. Its menu indicator sits 6px from the right edge, so
// the right padding grows from 10px to 20px to keep the label clear of it.
const QString bordered = uR"(
QPushButton, QToolButton {
    background-color: palette(button); color: palette(button-text);
    border: 1px solid palette(mid); border-radius: 6px; padding: 3px 10px; min-height: 16px;
}
QPushButton:hover, QToolButton:hover { background-color: palette(midlight); }
QPushButton:pressed, QToolButton:pressed { background-color: palette(mid); }
QPushButton:disabled, QToolButton:disabled { color: palette(dark); background-color: palette(window); }
QPushButton::menu-indicator, QToolButton::menu-indicator { subcontrol-position: right center; right: 6px; }
QToolButton[popupMode="2"] { padding-right: 20px; }
)"_s;

// The pressed shade is taken from the palette's link-visited role, so changing that role also
// changes these buttons.
const QString prominentSheet = uR"(
QPushButton, QToolButton {
    background-color: palette(highlight); color: palette(highlighted-text);
    border: 1px solid palette(highlight); border-radius: 6px; padding: 3px 10px; min-height: 16px;
}
QPushButton:pressed, QToolButton:pressed { background-color: palette(link-visited); }
QPushButton:disabled, QToolButton:disabled { color: palette(dark); background-color: palette(midlight); border-color: palette(mid); }
QPushButton::menu-indicator, QToolButton::menu-indicator { subcontrol-position: right center; right: 6px; }
)"_s;

} // namespace

void studioButtons(QWidget *widget, bool prominent)
{
    // Records the chosen style on the widget as a dynamic property, readable without parsing the
    // sheet.
    widget->setProperty("studioButtons", prominent ? u"prominent"_s : u"bordered"_s);
    widget->setStyleSheet(prominent ? prominentSheet : bordered);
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
    // A capsule takes no radius from the caller, hence the 0.
    SurfaceDecorator::apply(widget, {SurfaceDecorator::Shape::Capsule, 0, material,
                                     [](const QWidget &w) { return primaryAt(w, 0.08); }, 1});
}

void studioCard(QWidget *widget, qreal radius, bool shadow)
{
    SurfaceDecorator::apply(widget, {SurfaceDecorator::Shape::RoundedRect, radius,
                                     [](const QWidget &w) { return w.palette().color(QPalette::Base); },
                                     [](const QWidget &w) { return primaryAt(w, 0.07); }, 1});
    // Without a shadow the strength is 0.0 but the value is still built, because it is needed
    // below to clear an earlier one.
    const LiftEffect::Shadow cardShadow{shadow ? 0.07 : 0.0, 12, QPointF(0, 4)};
    // A LiftEffect already on the widget is updated even when shadow is false, so a card can lose
    // its shadow on a second call. Without one, an effect is created only if a shadow is wanted.
    if (auto *effect = qobject_cast<LiftEffect *>(widget->graphicsEffect()))
        effect->setBaseShadow(cardShadow);
    else if (shadow)
        LiftEffect::of(widget)->setBaseShadow(cardShadow);
}

} // namespace lumetra
