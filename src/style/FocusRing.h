#pragma once

#include <QtGlobal>

class QPainter;
class QPalette;
class QRectF;
class QWidget;

namespace lumetra {

// The one outline that shows which control has the keyboard focus.
namespace FocusRing {

// Strokes the outline just inside `rect`.
void paint(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette);

// Outlines `outline` while `focusable` has the focus, drawn on the outline's parent just outside
// it: for controls whose children cover their own surface (a badge, a text box in a pill).
void attach(QWidget *focusable, QWidget *outline, qreal radius);

} // namespace FocusRing

} // namespace lumetra
