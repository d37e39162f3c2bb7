#pragma once

#include "richtext/RenderedMarkdownBlock.h"
#include "richtext/RichText.h"

#include <QList>
#include <QString>

// Parses and styles a text once and keeps the result for the process, keyed by the text alone
// (the rendering does not depend on the font size), at most kLimit texts, least recently used
// evicted first. Safe to call from any thread.
namespace lumetra::NativeMarkdownCache {

constexpr qsizetype kLimit = 400;

// The rendered blocks of a text; a hit shares the stored list, a miss parses and stores.
QList<RenderedMarkdownBlock> blocks(const QString &text);
QList<RenderedMarkdownBlock> render(const QList<RichText::Block> &blocks);

} // namespace lumetra::NativeMarkdownCache
