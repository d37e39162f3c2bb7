#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace lumetra {

enum class Appearance { Light, Dark };

// Text styles of the design, sized in logical pixels like the points of the look they follow.
enum class TextStyle { Title2, Headline, Body, Callout, Subheadline, Footnote, Caption };

// The application's colours, learning-type colours and icon names. Every token has a light and a
// dark value; the overloads without an appearance follow the application palette, so views that
// read them while painting change with it. Safe to read from any thread except where noted.
namespace StudioStyle {

QColor surface(Appearance appearance);
QColor canvas(Appearance appearance);
QColor field(Appearance appearance);
QColor line(Appearance appearance);
QColor primary(Appearance appearance);
QColor secondary(Appearance appearance);
QColor tertiary(Appearance appearance);
QColor accent(Appearance appearance);

// Main thread: they read the application palette.
Appearance appearance();
Appearance appearanceOf(const QPalette &palette);
QColor surface();
QColor canvas();
QColor field();
QColor line();
QColor primary();
QColor secondary();
QColor tertiary();
QColor accent();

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
// "--dark" among the arguments, or a system palette that is already dark.
bool wantsDark(const QStringList &arguments, const QPalette &systemPalette);
// Main thread: Fusion style with the palette of the appearance.
void applyPalette(QApplication &app, bool dark);
// Main thread, at start-up before any palette of ours is set: the dark palette when the launch
// arguments hold "--dark" or the system palette is dark, else the light one. Returns whether dark.
bool applyAppearance(QApplication &app);

} // namespace StudioStyle
} // namespace lumetra
