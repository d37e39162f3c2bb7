#pragma once

#include <QColor>
#include <QString>

namespace lumetra {

// One share of a duration-weighted distribution, as the analysis charts draw
// it.
struct LearningSlice
{
    QString id;         // the choice's stored code
    QString label;      // the choice's label, already localised
    double minutes = 0; // always > 0 in a result
    QColor color;

    bool operator==(const LearningSlice &) const = default;
};

} // namespace lumetra
