/*
 * Encodes typesetting requests and replies as length-prefixed frames and reads them back. encode()
 * writes a payload that starts with a kind byte, and framed() puts its length in front. On the
 * receiving side Reader gathers bytes and hands out whole payloads, which readRequest() or
 * readReply() then parse and check. Each of these must read the fields in the order and with the
 * types that its encode() wrote.
 */
#include "richtext/TypesetterFrames.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace lumetra::TypesetterFrames {

namespace {

constexpr quint8 kRequest = 'Q';
constexpr quint8 kImage = 'I';
constexpr quint8 kFailed = 'F';
constexpr qreal kMaxPixelSize = 512;
constexpr qreal kMaxRatio = 8;

QByteArray framed(const QByteArray &payload)
{
    // The length counts the payload alone: 5 bytes give 00 00 00 05 and a frame of 9 bytes.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

QDataStream &writer(QDataStream &stream)
{
    // Both ends must use the same stream version, since it decides how values are laid out.
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

bool within(qreal value, qreal low, qreal high)
{
    // The lower bound is excluded and the upper one included, so a ratio of 8 passes and 0 does
    // not.
    return std::isfinite(value) && value > low && value <= high;
}

// Read whole, to its last byte.
bool whole(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && stream.atEnd();
}

} // namespace

QByteArray encode(const Request &request)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    writer(stream) << kRequest << request.id << request.key.source << request.key.display
                   << double(request.key.pixelSize) << quint32(request.key.colour)
                   << double(request.key.devicePixelRatio);
    return framed(payload);
}

QByteArray encode(const Reply &reply)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    writer(stream);
    const QImage &image = reply.image.image;
    if (image.isNull()) {
        stream << kFailed << reply.id;
        return framed(payload);
    }
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes;
    bytes.reserve(qsizetype(pixels.width()) * pixels.height() * 4);
    // Copied row by row at width * 4 bytes, so padding after a row never travels. An image of 3 by
    // 2 pixels makes 24 bytes, the count that readReply() demands.
    for (int y = 0; y < pixels.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), pixels.width() * 4);
    stream << kImage << reply.id << qint32(pixels.width()) << qint32(pixels.height())
           << double(reply.image.depth) << bytes;
    return framed(payload);
}

std::optional<Request> readRequest(const QByteArray &payload)
{
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    Request request;
    double pixelSize = 0;
    double ratio = 0;
    quint32 colour = 0;
    stream >> kind >> request.id >> request.key.source >> request.key.display >> pixelSize >>
        colour >> ratio;
    if (!whole(stream) || kind != kRequest || !within(pixelSize, 0, kMaxPixelSize) ||
        !within(ratio, 0, kMaxRatio))
        return std::nullopt;
    request.key.pixelSize = pixelSize;
    request.key.colour = colour;
    request.key.devicePixelRatio = ratio;
    return request;
}

std::optional<Reply> readReply(const QByteArray &payload, qreal devicePixelRatio)
{
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 kind = 0;
    Reply reply;
    stream >> kind >> reply.id;
    // A failure carries nothing beyond its id, and the image of the reply stays null.
    if (kind == kFailed)
        return whole(stream) ? std::optional(reply) : std::nullopt;
    if (kind != kImage)
        return std::nullopt;
    qint32 width = 0;
    qint32 height = 0;
    double depth = 0;
    QByteArray bytes;
    stream >> width >> height >> depth >> bytes;
    // The byte count must match the dimensions exactly, or the row copies below could read past
    // the end of bytes. Depth is measured in device-independent units: 40 rows at a ratio of 2
    // allow at most 20.
    if (!whole(stream) || width < 1 || width > kMaxImageSide || height < 1 ||
        height > kMaxImageSide || bytes.size() != qsizetype(width) * height * 4 ||
        !std::isfinite(depth) || depth < 0 || depth > height / devicePixelRatio)
        return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + qsizetype(y) * width * 4,
                    size_t(width) * 4);
    image.setDevicePixelRatio(devicePixelRatio);
    reply.image.image = std::move(image);
    reply.image.depth = depth;
    return reply;
}

void Reader::append(const QByteArray &bytes)
{
    if (!m_broken)
        m_buffer.append(bytes);
}

std::optional<QByteArray> Reader::take()
{
    if (m_broken || m_buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Past an unacceptable length there is no telling where the next frame starts, so the reader
    // gives up and append() drops whatever follows.
    if (length > kMaxFrameBytes) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() - 4 < qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(4, length);
    // Bytes of the next frame stay in the buffer, so one append() may feed several take() calls. A
    // length of 0 yields an empty payload, not nullopt.
    m_buffer.remove(0, 4 + qsizetype(length));
    return payload;
}

} // namespace lumetra::TypesetterFrames
