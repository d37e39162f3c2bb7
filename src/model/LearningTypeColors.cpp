/*
 * Keeps the colour of each learning-type code in one hash, built on first use, and looks codes up
 * there.
 */
#include "model/LearningTypeColors.h"

using namespace Qt::StringLiterals;

namespace lumetra::LearningTypeColors {

const QHash<QString, quint32> &typeHex()
{
    static const QHash<QString, quint32> map{
        {u"undefined"_s, 0xC4C9D1},   {u"read"_s, 0x4FD1C5},    {u"investigate"_s, 0xF28B88},
        {u"practice"_s, 0xB98AF0},    {u"produce"_s, 0x8FD16A}, {u"discuss"_s, 0x6AA8F2},
        {u"collaborate"_s, 0xF0B242},
    };
    return map;
}

quint32 hex(const QString &type)
{
    const auto &map = typeHex();
    // The fallback comes from the same map, so both stay in step.
    return map.value(type, map.value(u"undefined"_s));
}

} // namespace lumetra::LearningTypeColors
