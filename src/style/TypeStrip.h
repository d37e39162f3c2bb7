#pragma once

#include "style/TypeSegment.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace lumetra {

// The proportional colour strip of a list of segments, drawn in one pass.
class TypeStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal gap = 2;
    static constexpr qreal minimumSegment = 2;

    struct Piece
    {
        QRectF rect;
        qreal radius = 0;
        QColor color;
        bool operator==(const Piece &) const = default;
    };

    explicit TypeStrip(const QList<TypeSegment> &segments = {}, qreal height = 6,
                       QWidget *parent = nullptr);

    QList<TypeSegment> segments() const { return m_segments; }
    // Repaints only when the segments differ.
    void setSegments(const QList<TypeSegment> &segments);

    // What a surface of the given size shows; no segments give one grey pill at half opacity.
    static QList<Piece> pieces(const QList<TypeSegment> &segments, qreal width, qreal height);

    // What the strip conveys, as text: each type once, in first order, with its minutes summed.
    static QString accessibleSummary(const QList<TypeSegment> &segments);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TypeSegment> m_segments;
    qreal m_height = 6;
};

} // namespace lumetra
