/*
 * Turns the pointer entering or leaving a card into an animated lift between 0 and 1. The event
 * filter calls setHovering, which restarts the animation, and each animated value is passed to the
 * card's LiftEffect. A card has one HoverLift, kept as its direct child, which is how `of` finds
 * it and why a repeated apply returns the existing one.
 */
#include "style/HoverLift.h"

#include "style/LiftEffect.h"

#include <QEasingCurve>
#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace lumetra {

// The step response of an underdamped spring, with progress turned back into seconds. It starts at
// 0, passes 1 by nearly 3 % at about 0.21 s and settles. At the full 0.45 s a tiny remainder is
// left, so the end returns exactly 1. The formula needs a damping below 1, as it divides by
// `root`.
qreal HoverLift::spring(qreal progress)
{
    if (progress >= 1)
        return 1;
    constexpr qreal response = 0.28, damping = 0.75;
    const qreal t = progress * springMilliseconds / 1000.0;
    const qreal omega = 2 * M_PI / response;
    const qreal root = std::sqrt(1 - damping * damping);
    const qreal omegaD = omega * root;
    return 1 - std::exp(-damping * omega * t) *
                   (std::cos(omegaD * t) + damping / root * std::sin(omegaD * t));
}

HoverLift::HoverLift(QWidget *card)
    : QObject(card)
    , m_effect(LiftEffect::of(card))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("HoverLift"));
    card->setAttribute(Qt::WA_Hover);
    card->installEventFilter(this);
    QEasingCurve curve;
    curve.setCustomType(&HoverLift::spring);
    m_animation->setEasingCurve(curve);
    m_animation->setDuration(springMilliseconds);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_effect)
            m_effect->setLift(value.toReal());
    });
}

LiftEffect *HoverLift::effect() const { return m_effect.data(); }

HoverLift *HoverLift::apply(QWidget *card)
{
    if (HoverLift *existing = of(card))
        return existing;
    return new HoverLift(card);
}

HoverLift *HoverLift::of(const QWidget *card)
{
    return card->findChild<HoverLift *>(QString(), Qt::FindDirectChildrenOnly);
}

bool HoverLift::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        setHovering(true);
    else if (event->type() == QEvent::Leave)
        setHovering(false);
    return false;
}

void HoverLift::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    // Starting from the present lift avoids a jump when the pointer turns back midway: leaving at
    // 0.6 runs from 0.6 to 0.
    m_animation->setStartValue(m_effect ? m_effect->lift() : 0.0);
    m_animation->setEndValue(hovering ? 1.0 : 0.0);
    m_animation->start();
    emit hoveringChanged(hovering);
}

} // namespace lumetra
