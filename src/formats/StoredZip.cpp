#include "formats/StoredZip.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra::StoredZip {

namespace {

constexpr quint16 version = 20;
constexpr quint16 utf8Flag = 0x0800;
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = 33; // 1980-01-01
constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;

void put16(QByteArray &out, quint16 v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    out.append(b, 4);
}

struct Encoded
{
    QByteArray name;
    QByteArray content;
};

[[noreturn]] void refuse()
{
    throw ScenarioError::invalid(L10n::tr(u"L’archive dépasse les limites du format ZIP."_s));
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    return quint32(::crc32_z(::crc32_z(0L, Z_NULL, 0), data, size_t(bytes.size())));
}

QByteArray archive(const QList<Entry> &entries)
{
    if (entries.size() > maxEntries)
        refuse();
    std::vector<Encoded> encoded;
    encoded.reserve(size_t(entries.size()));
    qint64 localSize = 0;
    qint64 centralSize = 0;
    for (const Entry &entry : entries) {
        Encoded e{entry.first.toUtf8(), entry.second.toUtf8()};
        if (e.name.size() > maxNameBytes || e.content.size() > maxOffset)
            refuse();
        localSize += localHeaderSize + e.name.size() + e.content.size();
        centralSize += centralHeaderSize + e.name.size();
        encoded.push_back(std::move(e));
    }
    // The central directory's offset and size are the largest values written.
    if (localSize > maxOffset || centralSize > maxOffset)
        refuse();

    QByteArray out;
    out.reserve(localSize + centralSize + endRecordSize);
    QByteArray central;
    central.reserve(centralSize);
    for (const Encoded &e : encoded) {
        const auto offset = quint32(out.size());
        const quint32 crc = crc32(e.content);
        const auto size = quint32(e.content.size());
        const auto nameSize = quint16(e.name.size());

        put32(out, 0x04034B50);
        put16(out, version);
        put16(out, utf8Flag);
        put16(out, 0);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, nameSize);
        put16(out, 0);
        out.append(e.name);
        out.append(e.content);

        put32(central, 0x02014B50);
        put16(central, version);
        put16(central, version);
        put16(central, utf8Flag);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameSize);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.append(e.name);
    }
    const auto centralOffset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(encoded.size()));
    put16(out, quint16(encoded.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace lumetra::StoredZip
