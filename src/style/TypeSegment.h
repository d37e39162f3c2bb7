#pragma once

#include "model/JSONValue.h"

#include <QList>
#include <QString>

namespace lumetra {

// One activity's share of a scenario's learning-type strip.
struct TypeSegment
{
    QString type;
    double duration = 0;

    bool operator==(const TypeSegment &) const = default;

    // Reads a scenario's root fields directly, without building activity records: a missing
    // "type" is "undefined" and a non-text one is empty; a missing "duration" is 10 and a
    // non-number one 0.
    static QList<TypeSegment> from(const JSONObject &scenarioFields);
};

size_t qHash(const TypeSegment &segment, size_t seed = 0);

} // namespace lumetra
