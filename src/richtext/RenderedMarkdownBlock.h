#pragma once

#include "richtext/RichText.h"

#include <QList>
#include <QString>

namespace lumetra {

// A parsed block with styled strings in place of source text, ready for the native view.
struct RenderedMarkdownBlock
{
    enum class Kind { Paragraph, Heading, List, Quote, Math };

    Kind kind = Kind::Paragraph;
    RichText::Styled text;           // paragraph (lines joined by "\n"), heading, quote
    int level = 0;                   // heading: 2 to 4
    bool ordered = false;            // list
    QList<RichText::Styled> items;   // list
    QString math;                    // math: the formula source

    bool operator==(const RenderedMarkdownBlock &) const = default;
};

} // namespace lumetra
