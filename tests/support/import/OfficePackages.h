/*
 * Builds ZIP archives and small Office packages in memory, as byte arrays. workbook and
 * wordDocument write the XML parts and pass them to package, which wraps each part in a default
 * ZipEntry; zipArchive then lays out the bytes. Calling zipArchive directly gives control over
 * single header fields, so that an archive can declare something other than what it holds. No
 * state is kept between calls.
 */
#pragma once

#include "support/QtPrinting.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <zlib.h>

namespace lumetra::test {

// Raw DEFLATE (no zlib header), as ZIP entries store it.
inline QByteArray rawDeflate(const QByteArray &data)
{
    // Zeroing the stream leaves its allocator pointers null, which makes zlib use its own.
    z_stream stream = {};
    // Negative window bits select the raw format: neither a zlib header nor a trailing checksum is
    // written.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for the parameters just set, so it must follow
    // deflateInit2. With that much room, one deflate call with Z_FINISH completes the stream, and
    // the array is then cut to the bytes produced.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// CRC-32 as ZIP headers carry it, started from zlib's initial value; empty data gives 0.
inline quint32 crcOf(const QByteArray &data)
{
    return quint32(::crc32(::crc32(0L, Z_NULL, 0),
                           reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// One entry of a hand-built archive; every field a fault test needs can be forced.
struct ZipEntry
{
    QByteArray name;
    QByteArray data;
    // 8 is DEFLATE. With any other value zipArchive writes the data unchanged, so 0 gives a plain
    // stored entry.
    quint16 method = 8;
    quint16 flags = 0;
    std::optional<QByteArray> stored = {}; // the bytes written, instead of compressing data
    std::optional<quint32> crc = {};       // instead of the data's CRC
    std::optional<quint32> size = {};      // declared uncompressed size
    // Changes the declared figure in both headers; the payload is still written whole.
    std::optional<quint32> compressedSize = {};
    // Goes into the local header only. The central directory keeps `method`, so the two can
    // disagree.
    std::optional<quint16> localMethod = {};
};

// What zipArchive puts at the end of the archive, after the entries and their directory.
struct ZipLayout
{
    QByteArray comment = {};
    QByteArray beforeEnd = {}; // bytes between the central directory and the end record
    // Replaces the number of entries in both count fields of the end record.
    std::optional<quint16> count = {};
};

// Appends the low `width` bytes of the value, least significant first, as ZIP requires. For
// example, 0x04034b50 with width 4 becomes 50 4b 03 04, which starts with "PK"; with width 2, the
// upper 16 bits are dropped.
inline void put(QByteArray &out, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Writes each local header and payload straight to `out` while collecting the matching central
// record in `directory`. The directory is appended after the loop because it has to follow all the
// entries.
inline QByteArray zipArchive(const QList<ZipEntry> &entries, const ZipLayout &layout = {})
{
    QByteArray out;
    QByteArray directory;
    for (const ZipEntry &entry : entries) {
        // An engaged `stored` wins even when it is an empty array. The CRC and uncompressed size
        // below still come from `data` unless they are overridden too.
        const QByteArray payload = entry.stored
                                       ? *entry.stored
                                       : (entry.method == 8 ? rawDeflate(entry.data) : entry.data);
        const quint32 crc = entry.crc.value_or(crcOf(entry.data));
        const quint32 size = entry.size.value_or(quint32(entry.data.size()));
        const quint32 compressed = entry.compressedSize.value_or(quint32(payload.size()));
        // Taken before the header is written, so that the central record points at the local
        // signature; it is 0 for the first entry.
        const quint32 offset = quint32(out.size());
        put(out, 0x04034b50, 4);
        put(out, 20, 2);
        put(out, entry.flags, 2);
        put(out, entry.localMethod.value_or(entry.method), 2);
        // Modification time and date, two bytes each, left at zero so that equal input gives equal
        // headers.
        put(out, 0, 4);
        put(out, crc, 4);
        put(out, compressed, 4);
        put(out, size, 4);
        put(out, quint32(entry.name.size()), 2);
        put(out, 0, 2);
        out += entry.name;
        out += payload;

        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, entry.flags, 2);
        put(directory, entry.method, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, compressed, 4);
        put(directory, size, 4);
        put(directory, quint32(entry.name.size()), 2);
        // Extra field length, comment length, disk number and internal attributes, then four bytes
        // of external attributes. All are zero, but the fixed layout needs them before the offset.
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, offset, 4);
        directory += entry.name;
    }
    // Where the directory begins, measured before it is appended; the end record needs this
    // offset.
    const quint32 start = quint32(out.size());
    out += directory;
    out += layout.beforeEnd;
    const quint16 count = layout.count.value_or(quint16(entries.size()));
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, count, 2);
    put(out, count, 2);
    // The size leaves out `beforeEnd`, so those bytes form a gap between the declared end of the
    // directory and the end record.
    put(out, quint32(directory.size()), 4);
    put(out, start, 4);
    put(out, quint32(layout.comment.size()), 2);
    out += layout.comment;
    return out;
}

// Zips the named parts in list order, compressed and with headers that match their data.
inline QByteArray package(const QList<std::pair<QByteArray, QByteArray>> &parts)
{
    QList<ZipEntry> entries;
    for (const auto &[name, data] : parts)
        entries.append(ZipEntry{name, data});
    return zipArchive(entries);
}

// A workbook of one or more sheets, each given as the inside of its sheetData element.
inline QByteArray workbook(const QStringList &sheets, const QStringList &shared = {},
                           bool sharedPart = true)
{
    QByteArray book = "<?xml version=\"1.0\"?><workbook "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<std::pair<QByteArray, QByteArray>> parts;
    // One number ties the three places together: the first sheet is S1 with rId1 in the workbook,
    // and rId1 in the relationships leads to worksheets/sheet1.xml.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        // The sheet text goes in unescaped because it is markup; the caller must supply
        // well-formed rows and cells.
        parts.append({"xl/worksheets/sheet" + n + ".xml",
                      "<?xml version=\"1.0\"?><worksheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetData>" +
                          sheets[i].toUtf8() + "</sheetData></worksheet>"});
    }
    book += "</sheets></workbook>";
    rels += "</Relationships>";
    parts.append({"xl/workbook.xml", book});
    parts.append({"xl/_rels/workbook.xml.rels", rels});
    // With `sharedPart` false the part is left out altogether and `shared` is ignored. With it
    // true and no strings, the part is present but empty.
    if (sharedPart) {
        QByteArray strings = "<?xml version=\"1.0\"?><sst "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // A cell of type "s" refers to a string by its position here, from 0, so order matters and
        // duplicates are kept. Unlike the sheets, these are plain texts and get escaped.
        for (const QString &s : shared)
            strings += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        strings += "</sst>";
        parts.append({"xl/sharedStrings.xml", strings});
    }
    return package(parts);
}

// A .docx whose body is the given WordprocessingML.
inline QByteArray wordDocument(const QString &body)
{
    // The body is inserted as markup, with the prefix `w` already bound to its namespace.
    return package(
        {{"word/document.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
          "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
              body.toUtf8() + "</w:body></w:document>"}});
}

} // namespace lumetra::test

// Texts compared as UTF-8, so that a failure shows them.
#define EXPECT_TEXT(actual, expected)                                                              \
    EXPECT_EQ(QString(actual).toStdString(), QString(expected).toStdString())
