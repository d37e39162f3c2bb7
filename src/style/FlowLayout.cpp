/*
 * Lays child items out in left-aligned rows and starts a new row when the next item no longer
 * fits. The static compute does the arithmetic without touching any widget and asks a callback for
 * sizes. heightForWidth and setGeometry both reach it through run, which keeps the last result in
 * m_cache, so asking for the height and then placing at the same inner width costs one pass. The
 * cache is matched on width and item count alone, so a change of spacing, items or item sizes has
 * to go through invalidate.
 */
#include "style/FlowLayout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace lumetra {

FlowLayout::FlowLayout(qreal spacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items. takeAt hands them out from the front and returns null once the list
// is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

FlowLayout::Cache FlowLayout::compute(std::optional<qreal> width, qsizetype count,
                                      const Measure &measure, qreal spacing, const Cache &cache)
{
    // Neither the spacing nor the item sizes are compared here; a caller that changes them must
    // clear `valid` first.
    if (cache.valid && cache.width == width && cache.positions.size() == count)
        return cache;

    // No width, or an infinite one, means a single endless row; a negative width counts as 0.
    qreal maxWidth = std::numeric_limits<qreal>::max();
    if (width && std::isfinite(*width))
        maxWidth = std::max<qreal>(*width, 0);

    Cache result;
    result.width = width;
    result.positions.reserve(count);
    result.sizes.reserve(count);
    qreal x = 0, y = 0, rowHeight = 0, widest = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // The ideal size is asked for first; only an item wider than a whole row is measured again
        // with the row width as its limit.
        QSizeF size = measure(i, std::nullopt);
        if (size.width() > maxWidth)
            size = measure(i, maxWidth);
        // With width 100, spacing 8 and items 40, 40 and 30 wide, the second starts at 48 and ends
        // at 88; the third would start at 96 and end at 126, so it opens a new row. The test x > 0
        // keeps an item that is too wide from leaving an empty row above it.
        if (x > 0 && x + size.width() > maxWidth) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.append(QPointF(x, y));
        result.sizes.append(size);
        widest = std::max(widest, x + size.width());
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    // y is the top of the last row, so that row's height is still to be added. With no items the
    // size is 0 x 0.
    result.size = QSizeF(widest, y + rowHeight);
    result.valid = true;
    return result;
}

void FlowLayout::setFlowSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::invalidate()
{
    m_cache.valid = false;
    QLayout::invalidate();
}

QSizeF FlowLayout::measureItem(qsizetype index, std::optional<qreal> width) const
{
    QLayoutItem *item = m_items.at(index);
    if (item->isEmpty())
        return {0, 0};
    const QSize hint = item->sizeHint();
    if (!width)
        return QSizeF(hint);
    // A child offered less than its ideal width wraps (height for width) or is narrowed.
    const int w = int(std::floor(*width));
    const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : hint.height();
    return QSizeF(w, h);
}

const FlowLayout::Cache &FlowLayout::run(std::optional<qreal> width) const
{
    // The old cache goes in and comes back unchanged on a hit. The returned reference shows the
    // latest run only, so a later call with another width changes what it holds.
    m_cache = compute(
        width, m_items.size(),
        [this](qsizetype i, std::optional<qreal> w) { return measureItem(i, w); }, m_spacing,
        m_cache);
    return m_cache;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(std::ceil(run(qreal(width - m.left() - m.right())).size.height())) + m.top() +
           m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // The ideal size is one row; height for width gives the wrapped height.
    const QMargins m = contentsMargins();
    // Computed from an empty cache and not stored, so the wrapped result in m_cache survives a
    // size hint query.
    Cache oneRow = compute(
        std::nullopt, m_items.size(),
        [this](qsizetype i, std::optional<qreal> w) { return measureItem(i, w); }, m_spacing, {});
    return QSize(int(std::ceil(oneRow.size.width())) + m.left() + m.right(),
                 int(std::ceil(oneRow.size.height())) + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // The narrowest arrangement is one item per row, so the widest single minimum is enough; the
    // extra height of wrapping is reported by heightForWidth.
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const Cache &cache = run(qreal(inner.width()));
    for (qsizetype i = 0; i < cache.positions.size() && i < m_items.size(); ++i) {
        const QPointF p = cache.positions.at(i);
        const QSizeF s = cache.sizes.at(i);
        m_items.at(i)->setGeometry(QRect(inner.x() + int(std::round(p.x())),
                                         inner.y() + int(std::round(p.y())),
                                         int(std::round(s.width())), int(std::round(s.height()))));
    }
}

} // namespace lumetra
