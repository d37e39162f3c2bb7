/*
 * Turns a list of typed durations into coloured pills laid side by side, and into a sentence for
 * assistive use. The geometry and the text come from static functions that depend on their
 * arguments and not on a widget; paintEvent asks for the pieces again at each paint, so a resize
 * needs no stored layout.
 */
#include "style/TypeStrip.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

TypeStrip::TypeStrip(const QList<TypeSegment> &segments, qreal height, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
    , m_height(height)
{
    StudioAccessibility::ensureInstalled();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    // Clicks and hovering go to the widget beneath, as the strip only shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TypeStrip::setSegments(const QList<TypeSegment> &segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    update();
}

QSize TypeStrip::sizeHint() const { return {120, int(std::ceil(m_height))}; }

QList<TypeStrip::Piece> TypeStrip::pieces(const QList<TypeSegment> &segments, qreal width,
                                          qreal height)
{
    QList<Piece> result;
    if (width <= 0 || height <= 0)
        return result;
    if (segments.isEmpty()) {
        QColor grey = StudioStyle::color(u"undefined"_s);
        grey.setAlphaF(0.5f);
        result.append({QRectF(0, 0, width, height), height / 2, grey});
        return result;
    }
    const qsizetype n = segments.size();
    double total = 0;
    for (const TypeSegment &s : segments)
        total += s.duration;
    // The gaps are taken off before the width is shared: durations 10 and 30 in a width of 100
    // share 98, giving 24.5 and 73.5, and the second starts at 26.5 to end at 100. With more gaps
    // than width, nothing is left to share.
    const qreal available = std::max<qreal>(width - qreal(n - 1) * gap, 0);
    // At least 1, so that durations of 0 do not divide by zero; a lone duration of 0.5 therefore
    // fills half the strip.
    const qreal divisor = std::max<qreal>(total, 1);
    qreal x = 0;
    for (const TypeSegment &s : segments) {
        // A short or zero duration stays visible at the minimum width. These minimums can push the
        // total past the strip's width, so the next line cuts a piece at the right edge and one
        // starting beyond it is dropped.
        const qreal w = std::max<qreal>(available * s.duration / divisor, minimumSegment);
        const qreal drawn = std::min(std::max<qreal>(width - x, 0), w);
        if (drawn > 0)
            result.append({QRectF(x, 0, drawn, height), std::min(drawn / 2, height / 2),
                           StudioStyle::color(s.type)});
        x += w + gap;
    }
    return result;
}

QString TypeStrip::accessibleSummary(const QList<TypeSegment> &segments)
{
    if (segments.isEmpty())
        return L10n::tr(u"Aucune activité"_s);
    QStringList order;
    QHash<QString, double> minutes;
    for (const TypeSegment &segment : segments) {
        // Tested before the sum below, whose operator[] inserts the type and would hide its first
        // appearance.
        if (!minutes.contains(segment.type))
            order.append(segment.type);
        minutes[segment.type] += segment.duration;
    }
    QStringList parts;
    for (const QString &type : order) {
        const QString label =
            Pedagogy::label(type.isEmpty() ? u"undefined"_s : type, Pedagogy::current().type);
        parts.append(L10n::fmt(u"%@ : %@ min"_s, label,
                               L10n::locale().toString(minutes.value(type), 'g', 6)));
    }
    return parts.join(L10n::tr(u", "_s));
}

void TypeStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The widget's height was rounded up, so a strip of 5.5 is drawn 5.5 high in 6 pixels.
    const qreal h = std::min<qreal>(m_height, height());
    for (const Piece &piece : pieces(m_segments, width(), h)) {
        QPainterPath path;
        path.addRoundedRect(piece.rect, piece.radius, piece.radius);
        p.fillPath(path, piece.color);
    }
}

} // namespace lumetra
