/*
 * Follows a drag over the board and works out where it would land. Views register the frames of
 * their drop zones, update() compares the pointer with those frames and stores the drag, offset,
 * slot and side, and reset() clears that state while keeping the frames. Signals go out only for
 * values that changed. Locations and frames must share one coordinate system, since they are
 * compared directly.
 */
#include "board/BoardMotion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumetra {

namespace {

// Zero inside the rectangle, otherwise the straight distance to its nearest edge or corner: for a
// square from 0 to 10, the point (13, 14) is 3 and 4 away, which gives 5.
qreal distance(QPointF point, const QRectF &rect)
{
    const qreal dx = std::max({0.0, rect.left() - point.x(), point.x() - rect.right()});
    const qreal dy = std::max({0.0, rect.top() - point.y(), point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

size_t qHash(const BoardDrag &drag, size_t seed)
{
    // Whether an activity is present is hashed as well, because a moment drag and a drag with an
    // empty activity id share the same string here but are not equal.
    return qHashMulti(seed, drag.moment, drag.activity.value_or(QString()),
                      drag.activity.has_value());
}

size_t qHash(const DropSlot &slot, size_t seed)
{
    return qHashMulti(seed, slot.moment, int(slot.target.kind), slot.target.activity,
                      slot.horizontal);
}

BoardMotion::BoardMotion(QObject *parent)
    : QObject(parent)
{
}

// The latest registration of a slot wins and takes over its ownership.
void BoardMotion::setFrame(const QRectF &frame, const DropSlot &slot, const DropFrameOwner *owner)
{
    m_frames[slot] = frame;
    m_frameOwners[slot] = owner;
}

void BoardMotion::clearFrame(const DropSlot &slot, const DropFrameOwner *owner)
{
    const auto found = m_frameOwners.find(slot);
    // When a new view has registered the slot before the old one clears it, the owner differs and
    // the new frame must stay.
    if (found == m_frameOwners.end() || found->second != owner)
        return;
    m_frameOwners.erase(found);
    m_frames.erase(slot);
}

bool BoardMotion::isOwnSlot(const BoardDrag &drag, const DropSlot &slot)
{
    if (slot.moment != drag.moment)
        return false;
    if (drag.activity)
        return slot.target == BoardDropTarget::forActivity(*drag.activity);
    return slot.target.kind == BoardDropTarget::Kind::Moment;
}

void BoardMotion::update(const BoardDrag &drag, QPointF location, QSizeF translation)
{
    // The origin is taken once, when the drag starts or changes, so it keeps the starting frame
    // even if the layout moves during the drag. It stays empty when the dragged item has no
    // registered frame.
    if (m_drag != drag) {
        m_drag = drag;
        m_origin.reset();
        for (const auto &[slot, frame] : m_frames) {
            if (isOwnSlot(drag, slot)) {
                m_origin = frame;
                break;
            }
        }
        emit dragChanged();
    }
    if (m_offset != translation) {
        m_offset = translation;
        emit offsetChanged();
    }
    const auto [slot, after] =
        drag.activity ? activityTarget(drag, location) : momentTarget(drag, location);
    if (m_slot != slot) {
        m_slot = slot;
        emit slotChanged();
    }
    if (m_after != after) {
        m_after = after;
        emit afterChanged();
    }
}

void BoardMotion::reset()
{
    m_origin.reset();
    if (m_drag) {
        m_drag.reset();
        emit dragChanged();
    }
    if (!m_offset.isNull()) {
        m_offset = QSizeF(0, 0);
        emit offsetChanged();
    }
    if (m_slot) {
        m_slot.reset();
        emit slotChanged();
    }
    if (m_after) {
        m_after = false;
        emit afterChanged();
    }
}

// Places the pointer among the centres of the other moments, along the axis given by the first
// Moment zone met. With the dragged moment at 100 and others at 300 and 500, a pointer at 200
// gives no target, 350 gives before the one at 500, and 600 gives after it.
BoardMotion::Target BoardMotion::momentTarget(const BoardDrag &drag, QPointF location) const
{
    std::vector<std::pair<const DropSlot *, qreal>> zones;
    std::optional<bool> horizontal;
    for (const auto &[slot, frame] : m_frames) {
        if (slot.target.kind != BoardDropTarget::Kind::Moment)
            continue;
        if (!horizontal)
            horizontal = slot.horizontal;
        if (!isOwnSlot(drag, slot))
            zones.emplace_back(&slot, *horizontal ? frame.center().x() : frame.center().y());
    }
    if (zones.empty())
        return {std::nullopt, false};
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto &a, const auto &b) { return a.second < b.second; });
    const qreal at = *horizontal ? location.x() : location.y();
    const auto beyond = std::find_if(zones.begin(), zones.end(),
                                     [at](const auto &zone) { return at < zone.second; });
    const qsizetype i = beyond - zones.begin();
    if (m_origin) {
        const qreal own = *horizontal ? m_origin->center().x() : m_origin->center().y();
        const auto before = std::count_if(zones.begin(), zones.end(),
                                          [own](const auto &zone) { return zone.second < own; });
        // As many centres precede the pointer as precede the origin, so the moment would land
        // where it came from.
        if (i == before)
            return {std::nullopt, false};
    }
    if (i < qsizetype(zones.size()))
        return {*zones[size_t(i)].first, false};
    return {*zones.back().first, true};
}

// Works in two steps: the nearest Moment zone decides the moment, then the vertical centres of its
// activities decide the place.
BoardMotion::Target BoardMotion::activityTarget(const BoardDrag &drag, QPointF location) const
{
    const DropSlot *nearest = nullptr;
    qreal nearestDistance = 0;
    for (const auto &[slot, frame] : m_frames) {
        if (slot.target.kind != BoardDropTarget::Kind::Moment)
            continue;
        const qreal d = distance(location, frame);
        if (!nearest || d < nearestDistance) {
            nearest = &slot;
            nearestDistance = d;
        }
    }
    // The limit itself is out of reach: a pointer exactly activityReach away gets no target.
    if (!nearest || nearestDistance >= activityReach)
        return {std::nullopt, false};

    std::vector<std::pair<const DropSlot *, qreal>> zones;
    const DropSlot *endZone = nullptr;
    for (const auto &[slot, frame] : m_frames) {
        if (slot.moment != nearest->moment)
            continue;
        if (slot.target.kind == BoardDropTarget::Kind::End) {
            if (!endZone)
                endZone = &slot;
        } else if (slot.target.kind == BoardDropTarget::Kind::Activity &&
                   slot.target.activity != drag.activity) {
            // Activities with the dragged id are left out in other moments too, in line with
            // BoardDropTarget::apply, which refuses a target with that id.
            zones.emplace_back(&slot, frame.center().y());
        }
    }
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto &a, const auto &b) { return a.second < b.second; });
    const qreal y = location.y();
    const qsizetype i = std::find_if(zones.begin(), zones.end(),
                                     [y](const auto &zone) { return y < zone.second; }) -
                        zones.begin();
    // Only the drag's own moment has a place to return to; in another moment each position is a
    // real move.
    if (nearest->moment == drag.moment && m_origin) {
        const qreal own = m_origin->center().y();
        const auto before = std::count_if(zones.begin(), zones.end(),
                                          [own](const auto &zone) { return zone.second < own; });
        if (i == before)
            return {std::nullopt, false};
    }
    if (!zones.empty()) {
        if (i < qsizetype(zones.size()))
            return {*zones[size_t(i)].first, false};
        return {*zones.back().first, true};
    }
    // Reached only when the moment shows no other activity to stand beside; the side has no
    // meaning for an End zone.
    if (endZone)
        return {*endZone, false};
    return {std::nullopt, false};
}

} // namespace lumetra
