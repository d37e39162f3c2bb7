/*
 * Builds a word-wrapping label whose text is never read as markup, and hands its text colour to
 * WindowAppearance rather than setting it once here.
 */
#include "style/SecondaryLabel.h"

#include "style/WindowAppearance.h"

#include <QLabel>

namespace lumetra {

QLabel *secondaryLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(StudioStyle::font(style));
    WindowAppearance::tint(label, QPalette::WindowText, &StudioStyle::secondary);
    return label;
}

} // namespace lumetra
