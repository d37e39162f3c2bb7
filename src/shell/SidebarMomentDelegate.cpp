/*
 * Paints a moment row in two passes: the style draws the background and hover, then the badge,
 * title and minutes go on top. `layout` works out the rectangles and the elided title from the
 * option and the index alone, and `paint` draws exactly what it returns. The minutes are measured
 * first and the title gets what is left.
 */
#include "shell/SidebarMomentDelegate.h"

#include "editor/SidebarMoments.h"
#include "style/StudioStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace lumetra {

namespace {

QFont minutesFont(const QFont &base)
{
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    return small;
}

} // namespace

SidebarMomentDelegate::Layout SidebarMomentDelegate::layout(const QStyleOptionViewItem &option,
                                                            const QModelIndex &index)
{
    Layout parts;
    const QRect inner = option.rect.adjusted(padding, 0, -padding, 0);
    // In a row 240 wide and 28 high at the origin, the inner part runs from x 6 to 233. The centre
    // is at y 13, so the badge starts at 13 - 11 + 1 = 3 and covers 3 to 24.
    parts.badge = QRect(inner.left(), inner.center().y() - badgeSize / 2 + 1, badgeSize, badgeSize);
    const QString minutes = index.data(SidebarMoments::MinutesRole).toString();
    const int minutesWidth = QFontMetrics(minutesFont(option.font)).horizontalAdvance(minutes);
    parts.minutes =
        QRect(inner.right() - minutesWidth + 1, inner.top(), minutesWidth, inner.height());
    // `QRect::right()` is the last pixel inside, hence the added ones. With the badge ending at 27
    // the title starts at 37; minutes 40 wide start at 194, the title ends at 185 and is 149 wide.
    const int titleLeft = parts.badge.right() + 1 + spacing;
    const int titleRight = parts.minutes.left() - spacing;
    // In a very narrow row the minutes can use up all the room; the width then stops at 0 instead
    // of going negative.
    parts.title =
        QRect(titleLeft, inner.top(), std::max(0, titleRight - titleLeft + 1), inner.height());
    parts.shownTitle = QFontMetrics(option.font)
                           .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                       parts.title.width());
    return parts;
}

void SidebarMomentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // A copy, because the option is const and its text has to be emptied before the style draws.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The background and hover of the style, without its text.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const Layout parts = layout(option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath badge;
    badge.addRoundedRect(parts.badge, 6, 6);
    const QColor badgeColor = StudioStyle::color(index.data(SidebarMoments::TypeRole).toString());
    painter->fillPath(badge, badgeColor);
    QFont bold = option.font;
    bold.setBold(true);
    // Sized in pixels so the number keeps its size in the fixed badge whatever the list's font.
    bold.setPixelSize(11);
    painter->setFont(bold);
    painter->setPen(StudioStyle::textOn(badgeColor));
    painter->drawText(parts.badge, Qt::AlignCenter,
                      QString::number(index.data(SidebarMoments::NumberRole).toLongLong()));

    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter, parts.shownTitle);
    // Must be the font `layout` measured with, or the text would not match its rectangle.
    painter->setFont(minutesFont(option.font));
    painter->setPen(StudioStyle::secondary(option.widget));
    painter->drawText(parts.minutes, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(SidebarMoments::MinutesRole).toString());
    painter->restore();
}

QSize SidebarMomentDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    (void)index;
    return QSize(option.rect.width(), rowHeight);
}

} // namespace lumetra
