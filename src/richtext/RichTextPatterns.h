#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

namespace lumetra::RichText {

// Compiled once on first use and shared read-only. "(*ANY)" makes "." and "$" treat every line
// terminator as ICU does; Unicode properties make \d match beyond ASCII. White space is ICU's
// ([\t\n\f\r\p{Z}]): U+000B and U+0085 are not.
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

// The pattern engine refuses text holding a lone surrogate: matching runs on a copy where each
// one is U+FFFD, which keeps every position, and the output is cut from the original.
QString matchable(QStringView text);
bool hasLoneSurrogate(QStringView text);

// One inline construct: its kind, its extent and the parts the renderers use.
struct InlineConstruct
{
    enum class Kind { Code, Link, Bold, Italic };
    Kind kind = Kind::Code;
    qsizetype start = 0;
    qsizetype end = 0;
    QStringView inner;  // code text, link text, bold or italic text
    QStringView target; // link target
};

// The constructs of one line in order, in one pass: at each place the earliest construct wins
// (ties go to code, link, bold, italic) and the search goes on after it, as if the rest of the
// line were a text of its own. Each kind's next construct is kept until it is passed, so a line
// is not searched again per construct.
class InlineScanner
{
public:
    explicit InlineScanner(QStringView line);
    std::optional<InlineConstruct> next();

private:
    struct Found
    {
        bool searched = false;
        qsizetype base = 0;
        std::optional<InlineConstruct> construct;
    };
    // The leftmost construct of the kind starting at or after `from` (exactly there when
    // anchored), the line's rest from m_position on seen as a text of its own.
    std::optional<InlineConstruct> find(int which, qsizetype from, bool anchored) const;

    QStringView m_line;
    qsizetype m_position = 0;
    Found m_found[4];
    bool m_present[4] = {};
};

} // namespace lumetra::RichText
