#pragma once

#include <QString>

namespace lumetra {

// A stretch of the text in UTF-16 code units.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const TextRange &) const = default;
};

// The text an editor controller works on: the editing view, or a plain buffer in tests.
class MarkdownEditSurface
{
public:
    virtual ~MarkdownEditSurface() = default;

    virtual QString text() const = 0;
    virtual TextRange selection() const = 0;
    // Replaces `range` as typed text would (undo history, change notification), then selects
    // `selection` and scrolls it into view. False when the surface refuses (read-only): nothing
    // changed.
    virtual bool replace(TextRange range, const QString &replacement, TextRange selection) = 0;
    // Gives the surface keyboard focus when it is in a window.
    virtual void focus() = 0;
};

} // namespace lumetra
