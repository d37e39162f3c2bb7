/*
 * Sets up a heading label that shows markup literally, takes its text as accessible name and keeps
 * its height fixed.
 */
#include "style/SectionTitle.h"

#include "style/StudioStyle.h"

namespace lumetra {

SectionTitle::SectionTitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFont(StudioStyle::font(TextStyle::Title2, QFont::DemiBold));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace lumetra
