#pragma once

#include <QHash>
#include <QString>

// The learning-type colours are shared by the drawing code and the headless statistics,
// so they live at the bottom of the stack.
namespace lumetra::LearningTypeColors {

// Learning-type code -> 0xRRGGBB, exactly the seven codes.
const QHash<QString, quint32> &typeHex();
// Unknown, empty or differently cased codes give the colour of "undefined".
quint32 hex(const QString &type);

} // namespace lumetra::LearningTypeColors
