/*
 * Builds the small display pieces that panels share: plain labels, an empty state, a padded card,
 * a legend dot and two charts painted by hand. Each chart keeps its own list of slices, and
 * setSlices() replaces that list and schedules a repaint. Geometry is not cached: it is worked out
 * from the slices and the current size when needed, so a resize calls for no extra bookkeeping. In
 * the bar, painting and hit testing walk the same widths in the same way, which keeps the help
 * text aligned with the segment drawn under the pointer.
 */
#include "panels/views/PanelWidgets.h"

#include "panels/PanelFigures.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace lumetra {

QLabel *styledLabel(const QString &text, int style, QWidget *parent, bool secondary)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a text holding tags such as <b> would be rendered
    // as markup. Here the tags show as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(StudioStyle::font(TextStyle(style)));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QWidget *emptyContent(const QString &title, const QString &icon, const QString &description,
                      QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"emptyContent"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->setSpacing(8);
    auto *symbol = new FA(icon, 34, box);
    symbol->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel *heading = styledLabel(title, int(TextStyle::Title2), box);
    // Replaces the font styledLabel() has just set with the bold weight of the same style.
    heading->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    QLabel *text = styledLabel(description, int(TextStyle::Callout), box, true);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    return box;
}

PanelCard::PanelCard(int spacing, bool shadow, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(16, 16, 16, 16);
    m_stack->setSpacing(spacing);
    m_stack->setAlignment(Qt::AlignTop);
    studioCard(this, 16, shadow);
}

DonutChart::DonutChart(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DonutChart::setSlices(const QList<LearningSlice> &slices)
{
    m_slices = slices;
    update();
}

namespace {

// An annular sector in degrees clockwise from twelve o'clock.
QPainterPath annularSector(QPointF centre, double inner, double outer, double start, double span)
{
    // Qt counts angles counterclockwise from three o'clock. A start of 0 becomes 90 (twelve
    // o'clock) and a start of 90 becomes 0 (three o'clock), and the negative sweep below makes the
    // arc clockwise.
    const double qtStart = 90 - start;
    QPainterPath path;
    const QRectF outerRect(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    path.arcMoveTo(outerRect, qtStart);
    path.arcTo(outerRect, qtStart, -span);
    path.arcTo(innerRect, qtStart - span, span);
    path.closeSubpath();
    return path;
}

} // namespace

void DonutChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the shorter side, so the ring fits: a 300 by 160 widget gives an outer radius of 80 and
    // an inner one of 49.6.
    const double outer = std::min(width(), height()) / 2.0;
    const double inner = outer * innerRatio;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QList<AnalysisFigures::Sector> sectors = AnalysisFigures::sectors(m_slices, outer);
    for (qsizetype i = 0; i < sectors.size(); ++i) {
        const AnalysisFigures::Sector &sector = sectors[i];
        const QColor color = m_slices[i].color;
        // A lone slice covers the whole ring, where the inset below would leave a gap. Under the
        // path's default odd-even fill, the second ellipse cuts the hole.
        if (sector.span >= 360) {
            QPainterPath ring;
            ring.addEllipse(centre, outer, outer);
            ring.addEllipse(centre, inner, inner);
            painter.fillPath(ring, color);
            continue;
        }
        // Rounded corners: the sector shrunk by the radius, then stroked with a round pen.
        const double r = cornerRadius;
        const double mid = (inner + outer) / 2;
        // The corner radius as an angle at mid-ring. With radii 80 and 49.6, mid is 64.8 and the
        // inset about 3.5 degrees, so a sector must span more than about 7.1 degrees to be
        // rounded.
        const double inset = r / mid * 180 / std::numbers::pi;
        // Below these limits the shrunken core would have no span or thickness left, so the slice
        // is filled with square corners instead.
        if (sector.span > 2 * inset && outer - inner > 2 * r) {
            const QPainterPath core = annularSector(centre, inner + r, outer - r,
                                                    sector.start + inset, sector.span - 2 * inset);
            // The pen is centred on the core's outline, so a width of 2 * r adds back the r
            // removed on each side.
            painter.setPen(QPen(color, 2 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(color);
            painter.drawPath(core);
        } else {
            painter.fillPath(annularSector(centre, inner, outer, sector.start, sector.span), color);
        }
    }
}

SegmentBar::SegmentBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void SegmentBar::setSlices(const QList<LearningSlice> &slices)
{
    m_slices = slices;
    update();
}

int SegmentBar::segmentAt(double x) const
{
    const QList<double> widths = AnalysisFigures::barSegments(m_slices, width());
    double left = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // The left edge belongs to the segment and the right edge does not: with a first width of
        // 60, x = 59.9 gives 0 and x = 60 does not. A position in a gap or past the last segment
        // falls through to -1.
        if (x >= left && x < left + widths[i])
            return int(i);
        left += widths[i] + AnalysisFigures::barSpacing;
    }
    return -1;
}

void SegmentBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<double> widths = AnalysisFigures::barSegments(m_slices, width());
    double left = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        painter.setBrush(m_slices[i].color);
        painter.drawRoundedRect(QRectF(left, 0, widths[i], barHeight), cornerRadius, cornerRadius);
        left += widths[i] + AnalysisFigures::barSpacing;
    }
}

bool SegmentBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = segmentAt(help->pos().x());
        // Over a gap the tip is hidden, so the text of the segment just left does not linger.
        if (index >= 0)
            QToolTip::showText(help->globalPos(), AnalysisFigures::barHelp(m_slices[index]), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

LegendDot::LegendDot(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(8, 8);
}

void LegendDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}

} // namespace lumetra
