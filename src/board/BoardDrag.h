#pragma once

#include "model/Scenario.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <tuple>

namespace lumetra {

// What is dragged: a whole moment, or one activity of the moment.
struct BoardDrag
{
    QString moment;
    std::optional<QString> activity;

    bool operator==(const BoardDrag &) const = default;
};

struct BoardDropTarget
{
    enum class Kind { Activity, Moment, End };

    Kind kind = Kind::Moment;
    // The activity id; empty unless kind is Activity.
    QString activity;

    static BoardDropTarget forActivity(const QString &id) { return {Kind::Activity, id}; }
    static BoardDropTarget forMoment() { return {Kind::Moment, {}}; }
    static BoardDropTarget end() { return {Kind::End, {}}; }

    // Performs the drop on `scenario`; false, with the scenario untouched, when it would change
    // nothing or its records are gone.
    bool apply(const BoardDrag &drag, const QString &to, bool after, Scenario &scenario) const;

    bool operator==(const BoardDropTarget &) const = default;
    auto operator<=>(const BoardDropTarget &other) const
    {
        return std::tie(kind, activity) <=> std::tie(other.kind, other.activity);
    }
};

// One registered drop zone.
struct DropSlot
{
    QString moment;
    BoardDropTarget target;
    bool horizontal = false;

    bool operator==(const DropSlot &) const = default;
    auto operator<=>(const DropSlot &other) const
    {
        return std::tie(moment, target, horizontal) <=>
               std::tie(other.moment, other.target, other.horizontal);
    }
};

// Only its address counts: it tells which view registered a frame.
struct DropFrameOwner
{
};

size_t qHash(const BoardDrag &drag, size_t seed = 0);
size_t qHash(const DropSlot &slot, size_t seed = 0);

} // namespace lumetra
