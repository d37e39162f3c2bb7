/*
 * Collects the root entries in which one scenario differs from another, writes them as JSON and
 * cuts the result to a size the view can show.
 */
#include "site/library/SiteConflictText.h"

#include "model/JSONValue.h"
#include "model/UserError.h"

using namespace Qt::StringLiterals;

namespace lumetra {

QString SiteConflictText::differing(const Scenario &side, const Scenario &other)
{
    JSONObject changed;
    for (const auto &[key, value] : side.fields) {
        // The comparison goes one way: a key held only by `other` does not appear, and needs a
        // call with the sides swapped.
        const JSONValue *theirs = other.fields.find(key);
        if (!theirs || *theirs != value)
            changed.insert(key, value);
    }
    if (changed.isEmpty())
        return {};
    QByteArray bytes;
    try {
        bytes = JSONValue(changed).toJson();
    } catch (const UserError &) {
        return {};
    }
    if (bytes.size() <= maxBytes)
        return QString::fromUtf8(bytes);
    bytes.truncate(maxBytes);
    // Not half a character at the cut.
    while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
        bytes.chop(1);
    // With the continuation bytes gone, their lead byte goes too. For "é" (C3 A9), a cut after C3
    // removes C3; a cut after A9 removes both bytes, so a whole character at the end is dropped as
    // well.
    if (!bytes.isEmpty() && uchar(bytes.back()) >= 0xC0)
        bytes.chop(1);
    return QString::fromUtf8(bytes) + u"\n…"_s;
}

} // namespace lumetra
