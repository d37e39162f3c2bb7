#pragma once

#include <QStyledItemDelegate>

namespace lumetra {

// Draws a sidebar moment row: the numbered badge in the colour of the moment's learning type,
// the title elided to the room left, and the minutes, which always show in full.
class SidebarMomentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    static constexpr int badgeSize = 22;
    static constexpr int padding = 6;
    static constexpr int spacing = 9;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the parts go in a row of that rectangle, and the title as drawn there.
    struct Layout
    {
        QRect badge;
        QRect title;
        QRect minutes;
        QString shownTitle;
    };
    static Layout layout(const QStyleOptionViewItem &option, const QModelIndex &index);
};

} // namespace lumetra
