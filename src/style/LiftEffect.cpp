/*
 * Paints a widget through a pixmap of itself, so that up to two blurred black shadows can lie
 * beneath it and the pixmap can be enlarged slightly about its centre. The setters store the base
 * shadow or the lift amount, then renew the bounding rectangle and ask for a repaint; draw()
 * derives the second shadow and the scale from that amount. Blurring is the costly part, so each
 * shadow keeps its own cache, and animating the lift only retints a mask instead of blurring it
 * again.
 */
#include "style/LiftEffect.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace lumetra {

namespace {

constexpr qreal liftOpacity = 0.12;
constexpr qreal liftRadius = 16;
constexpr qreal liftOffset = 8;

// Three box passes over the alpha channel approach a Gaussian of about radius / 2.
void boxBlurAlpha(QImage &image, int r)
{
    if (r < 1)
        return;
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::max(w, h)), out(std::max(w, h));
    auto pass = [&](int n) {
        long sum = 0;
        const int span = 2 * r + 1;
        // The first window is centred on index 0, and positions outside the line take the nearest
        // end value. With r = 1 and values 0, 30, 60 the sum starts at 30, so out[0] is 10; the
        // next sum is 90, giving 30.
        for (int i = -r; i <= r; ++i)
            sum += line[std::clamp(i, 0, n - 1)];
        // Adding the entering value and dropping the leaving one keeps the cost per pixel
        // independent of r.
        for (int i = 0; i < n; ++i) {
            out[i] = int(sum / span);
            sum += line[std::min(i + r + 1, n - 1)] - line[std::max(i - r, 0)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            pass(w);
            for (int x = 0; x < w; ++x)
                row[x] = uchar(out[x]);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = image.scanLine(y)[x];
            pass(h);
            for (int y = 0; y < h; ++y)
                image.scanLine(y)[x] = uchar(out[y]);
        }
    }
}

} // namespace

LiftEffect::LiftEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

LiftEffect *LiftEffect::of(QWidget *widget)
{
    if (auto *effect = qobject_cast<LiftEffect *>(widget->graphicsEffect()))
        return effect;
    // Another kind of effect already on the widget is replaced here, and Qt deletes it.
    auto *effect = new LiftEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void LiftEffect::setBaseShadow(const Shadow &shadow)
{
    m_base = shadow;
    updateBoundingRect();
    update();
}

void LiftEffect::setLift(qreal lift)
{
    if (lift == m_lift)
        return;
    m_lift = lift;
    updateBoundingRect();
    update();
}

qreal LiftEffect::scale() const { return 1 + (liftedScale - 1) * m_lift; }

LiftEffect::Shadow LiftEffect::liftShadow() const
{
    // A spring value of 1.1 enlarges the card past liftedScale, but the clamp holds the opacity at
    // 0.12.
    return {liftOpacity * std::clamp<qreal>(m_lift, 0, 1), liftRadius, QPointF(0, liftOffset)};
}

QRectF LiftEffect::boundingRectFor(const QRectF &rect) const
{
    // A card 400 wide gives 4.8 here, while a full lift moves its side edges by only 2.4, which
    // leaves room for an overshoot.
    const qreal grow = std::max(rect.width(), rect.height()) * (liftedScale - 1);
    const qreal reach =
        std::max(m_base.radius + std::abs(m_base.offset.y()), liftRadius + liftOffset);
    return rect.adjusted(-reach - grow, -reach - grow, reach + grow, reach + grow);
}

QImage LiftEffect::blurredMask(const QPixmap &source, qreal radius)
{
    // The margin gives the blur room to spread: a radius of 16 pads by 16, and three passes with r
    // = 5 reach 15 pixels.
    const int pad = int(std::ceil(radius));
    QImage mask(source.size() + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.drawPixmap(pad, pad, source);
    }
    boxBlurAlpha(mask, std::max(1, int(std::round(radius / 3))));
    return mask;
}

void LiftEffect::draw(QPainter *painter)
{
    const bool hasBase = m_base.opacity > 0;
    const Shadow lifted = liftShadow();
    // A slightly negative lift has no shadow opacity but still changes the scale, hence the
    // separate test for zero.
    if (!hasBase && lifted.opacity <= 0 && m_lift == 0) {
        drawSource(painter);
        return;
    }
    // A card laid out at no size yet has nothing to draw; its pixmap could not be painted.
    if (sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect().isEmpty())
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const qreal dpr = pixmap.devicePixelRatio();
    const QTransform restore = painter->worldTransform();
    // The pixmap and its offset are in device coordinates, so painting goes on without the
    // widget's own transform until that is restored at the end.
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    auto drawShadow = [&](const Shadow &shadow, ShadowCache &cache) {
        if (shadow.opacity <= 0)
            return;
        // The outline of a card does not change while hovering or while its content redraws:
        // its blurred mask, and the mask tinted at an opacity, are reused.
        if (cache.mask.isNull() || cache.size != pixmap.size() || cache.radius != shadow.radius) {
            cache.mask = blurredMask(pixmap, shadow.radius * dpr);
            cache.size = pixmap.size();
            cache.radius = shadow.radius;
            // A tint made from the old mask must go even when the opacity has not changed.
            cache.tinted = QImage();
        }
        if (cache.tinted.isNull() || cache.opacity != shadow.opacity) {
            cache.tinted = QImage(cache.mask.size(), QImage::Format_ARGB32_Premultiplied);
            cache.tinted.fill(Qt::transparent);
            QPainter tp(&cache.tinted);
            tp.drawImage(0, 0, cache.mask);
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(cache.tinted.rect(),
                        QColor(0, 0, 0, int(std::round(255 * shadow.opacity))));
            cache.opacity = shadow.opacity;
        }
        const int pad = (cache.tinted.width() - pixmap.width()) / 2;
        painter->drawImage(QPointF(offset.x() - pad + shadow.offset.x() * dpr,
                                   offset.y() - pad + shadow.offset.y() * dpr),
                           cache.tinted);
    };
    drawShadow(m_base, m_baseCache);
    drawShadow(lifted, m_liftCache);

    const qreal s = scale();
    const QPointF centre = QRectF(offset, QSizeF(pixmap.size())).center();
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(s, s);
    t.translate(-centre.x(), -centre.y());
    painter->setWorldTransform(t);
    painter->drawPixmap(offset, pixmap);
    painter->setWorldTransform(restore);
}

} // namespace lumetra
