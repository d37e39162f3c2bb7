/*
 * Draws named SVG icons as single-colour images. The widget's paint event and the icon engine
 * behind QIcon both end in FA::render, differing in where the colour comes from: the widget's own
 * colour or palette, or the palette of the widget being painted. Unknown names resolve to one
 * fallback drawing. Parsed drawings stay in a static table, and finished images go through
 * QPixmapCache.
 */
#include "style/FA.h"

#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QSvgRenderer *rendererFor(const QString &resolved)
{
    // Each drawing is parsed once and kept until the program ends; the shared pointer is there
    // because QHash needs copyable values.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto &slot = renderers[resolved];
    if (!slot)
        slot = std::make_shared<QSvgRenderer>(FA::resourcePath(resolved));
    return slot.get();
}

class FAIconEngine : public QIconEngine
{
public:
    explicit FAIconEngine(QString name)
        : m_name(std::move(name))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Asked for a pixmap, the engine learns of no widget: the one being painted is it.
        const QPalette palette = WindowAppearance::painting();
        QColor color = palette.color(QPalette::Active, QPalette::ButtonText);
        // Normal and Active modes keep the button text colour chosen above.
        if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::ButtonText);
        else if (mode == QIcon::Selected)
            color = palette.color(QPalette::HighlightedText);
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Undoes the 1.2 factor of FA::side so that the drawing fills the rectangle: a side of 15
        // gives 12.5 points, which side() turns back into 15.
        const qreal points = std::min(rect.width(), rect.height()) / 1.2;
        const QImage image = FA::render(m_name, points, color, dpr);
        const QSizeF logical = QSizeF(image.size()) / dpr;
        const QPointF topLeft(rect.x() + (rect.width() - logical.width()) / 2,
                              rect.y() + (rect.height() - logical.height()) / 2);
        painter->drawImage(QRectF(topLeft, logical), image);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's content is undefined, and paint covers only the icon's shape.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new FAIconEngine(m_name); }
    QString key() const override { return u"lumetra-fa"_s; }
    QString iconName() override { return m_name; }

private:
    QString m_name;
};

} // namespace

FA::FA(const QString &name, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
{
    StudioAccessibility::ensureInstalled();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FA::setName(const QString &name)
{
    // An unchanged name costs no repaint. A new one needs no new layout either, as the size hint
    // depends on m_size alone.
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void FA::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QSize FA::sizeHint() const { return {side(m_size), side(m_size)}; }

QString FA::resolvedName(const QString &name)
{
    // Every lookup passes through here, so a name missing from the symbol table still yields a
    // drawable path.
    return StudioStyle::symbols().contains(name) ? name : u"undefined"_s;
}

QString FA::resourcePath(const QString &name)
{
    return u":/icons/"_s + resolvedName(name) + u".svg"_s;
}

// The square box around an icon is 1.2 times its point size, rounded up and at least 1: size 12
// gives 14.4, so 15.
int FA::side(qreal size) { return std::max(1, int(std::ceil(size * 1.2))); }

QImage FA::render(const QString &name, qreal size, const QColor &color, qreal devicePixelRatio)
{
    const QString resolved = resolvedName(name);
    // Size 12 at a ratio of 1.5 has side 15, then 22.5, so 23 pixels.
    const int px = std::max(1, int(std::ceil(side(size) * devicePixelRatio)));
    // The key holds the pixel size and not the ratio, so requests that reach the same pixel count
    // share an entry; the ratio must therefore be set again on every image returned.
    const QString key = u"fa:%1:%2:%3"_s.arg(resolved).arg(px).arg(color.rgba(), 0, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) {
        QImage image = cached.toImage();
        image.setDevicePixelRatio(devicePixelRatio);
        return image;
    }
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into the cache.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        rendererFor(resolved)->render(&p, QRectF(0, 0, px, px));
        // The drawing gives the shape; the colour is the caller's.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmapCache::insert(key, QPixmap::fromImage(image));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

// QIcon takes ownership of the engine.
QIcon FA::icon(const QString &name) { return QIcon(new FAIconEngine(name)); }

QColor FA::drawnColor() const
{
    // A colour set explicitly wins even when the widget is disabled; the palette decides only
    // without one.
    return m_color.value_or(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
}

void FA::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor color = drawnColor();
    const QImage image = render(m_name, m_size, color, devicePixelRatioF());
    // Back to logical units for centring: 23 pixels at 1.5 are about 15.3, slightly more than a
    // widget of side 15, so the offset may be a little negative.
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    p.drawImage(QRectF(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
                       logical),
                image);
}

} // namespace lumetra
