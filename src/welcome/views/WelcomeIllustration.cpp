/*
 * Paints a decorative board of cards above a timeline, entirely from the widget's current size and
 * palette. kColumns holds the card types and their relative heights; paintEvent turns them into
 * rectangles, looks up colours by the same type names for cards and timeline, and draws from back
 * to front: board, cards, timeline, star. Nothing is kept between paints, so a resize or a palette
 * change needs no bookkeeping here.
 */
#include "welcome/views/WelcomeIllustration.h"

#include "style/StudioStyle.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The heights in a column need not add up to 1, since paintEvent divides by the largest column
// sum. Here the sums are 0.66, 0.66 and 0.52.
struct Card
{
    const char16_t *type;
    qreal height; // share of a column's height
};

// Three moments whose cards alternate ways of learning, as a good sequence does.
const std::initializer_list<Card> kColumns[] = {
    {{u"read", 0.16}, {u"discuss", 0.22}, {u"investigate", 0.28}},
    {{u"investigate", 0.3}, {u"collaborate", 0.2}, {u"practice", 0.16}},
    {{u"practice", 0.18}, {u"produce", 0.34}},
};

// Replaces the colour's alpha instead of scaling it; the argument is a copy, so the caller's
// colour stays as it was.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

WelcomeIllustration::WelcomeIllustration(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"welcomeIllustration"_s);
    // The painting leaves the margins and rounded corners bare, so Qt must go on filling the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A drawing only; it says nothing a screen reader needs.
    setAccessibleName(QString());
}

void WelcomeIllustration::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window's own palette: the start window may be forced dark over a light desktop.
    const Appearance look = StudioStyle::appearanceOf(palette());
    const bool dark = look == Appearance::Dark;
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);

    // The board.
    const QRectF board(area.left(), area.top(), area.width(), area.height() * 0.78);
    QPainterPath boardPath;
    boardPath.addRoundedRect(board, 22, 22);
    QLinearGradient wash(board.topLeft(), board.bottomRight());
    const QColor accent = StudioStyle::accent(look);
    wash.setColorAt(0, withAlpha(accent, dark ? 0.22 : 0.12));
    wash.setColorAt(1, withAlpha(StudioStyle::color(u"collaborate"_s), dark ? 0.16 : 0.1));
    painter.fillPath(boardPath, StudioStyle::surface(look));
    painter.fillPath(boardPath, wash);
    painter.setPen(QPen(StudioStyle::line(look), 1));
    painter.drawPath(boardPath);

    const qreal padding = board.width() * 0.06;
    const qreal gap = board.width() * 0.04;
    const int columns = int(std::size(kColumns));
    const qreal columnWidth = (board.width() - 2 * padding - (columns - 1) * gap) / columns;
    // The title bar is 8 high, so 18 leaves 10 below it before the first card.
    const qreal top = board.top() + padding + 18;
    // The longest moment fills its column; the others keep their proportions.
    qreal longest = 0;
    for (const auto &column : kColumns) {
        qreal sum = 0;
        for (const Card &card : column)
            sum += card.height;
        longest = std::max(longest, sum);
    }
    // With a sum of 0.66 the first two columns use the whole height down to the padding, while the
    // third stops at 0.52 / 0.66, about 79 % of it.
    const qreal columnHeight = (board.bottom() - padding - top) / longest;
    for (int c = 0; c < columns; ++c) {
        const qreal x = board.left() + padding + c * (columnWidth + gap);
        // The moment's title bar.
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(StudioStyle::primary(look), dark ? 0.5 : 0.28));
        painter.drawRoundedRect(QRectF(x, board.top() + padding, columnWidth * 0.62, 8), 4, 4);
        qreal y = top;
        for (const Card &card : kColumns[c]) {
            const qreal h = columnHeight * card.height;
            // The 10 taken off the height is the gap to the next card; y still advances by the
            // full h.
            const QRectF cardRect(x, y, columnWidth, h - 10);
            const QColor color = StudioStyle::color(QString::fromUtf16(card.type));
            painter.setBrush(StudioStyle::canvas(look));
            painter.setPen(QPen(withAlpha(color, 0.55), 1));
            painter.drawRoundedRect(cardRect, 12, 12);
            // The type strip and two lines of text.
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(cardRect.left() + 8, cardRect.top() + 10, 6,
                                           std::max<qreal>(10, cardRect.height() - 20)),
                                    3, 3);
            painter.setBrush(withAlpha(StudioStyle::secondary(look), 0.45));
            const qreal textX = cardRect.left() + 22;
            const qreal textWidth = cardRect.width() - 32;
            painter.drawRoundedRect(QRectF(textX, cardRect.top() + 12, textWidth * 0.8, 6), 3, 3);
            // The second line ends 30 below the card's top, so a low card goes without it.
            if (cardRect.height() > 40)
                painter.drawRoundedRect(QRectF(textX, cardRect.top() + 24, textWidth * 0.55, 6), 3,
                                        3);
            y += h;
        }
    }

    // The timeline: the minutes of each learning type in sequence.
    const QRectF timeline(area.left() + 12, board.bottom() + area.height() * 0.07,
                          area.width() - 24, 16);
    const std::pair<const char16_t *, qreal> segments[] = {
        {u"read", 0.12},        {u"discuss", 0.14},  {u"investigate", 0.24},
        {u"collaborate", 0.14}, {u"practice", 0.14}, {u"produce", 0.22},
    };
    QPainterPath clip;
    clip.addRoundedRect(timeline, 8, 8);
    // The clip rounds the ends of the bar. It has to be lifted again by restore, or the star
    // further up would be cut away.
    painter.save();
    painter.setClipPath(clip);
    qreal x = timeline.left();
    for (const auto &[type, share] : segments) {
        const qreal w = timeline.width() * share;
        // The extra 0.5 overlaps the next segment so that no seam shows between them; the next
        // fill covers it, and the clip cuts off the last one. The shares add up to 1, so the bar
        // is filled.
        painter.fillRect(QRectF(x, timeline.top(), w + 0.5, timeline.height()),
                         StudioStyle::color(QString::fromUtf16(type)));
        x += w;
    }
    painter.restore();

    // A spark of the assistant near the board's corner.
    const QPointF centre(board.right() - 20, board.top() - 2 + 20);
    QPainterPath star;
    const qreal r = 9;
    // Each curve has the centre as its control point, which gives four points with hollow sides.
    star.moveTo(centre + QPointF(0, -r));
    star.quadTo(centre, centre + QPointF(r, 0));
    star.quadTo(centre, centre + QPointF(0, r));
    star.quadTo(centre, centre + QPointF(-r, 0));
    star.quadTo(centre, centre + QPointF(0, -r));
    painter.fillPath(star, accent);
}

} // namespace lumetra
