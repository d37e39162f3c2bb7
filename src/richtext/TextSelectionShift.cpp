/*
 * Finds the common beginning and end of an old and a new text and carries positions or ranges
 * across the replaced middle. changed() measures the two kept parts, and shifted() applies them to
 * each position.
 */
#include "richtext/TextSelectionShift.h"

#include <algorithm>

namespace lumetra::TextSelectionShift {

namespace {

struct Stretch
{
    qsizetype prefix = 0;
    qsizetype suffix = 0;
};

Stretch changed(QStringView from, QStringView to)
{
    const qsizetype shorter = std::min(from.size(), to.size());
    Stretch s;
    while (s.prefix < shorter && from[s.prefix] == to[s.prefix])
        ++s.prefix;
    // A surrogate pair is never split between the kept and the replaced parts.
    if (s.prefix > 0 && s.prefix < from.size() && from[s.prefix].isLowSurrogate())
        --s.prefix;
    // The prefix is taken off the limit so that the two kept parts cannot overlap.
    while (s.suffix < shorter - s.prefix &&
           from[from.size() - 1 - s.suffix] == to[to.size() - 1 - s.suffix])
        ++s.suffix;
    if (s.suffix > 0 && s.suffix < from.size() && from[from.size() - s.suffix].isLowSurrogate() &&
        from[from.size() - s.suffix - 1].isHighSurrogate())
        --s.suffix;
    return s;
}

qsizetype shifted(qsizetype position, QStringView from, QStringView to, const Stretch &s)
{
    position = std::clamp<qsizetype>(position, 0, from.size());
    // From "ab" to "abc", position 2 stays 2, before the new text.
    if (position <= s.prefix)
        return position;
    if (position >= from.size() - s.suffix)
        return position + (to.size() - from.size());
    // From "abXXde" to "abYde", position 3 becomes 5 - 2 = 3, right after the Y.
    return to.size() - s.suffix;
}

} // namespace

qsizetype adjusted(qsizetype position, QStringView from, QStringView to)
{
    return shifted(position, from, to, changed(from, to));
}

TextRange adjusted(TextRange range, QStringView from, QStringView to)
{
    const Stretch s = changed(from, to);
    const qsizetype start = shifted(range.location, from, to, s);
    const qsizetype end = std::max(start, shifted(range.end(), from, to, s));
    return {start, end - start};
}

} // namespace lumetra::TextSelectionShift
