#pragma once

#include <QRegularExpression>

namespace lumetra::RichText {

// Compiled once on first use and shared read-only. "(*ANY)" makes "." and "$" treat every line
// terminator as ICU does; Unicode properties make \s and \d match beyond ASCII.
struct Patterns
{
    QRegularExpression inlineMath;
    QRegularExpression mathSpan;
    QRegularExpression code;
    QRegularExpression link;
    QRegularExpression bold;
    QRegularExpression italic;
    QRegularExpression italicSpan;
    QRegularExpression heading;
    QRegularExpression bullet;
    QRegularExpression number;
    QRegularExpression quote;

    static const Patterns &shared();
};

} // namespace lumetra::RichText
