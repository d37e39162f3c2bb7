#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

namespace lumetra {

enum class Appearance { Light, Dark };

// Text styles of the design, sized in logical pixels like the points of the look they follow.
enum class TextStyle { Title2, Headline, Body, Callout, Subheadline, Footnote, Caption };

// The application's colours, learning-type colours and icon names. Every token has a light and a
// dark value; the overloads taking a widget follow the palette of the window the widget is in, so
// views that read them while painting change with it. Safe to read from any thread except where
// noted.
namespace StudioStyle {

QColor surface(Appearance appearance);
QColor canvas(Appearance appearance);
QColor field(Appearance appearance);
QColor line(Appearance appearance);
QColor primary(Appearance appearance);
QColor secondary(Appearance appearance);
QColor tertiary(Appearance appearance);
QColor accent(Appearance appearance);

Appearance appearanceOf(const QPalette &palette);

// Main thread. The palette a widget's tokens come from: its window's own palette when one was
// given to the window (a forced appearance, a test), else the appearance forced on the window it
// was opened from, else the application palette. Not the widget's own: a style sheet rewrites
// that one with the sheet's colours. A null widget reads the application palette.
QPalette paletteOf(const QWidget *widget);
Appearance appearanceOf(const QWidget *widget);
QColor surface(const QWidget *widget);
QColor canvas(const QWidget *widget);
QColor field(const QWidget *widget);
QColor line(const QWidget *widget);
QColor primary(const QWidget *widget);
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);
QColor accent(const QWidget *widget);

// Main thread: the application font at the style's size.
QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Learning-type code -> 0xRRGGBB, exactly the seven codes.
const QHash<QString, quint32> &typeHex();
const QHash<QString, QColor> &colors();
// Icon name -> the symbol drawn for it (a file of the icon set, or own/<name>).
const QHash<QString, QString> &symbols();

// Unknown, empty or differently cased codes give the colour of "undefined".
quint32 hex(const QString &type);
QColor color(const QString &type);

// White or black, whichever reads better on the background (text on a learning-type colour).
QColor textOn(const QColor &background);

// The colour as a style-sheet value, "rgba(r, g, b, a)" with the alpha to three decimals.
QString css(const QColor &color);

// The Fusion palette of either appearance.
QPalette palette(Appearance appearance);
// Main thread: Fusion style with the palette of the appearance.
void applyPalette(QApplication &app, bool dark);
// Main thread, at start-up before any palette of ours is set: the palette of the system's
// appearance (dark when the system palette is dark). Returns whether dark.
bool applyAppearance(QApplication &app);

} // namespace StudioStyle
} // namespace lumetra
