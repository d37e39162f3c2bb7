#pragma once

#include "board/views/ScenarioBoard.h"
#include "model/Scenario.h"

#include <QApplication>
#include <QMouseEvent>

namespace lumetra::test {

inline Scenario parse(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// A pointer event sent to `widget`, at `at` in the board's canvas coordinates.
inline void boardMouse(ScenarioBoard &board, QWidget *widget, QEvent::Type type, QPointF at)
{
    const QPointF global = board.canvas()->mapToGlobal(at);
    const QPointF local = widget->mapFromGlobal(global);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline QPointF boardCentreOf(ScenarioBoard &board, QWidget *widget)
{
    return QRectF(widget->mapTo(board.canvas(), QPoint(0, 0)), widget->size()).center();
}

// Press on `source`, pass the 5-point threshold, move to `to`, and release there.
inline void boardDrag(ScenarioBoard &board, QWidget *source, QPointF to, bool release)
{
    const QPointF start = boardCentreOf(board, source);
    boardMouse(board, source, QEvent::MouseButtonPress, start);
    boardMouse(board, source, QEvent::MouseMove, start + QPointF(0, 6));
    boardMouse(board, source, QEvent::MouseMove, to);
    if (release)
        boardMouse(board, source, QEvent::MouseButtonRelease, to);
}

} // namespace lumetra::test
