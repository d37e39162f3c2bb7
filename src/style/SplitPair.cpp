/*
 * Fills a horizontal splitter with two widgets that share extra width equally and cannot be
 * dragged down to nothing.
 */
#include "style/SplitPair.h"

namespace lumetra {

SplitPair::SplitPair(QWidget *leading, QWidget *trailing, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    addWidget(leading);
    addWidget(trailing);
    setChildrenCollapsible(false);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
}

} // namespace lumetra
