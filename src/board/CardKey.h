#pragma once

#include <QtGlobal>

namespace lumetra {

// What a card shows and depends on; a card rebuilds its content only when this changes.
template <typename Value> struct CardKey
{
    Value value;
    qsizetype index = 0;
    qsizetype count = 0;
    bool hideDetails = false;
    double width = 0;

    bool operator==(const CardKey &) const = default;
};

} // namespace lumetra
