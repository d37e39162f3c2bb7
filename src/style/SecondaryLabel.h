#pragma once

#include "style/StudioStyle.h"

#include <QString>

class QLabel;
class QWidget;

namespace lumetra {

// A wrapping plain-text label in the secondary colour.
QLabel *secondaryLabel(const QString &text, TextStyle style, QWidget *parent);
inline QLabel *secondaryLabel(TextStyle style, QWidget *parent)
{
    return secondaryLabel(QString(), style, parent);
}

} // namespace lumetra
