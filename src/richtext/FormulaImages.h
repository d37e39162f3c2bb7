#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtGui/qrgb.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

// One formula as a field shows it: the image depends on every member.
struct FormulaImageKey
{
    QString source; // LaTeX without its dollar delimiters
    bool display = false;
    qreal pixelSize = 13;
    QRgb colour = 0xff000000;
    qreal devicePixelRatio = 1;

    bool operator==(const FormulaImageKey &) const = default;
};
size_t qHash(const FormulaImageKey &key, size_t seed = 0);

struct FormulaImage
{
    // Device pixel ratio set; null when the formula could not be typeset (the field shows it raw).
    QImage image;
    // Logical pixels of the image below the formula's baseline.
    qreal depth = 0;
};

// Turns one formula into an image. Asked for one formula at a time.
class FormulaTypesetter
{
public:
    using Done = std::function<void(FormulaImage)>;
    virtual ~FormulaTypesetter() = default;
    // Calls `done` exactly once on the main thread, unless destroyed first.
    virtual void typeset(const FormulaImageKey &key, Done done) = 0;
};

// The formulas of every field of the application, each typeset once and kept as an image within a
// byte budget (least recently used evicted first), so that a large board stays small at rest.
// Requests are queued and handed to the typesetter one by one. Main thread only.
class FormulaImages : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kCacheBytes = 24 * 1024 * 1024;

    explicit FormulaImages(std::unique_ptr<FormulaTypesetter> typesetter = {},
                           qsizetype cacheBytes = kCacheBytes, QObject *parent = nullptr);
    ~FormulaImages() override;

    bool hasTypesetter() const { return bool(m_typesetter); }
    // Drops the cached images and the queue.
    void setTypesetter(std::unique_ptr<FormulaTypesetter> typesetter);

    // The image when typeset; otherwise queues the formula (once) and returns nothing, and
    // `ready` follows. Without a typesetter nothing is ever ready.
    std::optional<FormulaImage> image(const FormulaImageKey &key);

    int typesetCount() const { return m_typesetCount; }

signals:
    void ready(const FormulaImageKey &key);

private:
    void startNext();
    void finish(const FormulaImageKey &key, FormulaImage image);

    std::unique_ptr<FormulaTypesetter> m_typesetter;
    QCache<FormulaImageKey, FormulaImage> m_cache;
    std::deque<FormulaImageKey> m_queue;
    std::optional<FormulaImageKey> m_running;
    // Results of a typesetter that was replaced are dropped.
    int m_generation = 0;
    int m_typesetCount = 0;
};

} // namespace lumetra
