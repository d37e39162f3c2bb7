// The stored ZIP writer on any entries: each entry's data appears whole behind its local header,
// with the CRC-32 of its bytes, and the archive ends with its end-of-central-directory record.
#include "formats/StoredZip.h"
#include "fuzz/FuzzInput.h"

#include <QtEndian>

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> parts = fuzz::pieces(fuzz::bytes(data, size), 16);
    QList<StoredZip::Entry> entries;
    // Pieces are taken in pairs, a name and then its text. A last piece without a partner is left
    // out, so five pieces give two entries.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append({QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1])});
    QByteArray zip;
    try {
        zip = StoredZip::archive(entries);
    } catch (const std::exception &) {
        return 0;
    }
    // An end record without a comment takes 22 bytes. This check has to come first, because the
    // pointer below would otherwise start before the buffer.
    fuzz::require(zip.size() >= 22);
    const char *end = zip.constData() + zip.size() - 22;
    fuzz::require(qFromLittleEndian<quint32>(end) == 0x06054b50);
    fuzz::require(qFromLittleEndian<quint16>(end + 10) == entries.size());
    qsizetype offset = 0;
    for (const auto &[name, text] : entries) {
        const QByteArray nameBytes = name.toUtf8(), bytes = text.toUtf8();
        const char *header = zip.constData() + offset;
        fuzz::require(qFromLittleEndian<quint32>(header) == 0x04034b50);
        fuzz::require(qFromLittleEndian<quint32>(header + 14) == StoredZip::crc32(bytes));
        fuzz::require(qFromLittleEndian<quint32>(header + 18) == quint32(bytes.size()));
        const quint16 extra = qFromLittleEndian<quint16>(header + 28);
        // A local header has 30 fixed bytes, then the name and the extra field, then the data.
        // With the name "a", no extra field and the text "hi", the data starts at 31 and the next
        // header at 33.
        const qsizetype start = offset + 30 + nameBytes.size() + extra;
        fuzz::require(zip.mid(30 + offset, nameBytes.size()) == nameBytes);
        fuzz::require(zip.mid(start, bytes.size()) == bytes);
        // The walk expects each header directly behind the data of the entry before it.
        offset = start + bytes.size();
    }
    return 0;
}
