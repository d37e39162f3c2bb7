/*
 * Derives the export shades from a learning type's colour by blending its channels one at a time.
 */
#include "export/ExportColors.h"

#include "model/LearningTypeColors.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::ExportColors {

quint32 type(const QString &type)
{
    return LearningTypeColors::hex(type.isEmpty() ? u"undefined"_s : type);
}

quint32 mix(quint32 rgb, int target, double amount)
{
    quint32 result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double c = double((rgb >> shift) & 0xFF);
        // A channel of 100 moved toward 255 by 0.84 gives 100 + 130.2, rounded to 230.
        const double moved = std::round(c + (double(target) - c) * amount);
        result |= quint32(std::clamp(moved, 0.0, 255.0)) << shift;
    }
    return result;
}

// The mask drops bits above the colour, keeping six digits.
QString hex(quint32 rgb) { return QString::asprintf("%06X", rgb & 0xFFFFFF); }

} // namespace lumetra::ExportColors
