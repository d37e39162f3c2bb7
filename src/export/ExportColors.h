#pragma once

#include <QString>

namespace lumetra::ExportColors {

// The learning type's colour; an empty or unknown type has the colour of "undefined".
quint32 type(const QString &type);
// Each channel moved toward the target channel by the amount, halves rounded away from zero.
quint32 mix(quint32 rgb, int target, double amount);
// Both writers derive their shades through these, so the page and the document match.
inline quint32 lightTint(quint32 rgb) { return mix(rgb, 255, 0.84); }
inline quint32 paleTint(quint32 rgb) { return mix(rgb, 255, 0.93); }
inline quint32 darkShade(quint32 rgb) { return mix(rgb, 0, 0.55); }
// Six upper-case hexadecimal digits, no "#".
QString hex(quint32 rgb);

} // namespace lumetra::ExportColors
