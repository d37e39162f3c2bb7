#pragma once

#include <QSet>
#include <QStringList>

namespace lumetra {

// How far the drafting of a plan has come; empty when nothing is being drafted.
struct AssistantProgress
{
    // Titles of the moments being drafted, in plan order.
    QStringList moments;
    // Indices into `moments` of those already drafted.
    QSet<int> finished;

    bool operator==(const AssistantProgress &other) const = default;
};

} // namespace lumetra
