#include "formats/ImportZip.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QStringDecoder>

#include <cstdint>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra::ImportZip {

namespace {

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr qint64 endRecordBytes = 22;
constexpr qint64 maximumCommentBytes = 65535;

ScenarioError invalidArchive()
{
    return ScenarioError::invalid(
        L10n::tr(u"Archive Office invalide, corrompue ou non prise en charge."_s));
}

class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    qint64 size() const { return m_bytes.size(); }

    // Every field goes through here, so any position outside the archive is the generic refusal.
    quint32 number(qint64 offset, int width) const
    {
        if (offset < 0 || offset + width > size())
            throw invalidArchive();
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.data()) + offset;
        quint32 value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | p[i];
        return value;
    }

    QByteArrayView slice(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset + length > size())
            throw invalidArchive();
        return m_bytes.sliced(offset, length);
    }

private:
    QByteArrayView m_bytes;
};

qint64 endRecord(const Reader &zip)
{
    const qint64 lowest = std::max<qint64>(0, zip.size() - endRecordBytes - maximumCommentBytes);
    for (qint64 p = zip.size() - endRecordBytes; p >= lowest; --p) {
        if (zip.number(p, 4) == endSignature &&
            p + endRecordBytes + zip.number(p + 20, 2) == zip.size())
            return p;
    }
    throw invalidArchive();
}

// Raw DEFLATE into a buffer one byte larger than declared, so that a longer stream shows itself.
QByteArray inflated(QByteArrayView compressed, qint64 declared)
{
    QByteArray out(declared + 1, Qt::Uninitialized);
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw invalidArchive();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0)
        status = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(out.size()) - stream.avail_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced != declared)
        throw invalidArchive();
    out.truncate(declared);
    return out;
}

} // namespace

Files files(QByteArrayView archive)
{
    const Reader zip(archive);
    if (zip.size() < endRecordBytes)
        throw invalidArchive();
    const qint64 p = endRecord(zip);
    if (zip.number(p + 4, 2) != 0 || zip.number(p + 6, 2) != 0)
        throw invalidArchive();
    const qint64 count = zip.number(p + 10, 2);
    if (zip.number(p + 8, 2) != count || count < 1 || count > maximumEntries)
        throw invalidArchive();
    const qint64 directorySize = zip.number(p + 12, 4);
    const qint64 start = zip.number(p + 16, 4);
    if (start + directorySize != p)
        throw invalidArchive();

    Files result;
    result.reserve(count);
    qint64 total = 0;
    qint64 cursor = start;
    for (qint64 i = 0; i < count; ++i) {
        if (zip.number(cursor, 4) != centralSignature)
            throw invalidArchive();
        const quint32 flags = zip.number(cursor + 8, 2);
        const quint32 method = zip.number(cursor + 10, 2);
        const quint32 crc = zip.number(cursor + 16, 4);
        const qint64 compressedSize = zip.number(cursor + 20, 4);
        const qint64 size = zip.number(cursor + 24, 4);
        const qint64 nameLength = zip.number(cursor + 28, 2);
        const qint64 extraLength = zip.number(cursor + 30, 2);
        const qint64 commentLength = zip.number(cursor + 32, 2);
        const qint64 localOffset = zip.number(cursor + 42, 4);
        if ((flags & 1) != 0 || (method != 0 && method != 8) || size > maximumEntryBytes)
            throw invalidArchive();
        const qint64 headerEnd = cursor + 46 + nameLength + extraLength + commentLength;
        if (headerEnd > p)
            throw invalidArchive();
        total += size;
        if (total > maximumTotalBytes)
            throw ScenarioError::invalid(
                L10n::tr(u"Le contenu décompressé du fichier Office dépasse 80 Mo."_s));

        const QByteArrayView nameBytes = zip.slice(cursor + 46, nameLength);
        // A leading U+FEFF is part of the name, not a mark to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString name = utf8.decode(nameBytes);
        if (utf8.hasError() || result.contains(name))
            throw invalidArchive();

        if (zip.number(localOffset, 4) != localSignature ||
            zip.number(localOffset + 8, 2) != method)
            throw invalidArchive();
        const qint64 dataStart =
            localOffset + 30 + zip.number(localOffset + 26, 2) + zip.number(localOffset + 28, 2);
        if (dataStart > zip.size() || zip.size() - dataStart < compressedSize ||
            dataStart + compressedSize > p - directorySize)
            throw invalidArchive();
        const QByteArrayView stored = zip.slice(dataStart, compressedSize);

        QByteArray bytes;
        if (method == 0) {
            if (compressedSize != size)
                throw invalidArchive();
            bytes = stored.toByteArray();
        } else if (size > 0) {
            if (compressedSize == 0)
                throw invalidArchive();
            bytes = inflated(stored, size);
        }
        const uLong computed =
            ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()),
                    uInt(bytes.size()));
        if (quint32(computed) != crc)
            throw invalidArchive();
        result.insert(name, std::move(bytes));
        cursor = headerEnd;
    }
    if (cursor != p)
        throw invalidArchive();
    return result;
}

} // namespace lumetra::ImportZip
