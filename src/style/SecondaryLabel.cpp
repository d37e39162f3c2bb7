#include "style/SecondaryLabel.h"

#include <QLabel>

namespace lumetra {

QLabel *secondaryLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(StudioStyle::font(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, StudioStyle::secondary());
    label->setPalette(palette);
    return label;
}

} // namespace lumetra
