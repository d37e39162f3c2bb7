#pragma once

#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace lumetra {

class LiftEffect;

// The hover lift of a clickable card: while the pointer is inside, the card grows by 1.2 % around
// its centre and casts a deeper shadow, both on a spring. Owned by the card.
class HoverLift : public QObject
{
    Q_OBJECT
public:
    static HoverLift *apply(QWidget *card);
    static HoverLift *of(const QWidget *card);

    bool hovering() const { return m_hovering; }
    LiftEffect *effect() const;
    // Spring of response 0.28 s and damping fraction 0.75, as an easing of `progress` in [0, 1].
    static qreal spring(qreal progress);
    static constexpr int springMilliseconds = 450;

signals:
    void hoveringChanged(bool hovering);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HoverLift(QWidget *card);
    void setHovering(bool hovering);

    QPointer<LiftEffect> m_effect;
    QVariantAnimation *m_animation = nullptr;
    bool m_hovering = false;
};

} // namespace lumetra
