/*
 * Holds the regular expressions of the grammar and the hand-written scanner for inline markup.
 * Users of the patterns first check hasLoneSurrogate() and, if needed, match on the copy from
 * matchable(); the scanner compares code units directly and needs no such copy.
 * InlineScanner::next() keeps one candidate per kind, lets find() refresh those already passed,
 * returns the leftmost and moves behind it. Scanner and constructs hold views only, so the line's
 * text must outlive both.
 */
#include "richtext/RichTextPatterns.h"

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

namespace {

QRegularExpression compiled(const QString &pattern, bool caseInsensitive = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    // PCRE accepts a newline setting such as "(*ANY)" only at the very start of a pattern, hence
    // the prefix here.
    QRegularExpression re(u"(*ANY)"_s + pattern, options);
    re.optimize();
    return re;
}

} // namespace

const Patterns &Patterns::shared()
{
    // The initialisers fill the fields of Patterns by position. All have the same type, so an
    // entry out of order would still compile and silently swap two patterns; keep this list and
    // the declaration in step.
    static const Patterns patterns{
        compiled(uR"(\$[^$\n]+\$)"_s),
        compiled(uR"(\$\$[^$]+?\$\$|\$[^$\n]+?\$)"_s),
        compiled(uR"(`([^`\n]+)`)"_s),
        compiled(uR"(\[([^\]\n]+)\]\(((?:https?://|mailto:)[^\t\n\f\r\p{Z})<]+)\))"_s, true),
        compiled(uR"(\*\*([^*\n]+)\*\*)"_s),
        compiled(uR"((^|[^*])\*([^*\n]+)\*)"_s),
        compiled(uR"((?<!\*)\*([^*\n]+)\*)"_s),
        compiled(uR"(^(#{1,6})[\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^[-*+][\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^\d+[.)][\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^>[\t\n\f\r\p{Z}]?(.*)$)"_s),
    };
    return patterns;
}

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        // Steps over the second half of a valid pair, so a low surrogate met at the top of the
        // loop has no partner.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

QString matchable(QStringView text)
{
    QString out = text.toString();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate())
            ++i;
        else
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

namespace {

using Kind = InlineConstruct::Kind;

// Mirrors the character class excluded from the target in the link pattern; the three separator
// categories together are \p{Z}. A change to one needs the same change in the other.
bool isUrlStop(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
    case u')':
    case u'<':
        return true;
    default:
        break;
    }
    const auto category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// The scheme at the start of the text, compared as the case-insensitive pattern does (which
// also takes U+017F for "s"); its length, or 0.
qsizetype schemeLength(QStringView text)
{
    for (QStringView scheme : {u"https://", u"http://", u"mailto:"}) {
        if (text.size() < scheme.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < scheme.size() && same; ++i) {
            const char16_t c = text[i].unicode();
            const char16_t want = scheme[i].unicode();
            same = c == want || (want >= u'a' && want <= u'z' && c == want - 32) ||
                   (want == u's' && c == 0x017F);
        }
        if (same)
            return scheme.size();
    }
    return 0;
}

// The first index at or after `from` holding one of the two characters, or the size.
qsizetype scanTo(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    // A result equal to the size means neither character was found, so callers must compare with
    // it before reading at the returned index.
    const qsizetype n = text.size();
    while (from < n && text[from] != a && text[from] != b)
        ++from;
    return from;
}

} // namespace

// Hand-written forms of the code, link, bold and italic patterns (the reference definitions in
// Patterns): the same leftmost matches, with each stretch of the line scanned a bounded number
// of times.
std::optional<InlineConstruct> InlineScanner::find(int which, qsizetype from, bool anchored) const
{
    const QStringView t = m_line;
    const qsizetype n = t.size();
    InlineConstruct c;
    c.kind = Kind(which);
    switch (Kind(which)) {
    case Kind::Code:
        // When anchored, the loop condition allows a single try at `from` and stops once `at`
        // moves on.
        for (qsizetype at = t.indexOf(u'`', from); at >= 0 && (!anchored || at == from);) {
            const qsizetype close = scanTo(t, at + 1, u'`', u'\n');
            if (close < n && t[close] == u'`' && close > at + 1) {
                c.start = at;
                c.end = close + 1;
                c.inner = t.sliced(at + 1, close - at - 1);
                return c;
            }
            // Neither a backtick nor a line break is left, so no later opener can exist.
            if (close >= n)
                break;
            // A backtick that closed nothing is tried as an opener: in "``a`" the pair at 0 and 1
            // is empty, and the match starts at 1 with "a" inside. After a line break the search
            // resumes beyond it.
            at = t[close] == u'`' ? close : t.indexOf(u'`', close + 1);
        }
        return std::nullopt;
    case Kind::Link:
        for (qsizetype at = t.indexOf(u'[', from); at >= 0 && (!anchored || at == from);) {
            const qsizetype close = scanTo(t, at + 1, u']', u'\n');
            if (close >= n)
                break;
            // Requiring close + 1 < n also keeps the slice at close + 2 within the line, where it
            // may be empty.
            if (t[close] == u']' && close > at + 1 && close + 1 < n && t[close + 1] == u'(') {
                const qsizetype scheme = schemeLength(t.sliced(close + 2));
                if (scheme > 0) {
                    qsizetype end = close + 2 + scheme;
                    while (end < n && !isUrlStop(t[end]))
                        ++end;
                    // At least one character must follow the scheme, and the target must stop at
                    // ")"; stopping at a space, "<" or the line's end rejects the link.
                    if (end > close + 2 + scheme && end < n && t[end] == u')') {
                        c.start = at;
                        c.end = end + 1;
                        c.inner = t.sliced(at + 1, close - at - 1);
                        c.target = t.sliced(close + 2, end - close - 2);
                        return c;
                    }
                }
            }
            // Every "[" before `close` would end at the same place and fail the same way.
            at = t.indexOf(u'[', close + 1);
        }
        return std::nullopt;
    case Kind::Bold:
        // Advancing by one character lets overlapping pairs be tried: in "***a**" the pair at 0
        // has an empty inside, while the one at 1 matches and leaves the first star as text.
        for (qsizetype at = t.indexOf(u"**", from); at >= 0 && (!anchored || at == from);
             at = t.indexOf(u"**", at + 1)) {
            const qsizetype close = scanTo(t, at + 2, u'*', u'\n');
            if (close > at + 2 && close + 1 < n && t[close] == u'*' && t[close + 1] == u'*') {
                c.start = at;
                c.end = close + 2;
                c.inner = t.sliced(at + 2, close - at - 2);
                return c;
            }
        }
        return std::nullopt;
    case Kind::Italic:
        // The star must not follow another, the line's rest counting as a text of its own.
        for (qsizetype at = t.indexOf(u'*', from); at >= 0 && (!anchored || at == from);
             at = t.indexOf(u'*', at + 1)) {
            // At m_position itself the preceding star is ignored, as it belongs to a construct
            // already returned. The comparison also keeps at - 1 from going below zero.
            if (at > m_position && t[at - 1] == u'*')
                continue;
            const qsizetype close = scanTo(t, at + 1, u'*', u'\n');
            if (close > at + 1 && close < n && t[close] == u'*') {
                c.start = at;
                c.end = close + 1;
                c.inner = t.sliced(at + 1, close - at - 1);
                return c;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The flags are indexed in the order of InlineConstruct::Kind, the same numbering find() casts
// back. A kind whose opening character is absent is never searched.
InlineScanner::InlineScanner(QStringView line)
    : m_line(line)
{
    const bool star = line.contains(u'*');
    m_present[0] = line.contains(u'`');
    m_present[1] = line.contains(u'[');
    m_present[2] = star;
    m_present[3] = star;
}

std::optional<InlineConstruct> InlineScanner::next()
{
    if (m_position >= m_line.size())
        return std::nullopt;
    int best = -1;
    for (int which = 0; which < 4; ++which) {
        if (!m_present[which])
            continue;
        Found &f = m_found[which];
        // A candidate that starts before the current position lies inside the construct last
        // returned and must be replaced. A kind searched without success is not searched again,
        // apart from the italic case below.
        if (!f.searched || (f.construct && f.construct->start < m_position)) {
            f.construct = find(which, m_position, false);
            f.searched = true;
            // For "**a***b*" the first italic search finds nothing, as the star at 5 follows
            // another. Once the bold ending at 5 is returned, the anchored search from there finds
            // "*b*". Since base is below m_position, reading the character before it is in range.
            f.base = m_position;
        } else if (which == 3 && f.base < m_position && m_line[m_position - 1] == u'*' &&
                   m_line[m_position] == u'*') {
            // Seen from here, the star before no longer counts against an italic at this place.
            if (auto here = find(which, m_position, true)) {
                f.construct = here;
                f.base = m_position;
            }
        }
        // The strict comparison leaves ties with the lower index, which gives the kinds their
        // precedence.
        if (f.construct && (best < 0 || f.construct->start < m_found[best].construct->start))
            best = which;
    }
    if (best < 0) {
        // Moving to the end makes further calls return at once without searching.
        m_position = m_line.size();
        return std::nullopt;
    }
    // The cached candidate stays in place; its start is now behind m_position, so the next call
    // searches that kind afresh.
    const InlineConstruct found = *m_found[best].construct;
    m_position = found.end;
    return found;
}

} // namespace lumetra::RichText
