#pragma once

#include "board/BoardDrag.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <map>
#include <optional>
#include <utility>

namespace lumetra {

// The drag state of one board and the frames of its mounted drop zones, all in board
// coordinates. The observed fields signal only real changes; frames are plain storage, so a
// relayout reporting hundreds of frames redraws nothing.
class BoardMotion : public QObject
{
    Q_OBJECT

public:
    // An activity farther than this from every moment frame has no target.
    static constexpr qreal activityReach = 40;

    explicit BoardMotion(QObject *parent = nullptr);

    const std::optional<BoardDrag> &drag() const { return m_drag; }
    QSizeF offset() const { return m_offset; }
    const std::optional<DropSlot> &slot() const { return m_slot; }
    bool after() const { return m_after; }
    // Ordered, so ties and the moment axis are decided the same way every time.
    const std::map<DropSlot, QRectF> &frames() const { return m_frames; }
    const std::map<DropSlot, const DropFrameOwner *> &frameOwners() const { return m_frameOwners; }
    const std::optional<QRectF> &origin() const { return m_origin; }

    void setFrame(const QRectF &frame, const DropSlot &slot, const DropFrameOwner *owner);
    // Only the owner that wrote the frame removes it, so a view leaving after its successor
    // appeared keeps the successor's frame.
    void clearFrame(const DropSlot &slot, const DropFrameOwner *owner);

    void update(const BoardDrag &drag, QPointF location, QSizeF translation);
    void reset();

    // The zone a drag starts from: never an end zone.
    static bool isOwnSlot(const BoardDrag &drag, const DropSlot &slot);

signals:
    void dragChanged();
    void offsetChanged();
    void slotChanged();
    void afterChanged();

private:
    using Target = std::pair<std::optional<DropSlot>, bool>;
    Target momentTarget(const BoardDrag &drag, QPointF location) const;
    Target activityTarget(const BoardDrag &drag, QPointF location) const;

    std::optional<BoardDrag> m_drag;
    QSizeF m_offset{0, 0};
    std::optional<DropSlot> m_slot;
    bool m_after = false;
    std::map<DropSlot, QRectF> m_frames;
    std::map<DropSlot, const DropFrameOwner *> m_frameOwners;
    std::optional<QRectF> m_origin;
};

} // namespace lumetra
