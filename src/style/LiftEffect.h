#pragma once

#include <QGraphicsEffect>
#include <QImage>

namespace lumetra {

// A widget's soft shadow (cards) and its hover lift: scale and a second, deeper shadow.
// One effect serves both, since a widget holds one graphics effect.
class LiftEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    struct Shadow
    {
        qreal opacity = 0;
        qreal radius = 0;
        QPointF offset;
    };

    explicit LiftEffect(QObject *parent = nullptr);

    // The effect of `widget`, installed when it has none.
    static LiftEffect *of(QWidget *widget);

    Shadow baseShadow() const { return m_base; }
    void setBaseShadow(const Shadow &shadow);
    // 0 at rest, 1 when lifted; a spring may overshoot slightly.
    qreal lift() const { return m_lift; }
    void setLift(qreal lift);
    qreal scale() const;
    Shadow liftShadow() const;

    QRectF boundingRectFor(const QRectF &rect) const override;

    static constexpr qreal liftedScale = 1.012;

protected:
    void draw(QPainter *painter) override;

private:
    QImage blurredMask(const QPixmap &source, qreal radius);

    struct ShadowCache
    {
        QSize size;
        qreal radius = -1;
        QImage mask;
        qreal opacity = -1;
        QImage tinted;
    };

    Shadow m_base;
    qreal m_lift = 0;
    ShadowCache m_baseCache;
    ShadowCache m_liftCache;
};

} // namespace lumetra
