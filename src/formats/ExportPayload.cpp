/*
 * Wraps a scenario in a small JSON object with a format tag and a checksum, and recovers it from
 * an HTML page or a Word package. html() and word() each locate the payload and obtain the
 * checksum of the visible part, then pass both to decode(), which compares checksums before it
 * builds a scenario. The readers answer nullopt on failure, so a caller can fall back on the
 * visible content.
 */
#include "formats/ExportPayload.h"

#include "formats/ImportZip.h"
#include "model/JSONValue.h"

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra::ExportPayload {

namespace {

// The ZIP CRC-32, the same zlib function the export writers checksum with.
quint32 crc32(QByteArrayView bytes)
{
    // The inner call yields zlib's starting value; crc32_z takes a size_t length, so long input
    // needs no splitting.
    return quint32(::crc32_z(::crc32_z(0L, Z_NULL, 0),
                             reinterpret_cast<const Bytef *>(bytes.constData()),
                             size_t(bytes.size())));
}

} // namespace

QString encode(const Scenario &scenario, quint32 checksum)
{
    // The scenario is spliced in unquoted, so decode() finds a nested value rather than a string
    // to parse again.
    const QByteArray json = JSONValue(scenario.fields).toJson();
    return u"{\"format\":\"lumetra-export\",\"version\":1,\"checksum\":"_s +
           QString::number(checksum) + u",\"scenario\":"_s + QString::fromUtf8(json) + u'}';
}

std::optional<Scenario> decode(const QString &text, quint32 checksum)
{
    try {
        const JSONValue parsed = JSONValue::parse(text.toUtf8());
        const JSONObject root = parsed.toObject();
        const JSONValue *format = root.find(u"format"_s);
        if (!format || !format->isString() || *format->string() != u"lumetra-export"_s)
            return std::nullopt;
        const JSONValue *stored = root.find(u"checksum"_s);
        // A double holds each 32-bit checksum exactly, 4294967295 included, so this equality is
        // reliable.
        if (!stored || stored->number().value_or(0) != double(checksum))
            return std::nullopt;
        const JSONValue *value = root.find(u"scenario"_s);
        if (!value)
            return std::nullopt;
        Scenario scenario = Scenario::decode(*value, false);
        for (const QString &key : scenario.fields.keys()) {
            if (key.startsWith(u"_lumetra"_s))
                scenario.fields.remove(key);
        }
        return scenario;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Scenario> html(const QString &text)
{
    const qsizetype marker = text.indexOf(htmlMarker);
    if (marker < 0)
        return std::nullopt;
    const qsizetype start = marker + htmlMarker.size();
    // The payload stops at the first closing script tag; that tag spelled out inside a JSON string
    // would cut the text short.
    const qsizetype end = text.indexOf(u"</script>"_s, start);
    if (end < 0)
        return std::nullopt;
    const qsizetype bodyStart = text.indexOf(u"<body"_s);
    const qsizetype bodyEnd = text.lastIndexOf(u"</body>"_s);
    if (bodyStart < 0 || bodyEnd < 0 || bodyStart >= bodyEnd)
        return std::nullopt;
    // Adding 7 takes in the closing body tag: with bodyStart 100 and bodyEnd 500, 407 characters
    // are checksummed, as UTF-8 bytes.
    const QByteArray body = QStringView(text).mid(bodyStart, bodyEnd + 7 - bodyStart).toUtf8();
    return decode(text.mid(start, end - start), crc32(body));
}

std::optional<Scenario> word(QByteArrayView data)
{
    // Only the payload is inflated: the visible document's checksum is the CRC-32 its entry
    // declares, so a document part too large to read does not hide the payload.
    try {
        const ImportZip::Archive archive(data);
        const std::optional<quint32> document = archive.crc(u"word/document.xml"_s);
        if (!document || !archive.contains(wordEntry.toString()))
            return std::nullopt;
        return decode(QString::fromUtf8(archive.read(wordEntry.toString())), *document);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace lumetra::ExportPayload
