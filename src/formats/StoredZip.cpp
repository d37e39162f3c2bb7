/*
 * Builds a complete ZIP archive in memory from pairs of name and text. Both public writers share
 * one routine, which works in two passes: the first encodes the entries and checks each size
 * against the width of its field, the second writes local headers and contents while collecting
 * the central directory, then adds that directory and the end record. Because the checks come
 * before the first byte is written, the narrowing casts of the second pass lose nothing. A broken
 * limit throws ScenarioError, and a zlib failure throws std::bad_alloc.
 */
#include "formats/StoredZip.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <new>
#include <optional>
#include <vector>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra::StoredZip {

namespace {

constexpr quint16 version = 20;
// Bit 11 of the flags tells readers that the names are UTF-8.
constexpr quint16 utf8Flag = 0x0800;
constexpr quint16 dosTime = 0;
// The day sits in the low five bits and the month above them, so 1 + (1 << 5) = 33, with the year
// counted from 1980 as 0.
constexpr quint16 dosDate = 33; // 1980-01-01
// These are the fixed parts of the three records. They must equal the bytes written below, since
// the limit check relies on them.
constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;

void put16(QByteArray &out, quint16 v)
{
    // ZIP stores numbers low byte first, so 0x0800 is written as 00 08 whatever the byte order of
    // the machine.
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    out.append(b, 4);
}

constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;

struct Encoded
{
    // The checksum and size describe the text before compression; the compressed size is that of
    // content.
    QByteArray name;
    quint32 crc = 0;
    quint32 size = 0;
    quint16 method = methodStored;
    // The bytes as they sit in the archive.
    QByteArray content;
};

[[noreturn]] void refuse()
{
    throw ScenarioError::invalid(L10n::tr(u"L’archive dépasse les limites du format ZIP."_s));
}

// Raw DEFLATE (no zlib header), as ZIP's method 8 holds it; nothing when it would not be smaller.
std::optional<QByteArray> deflatedBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    z_stream stream = {};
    // The negative window size is what makes zlib leave out its own header and trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The bound is the worst case for this input, so a single deflate() call with Z_FINISH has
    // room to end the stream. The caller has already limited the input to 32 bits, so it fits
    // avail_in.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const qsizetype produced = qsizetype(stream.total_out);
    // The stream is freed before the status is checked, so the throw below does not leak it.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::bad_alloc();
    if (produced >= bytes.size())
        return std::nullopt;
    out.truncate(produced);
    return out;
}

QByteArray written(const QList<Entry> &entries, bool compress)
{
    if (entries.size() > maxEntries)
        refuse();
    std::vector<Encoded> encoded;
    encoded.reserve(size_t(entries.size()));
    qint64 localSize = 0;
    qint64 centralSize = 0;
    for (const Entry &entry : entries) {
        Encoded e{entry.first.toUtf8(), 0, 0, methodStored, entry.second.toUtf8()};
        // The name's limit counts UTF-8 bytes, not characters: "é" takes two.
        if (e.name.size() > maxNameBytes || e.content.size() > maxOffset)
            refuse();
        // Must come before compression, which replaces the content, because ZIP records the
        // checksum and size of the original bytes.
        e.crc = crc32(e.content);
        e.size = quint32(e.content.size());
        if (compress) {
            if (std::optional<QByteArray> smaller = deflatedBytes(e.content)) {
                e.content = std::move(*smaller);
                e.method = methodDeflated;
            }
        }
        // The sums are 64-bit, so many large entries reach the limit check without wrapping.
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
        // Taken before the local header is written, because the central directory must point at
        // that header's first byte.
        const auto offset = quint32(out.size());
        const auto compressedSize = quint32(e.content.size());
        const auto nameSize = quint16(e.name.size());

        // Written low byte first, the signature begins with the letters "PK".
        put32(out, 0x04034B50);
        put16(out, version);
        put16(out, utf8Flag);
        put16(out, e.method);
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, e.crc);
        put32(out, compressedSize);
        put32(out, e.size);
        put16(out, nameSize);
        put16(out, 0);
        out.append(e.name);
        out.append(e.content);

        put32(central, 0x02014B50);
        // The central header has two version fields, for the writer and for the reader, where the
        // local one has a single field.
        put16(central, version);
        put16(central, version);
        put16(central, utf8Flag);
        put16(central, e.method);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, e.crc);
        put32(central, compressedSize);
        put32(central, e.size);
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
    // The count appears twice, for this disk and for the whole archive, which are the same in a
    // single file.
    put16(out, quint16(encoded.size()));
    put16(out, quint16(encoded.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    // The inner call returns zlib's starting value. The _z form takes a size_t length, so long
    // inputs are not cut to 32 bits.
    return quint32(::crc32_z(::crc32_z(0L, Z_NULL, 0), data, size_t(bytes.size())));
}

QByteArray archive(const QList<Entry> &entries) { return written(entries, false); }

QByteArray deflated(const QList<Entry> &entries) { return written(entries, true); }

} // namespace lumetra::StoredZip
