/*
 * Renders Markdown text into styled blocks and remembers the results in one process-wide store.
 * blocks() looks the text up under the mutex, releases it to parse and render on a miss, then
 * takes it again to insert. render() only converts blocks that are already parsed and does not
 * touch the store.
 */
#include "richtext/NativeMarkdownCache.h"

#include <QCache>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace lumetra::NativeMarkdownCache {

namespace {

struct CachedMarkdownBlocks
{
    QList<RenderedMarkdownBlock> blocks;
};

struct Store
{
    QMutex mutex;
    QCache<QString, CachedMarkdownBlocks> cache{kLimit};
};

// C++ makes the initialisation of a function-local static thread-safe, so simultaneous first
// callers all get the same store.
Store &store()
{
    static Store instance;
    return instance;
}

} // namespace

QList<RenderedMarkdownBlock> render(const QList<RichText::Block> &blocks)
{
    using Kind = RenderedMarkdownBlock::Kind;
    QList<RenderedMarkdownBlock> out;
    out.reserve(blocks.size());
    for (const RichText::Block &block : blocks) {
        RenderedMarkdownBlock rendered;
        // Only the fields belonging to the block's kind are filled; the others keep their
        // defaults, which matters because operator== compares them all.
        switch (block.kind) {
        case RichText::Block::Kind::Paragraph:
            rendered.kind = Kind::Paragraph;
            for (qsizetype i = 0; i < block.lines.size(); ++i) {
                // The first line's runs are taken whole rather than appended one by one.
                if (i == 0) {
                    rendered.text = RichText::attributed(block.lines[i]);
                    continue;
                }
                rendered.text.append(RichText::StyledRun{u"\n"_s});
                rendered.text.append(RichText::attributed(block.lines[i]));
            }
            break;
        case RichText::Block::Kind::Heading:
            rendered.kind = Kind::Heading;
            rendered.level = block.level;
            rendered.text = RichText::attributed(block.text);
            break;
        case RichText::Block::Kind::List:
            rendered.kind = Kind::List;
            rendered.ordered = block.ordered;
            for (const QString &item : block.items)
                rendered.items.append(RichText::attributed(item));
            break;
        case RichText::Block::Kind::Quote:
            rendered.kind = Kind::Quote;
            rendered.text = RichText::attributed(block.text);
            break;
        case RichText::Block::Kind::Math:
            rendered.kind = Kind::Math;
            rendered.math = block.text;
            break;
        }
        out.append(std::move(rendered));
    }
    return out;
}

QList<RenderedMarkdownBlock> blocks(const QString &text)
{
    Store &s = store();
    {
        // Even a lookup needs the lock, since QCache::object() updates the recency order. The list
        // is copied out while the lock is held, before another thread can evict the entry.
        QMutexLocker lock(&s.mutex);
        if (const CachedMarkdownBlocks *hit = s.cache.object(text))
            return hit->blocks;
    }
    // Parsing runs outside the lock; two threads missing the same text both store it, harmlessly.
    auto *entry = new CachedMarkdownBlocks{render(RichText::blocks(text))};
    // Taken before the insert because QCache then owns the entry and may delete it; copying a
    // QList only shares its data.
    QList<RenderedMarkdownBlock> result = entry->blocks;
    QMutexLocker lock(&s.mutex);
    s.cache.insert(text, entry);
    return result;
}

} // namespace lumetra::NativeMarkdownCache
