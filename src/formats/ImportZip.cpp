/*
 * Reads ZIP archives held in memory, refusing those whose structure is inconsistent. The Archive
 * constructor finds the end record, walks the central directory and indexes the entries as views
 * into the caller's bytes, without inflating them. read() and open() then pass an entry through
 * admitted(), which applies the size limits and keeps the running total that both share. read()
 * returns the whole entry verified, while a Stream hands it out in pieces and leaves the final
 * verdict to check(). files() is the eager route, reading each entry in turn.
 */
#include "formats/ImportZip.h"

#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra::ImportZip {

namespace {

// Signatures as number() assembles them, lowest byte first: the bytes 50 4B 05 06 read as
// 0x06054b50.
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
constexpr qint64 endRecordBytes = 22;
// The comment length is a two-byte field, which bounds how far back endRecord() has to search.
constexpr qint64 maximumCommentBytes = 65535;

ScenarioError invalidArchive()
{
    return ScenarioError::invalid(
        L10n::tr(u"Archive Office invalide, corrompue ou non prise en charge."_s));
}

// A limit that refuses a sound archive says so; it never reads as damage.
ScenarioError totalTooLarge()
{
    return ScenarioError::invalid(
        L10n::tr(u"Le contenu décompressé du fichier Office dépasse 80 Mo."_s));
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
        // ZIP fields are little-endian, so the loop starts from the last byte: 34 12 gives 0x1234.
        // Four bytes is the widest field the result can hold.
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

// Searches backwards for the end record. The signature could also occur inside the comment, so a
// match counts only if its comment length reaches exactly the end of the archive: in 1000 bytes
// with a 10-byte comment, the record is at 968, since 968 + 22 + 10 = 1000.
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
    // Negative window bits select raw DEFLATE, because ZIP entries carry no zlib header or
    // trailer.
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
    // With 10 bytes declared the buffer holds 11: a longer stream fills the spare byte and
    // produces 11, a shorter one ends below 10, and both are refused.
    if (status != Z_STREAM_END || produced != declared)
        throw invalidArchive();
    out.truncate(declared);
    return out;
}

} // namespace

Archive::Archive(QByteArrayView archive)
{
    const Reader zip(archive);
    if (zip.size() < endRecordBytes)
        throw invalidArchive();
    const qint64 p = endRecord(zip);
    // Both disk numbers must be zero, and below the entry count of this disk must equal the total:
    // archives split over several volumes are refused.
    if (zip.number(p + 4, 2) != 0 || zip.number(p + 6, 2) != 0)
        throw invalidArchive();
    const qint64 count = zip.number(p + 10, 2);
    if (zip.number(p + 8, 2) != count || count < 1)
        throw invalidArchive();
    // Checked before the reserve calls, so the declared count cannot drive a larger allocation.
    if (count > maximumEntries)
        throw ScenarioError::invalid(
            L10n::tr(u"Le fichier Office contient plus de 4 096 parties."_s));
    const qint64 directorySize = zip.number(p + 12, 4);
    const qint64 start = zip.number(p + 16, 4);
    // The directory must end right where the end record begins. This also makes p - directorySize
    // equal to start, the bound used for entry data below.
    if (start + directorySize != p)
        throw invalidArchive();

    m_entries.reserve(count);
    m_index.reserve(count);
    qint64 cursor = start;
    for (qint64 i = 0; i < count; ++i) {
        if (zip.number(cursor, 4) != centralSignature)
            throw invalidArchive();
        const quint32 flags = zip.number(cursor + 8, 2);
        const quint32 method = zip.number(cursor + 10, 2);
        // The CRC and both sizes are taken from the directory; of the local header, the loop
        // checks only the signature and the method.
        const quint32 crc = zip.number(cursor + 16, 4);
        const qint64 compressedSize = zip.number(cursor + 20, 4);
        const qint64 size = zip.number(cursor + 24, 4);
        const qint64 nameLength = zip.number(cursor + 28, 2);
        const qint64 extraLength = zip.number(cursor + 30, 2);
        const qint64 commentLength = zip.number(cursor + 32, 2);
        const qint64 localOffset = zip.number(cursor + 42, 4);
        // Bit 0 marks an encrypted entry. Method 0 is stored and 8 is DEFLATE; the readers below
        // handle no others.
        if ((flags & 1) != 0 || (method != 0 && method != 8))
            throw invalidArchive();
        const qint64 headerEnd = cursor + 46 + nameLength + extraLength + commentLength;
        if (headerEnd > p)
            throw invalidArchive();

        const QByteArrayView nameBytes = zip.slice(cursor + 46, nameLength);
        // A leading U+FEFF is part of the name, not a mark to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString name = utf8.decode(nameBytes);
        // A repeated name is refused because the index can point to just one entry per name.
        if (utf8.hasError() || m_index.contains(name))
            throw invalidArchive();

        if (zip.number(localOffset, 4) != localSignature ||
            zip.number(localOffset + 8, 2) != method)
            throw invalidArchive();
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's, so both are read again. A header at 0 with a 19-byte name and no extra
        // field puts the data at 49.
        const qint64 dataStart =
            localOffset + 30 + zip.number(localOffset + 26, 2) + zip.number(localOffset + 28, 2);
        if (dataStart > zip.size() || zip.size() - dataStart < compressedSize ||
            dataStart + compressedSize > p - directorySize)
            throw invalidArchive();
        const QByteArrayView stored = zip.slice(dataStart, compressedSize);
        // Stored data must have equal sizes. A deflated entry may declare zero bytes and still
        // occupy a few, but it cannot promise content from no input.
        if (method == 0 ? compressedSize != size : size > 0 && compressedSize == 0)
            throw invalidArchive();
        m_index.insert(name, m_entries.size());
        m_entries.append({name, method, crc, size, stored});
        cursor = headerEnd;
    }
    // The headers must fill the directory exactly; leftover bytes mean that the count and the
    // directory size disagree.
    if (cursor != p)
        throw invalidArchive();
}

std::optional<quint32> Archive::crc(const QString &name) const
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd())
        return std::nullopt;
    return m_entries[*found].crc;
}

QStringList Archive::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        out.append(entry.name);
    return out;
}

// Gate before any inflation. It relies on the declared size, which read() and Stream later hold
// the real output to.
const Archive::Entry &Archive::admitted(qsizetype index) const
{
    const Entry &entry = m_entries[index];
    if (entry.size > maximumTotalBytes)
        throw totalTooLarge();
    // Past 20,000,000 bytes the ratio decides: 30,000,000 declared bytes need at least 150,000
    // stored ones.
    if (entry.size > maximumEntryBytes && entry.size > entry.stored.size() * maximumRatio)
        throw ScenarioError::invalid(L10n::tr(
            u"Une partie du fichier Office est trop volumineuse une fois décompressée."_s));
    // Remembering the index lets an entry be read again, or opened after a read, without being
    // charged twice. The charge is made before the data is verified, so a damaged entry still
    // counts.
    if (!m_admitted.contains(index)) {
        if (m_admittedBytes + entry.size > maximumTotalBytes)
            throw totalTooLarge();
        m_admittedBytes += entry.size;
        m_admitted.insert(index);
    }
    return entry;
}

QByteArray Archive::read(const QString &name) const
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd())
        throw invalidArchive();
    const Entry &entry = admitted(*found);
    QByteArray bytes;
    if (entry.method == 0)
        bytes = entry.stored.toByteArray();
    else if (entry.size > 0)
        bytes = inflated(entry.stored, entry.size);
    // Also covers stored and empty entries, which skip inflated() and its length check.
    if (quint32(StoredZip::crc32(bytes)) != entry.crc)
        throw invalidArchive();
    return bytes;
}

std::unique_ptr<Archive::Stream> Archive::open(const QString &name) const
{
    const auto found = m_index.constFind(name);
    if (found == m_index.constEnd())
        return nullptr;
    // admitted() can still throw here, so null means an unknown name and not a refused size. The
    // stream copies the entry, but its data remains a view into the archive's bytes.
    auto stream = std::make_unique<Stream>(admitted(*found));
    stream->open(QIODevice::ReadOnly);
    return stream;
}

Archive::Stream::Stream(const Archive::Entry &entry)
    : m_entry(entry)
    , m_crc(quint32(::crc32(0L, Z_NULL, 0)))
{
    if (m_entry.method == 8 && m_entry.size > 0) {
        // The state must be zeroed before initialisation, so that zlib uses its default
        // allocators. If initialisation fails it is released at once, which keeps the destructor
        // from ending a stream that was not set up.
        m_inflate = std::make_unique<z_stream>();
        *m_inflate = {};
        if (inflateInit2(m_inflate.get(), -MAX_WBITS) != Z_OK) {
            m_inflate.reset();
            m_failed = true;
        }
    }
}

Archive::Stream::~Stream()
{
    if (m_inflate)
        inflateEnd(m_inflate.get());
}

qint64 Archive::Stream::readData(char *data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    if (m_finished || maxSize <= 0)
        return 0;
    qint64 got = 0;
    // No inflate state also means a deflated entry declared empty; its compressed bytes must not
    // be handed out as content, so got is forced to 0.
    if (!m_inflate) {
        // Stored, or empty: the bytes as they sit in the archive.
        got = std::min(maxSize, qint64(m_entry.stored.size()) - m_consumed);
        if (m_entry.method == 8)
            got = 0;
        std::memcpy(data, m_entry.stored.data() + m_consumed, size_t(got));
        m_consumed += got;
        m_finished = m_consumed == m_entry.stored.size() || got == 0;
    } else {
        // At most one byte past the declared size, so that a longer stream shows itself.
        const qint64 room = std::min(maxSize, m_entry.size + 1 - m_produced);
        z_stream &z = *m_inflate;
        z.next_in =
            reinterpret_cast<Bytef *>(const_cast<char *>(m_entry.stored.data())) + m_consumed;
        z.avail_in = uInt(m_entry.stored.size() - m_consumed);
        z.next_out = reinterpret_cast<Bytef *>(data);
        z.avail_out = uInt(std::min<qint64>(room, std::numeric_limits<uInt>::max()));
        int status = Z_OK;
        // inflate may take input without giving output yet. Returning 0 then would look like the
        // end, so the loop goes on until bytes appear or the status changes.
        while (status == Z_OK && z.avail_out > 0 && got == 0) {
            status = inflate(&z, Z_NO_FLUSH);
            got = qint64(reinterpret_cast<char *>(z.next_out) - data);
            if (status == Z_BUF_ERROR && z.avail_in == 0)
                break;
        }
        // The input position is kept as an offset, from which the next call sets next_in and
        // avail_in again.
        m_consumed = qint64(reinterpret_cast<const char *>(z.next_in) - m_entry.stored.data());
        // Reaching the end is accepted even with no new bytes. Otherwise a call without output
        // means truncated or damaged data.
        if (status == Z_STREAM_END)
            m_finished = true;
        else if (status != Z_OK || got == 0)
            m_failed = true;
    }
    m_produced += got;
    // Length and CRC are updated as bytes pass, so check() need not keep or reread the content.
    m_crc = quint32(::crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(got)));
    if (m_produced > m_entry.size)
        m_failed = true;
    if (m_failed)
        return -1;
    return got;
}

void Archive::Stream::check()
{
    char scratch[16384];
    while (!m_failed && !m_finished) {
        // Calling readData directly skips QIODevice's buffer; bytes waiting there were already
        // counted when they were fetched, so none is counted twice.
        if (readData(scratch, sizeof scratch) < 0)
            break;
    }
    // A stream that ends early finishes without m_failed, so the produced length has to be
    // compared here.
    if (m_failed || m_produced != m_entry.size || m_crc != m_entry.crc)
        throw invalidArchive();
}

Files files(QByteArrayView archive)
{
    const Archive zip(archive);
    Files result;
    const QStringList names = zip.names();
    result.reserve(names.size());
    // Going through one Archive makes the total limit apply to all entries together; the first
    // failure throws and discards the result.
    for (const QString &name : names)
        result.insert(name, zip.read(name));
    return result;
}

} // namespace lumetra::ImportZip
