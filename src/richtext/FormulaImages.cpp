/*
 * Serves formula images from a cache and feeds the misses to the typesetter one at a time. image()
 * queues a missing key, startNext() moves the front of the queue into m_running, and the result
 * returns through the event loop to finish(), which caches it, emits ready and starts the next.
 * m_generation ties a result to the typesetter it was asked of.
 */
#include "richtext/FormulaImages.h"

#include <QHashFunctions>
#include <QPointer>

#include <algorithm>

namespace lumetra {

size_t qHash(const FormulaImageKey &key, size_t seed)
{
    return qHashMulti(seed, key.source, key.display, key.pixelSize, key.colour,
                      key.devicePixelRatio);
}

namespace {

// A failed formula still takes a little room, so that it is not typeset again at each look.
qsizetype costOf(const FormulaImage &image)
{
    return std::max<qsizetype>(image.image.sizeInBytes(), 64);
}

} // namespace

FormulaImages::FormulaImages(std::unique_ptr<FormulaTypesetter> typesetter, qsizetype cacheBytes,
                             QObject *parent)
    : QObject(parent)
    , m_typesetter(std::move(typesetter))
    , m_cache(cacheBytes)
{
}

FormulaImages::~FormulaImages() = default;

void FormulaImages::setTypesetter(std::unique_ptr<FormulaTypesetter> typesetter)
{
    // A result already posted by the old typesetter then fails the generation test, so it can
    // neither enter the new cache nor clear m_running.
    ++m_generation;
    m_typesetter = std::move(typesetter);
    m_cache.clear();
    m_queue.clear();
    m_running.reset();
}

std::optional<FormulaImage> FormulaImages::image(const FormulaImageKey &key)
{
    if (const FormulaImage *hit = m_cache.object(key))
        return *hit;
    if (!m_typesetter)
        return std::nullopt;
    // The running key has left the queue, so it needs its own test to avoid being typeset twice.
    if (m_running != key && std::find(m_queue.begin(), m_queue.end(), key) == m_queue.end()) {
        m_queue.push_back(key);
        startNext();
    }
    return std::nullopt;
}

void FormulaImages::startNext()
{
    if (m_running || m_queue.empty() || !m_typesetter)
        return;
    m_running = m_queue.front();
    m_queue.pop_front();
    ++m_typesetCount;
    const int generation = m_generation;
    const FormulaImageKey key = *m_running;
    QPointer<FormulaImages> self(this);
    // Finished on a later turn, so that a preview asking for an image is never re-entered.
    m_typesetter->typeset(key, [self, generation, key](FormulaImage image) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, key, image = std::move(image)]() mutable {
                if (self->m_generation == generation)
                    self->finish(key, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void FormulaImages::finish(const FormulaImageKey &key, FormulaImage image)
{
    // Cleared before ready is emitted, so a slot asking for another formula can start it; the
    // startNext() below then returns early.
    m_running.reset();
    // Measured before the move below empties the image.
    const qsizetype cost = costOf(image);
    m_cache.insert(key, new FormulaImage(std::move(image)), cost);
    emit ready(key);
    startNext();
}

} // namespace lumetra
