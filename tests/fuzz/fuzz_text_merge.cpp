// The three-way text merge on three texts; a side equal to the base gives the other side.
#include "fuzz/FuzzInput.h"
#include "model/TextMerge.h"

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(fuzz::bytes(data, size), 3);
    if (parts.size() < 3)
        return 0;
    const QString base = QString::fromUtf8(parts[0]);
    const QString local = QString::fromUtf8(parts[1]);
    const QString remote = QString::fromUtf8(parts[2]);
    TextMerge::merge(base, local, remote);
    const auto same = TextMerge::merge(base, local, base);
    fuzz::require(same.has_value() && TextMerge::sameText(*same, local));
    return 0;
}
