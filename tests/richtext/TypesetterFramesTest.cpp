/*
 * Checks the framing that carries typesetting requests and image replies over a byte stream.
 * encode puts a four-byte big-endian length before a payload, Reader gathers bytes and gives back
 * a payload once it is complete, and readRequest or readReply decodes it or refuses it with
 * nullopt. Cutting the stream and judging a payload are separate steps, so malformed payloads are
 * given straight to the decoders.
 */
#include "richtext/TypesetterFrames.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using namespace TypesetterFrames;

// The payloads of every frame in `bytes`, fed to a reader one byte at a time.
QList<QByteArray> payloads(const QByteArray &bytes, Reader &reader)
{
    QList<QByteArray> out;
    for (char byte : bytes) {
        // Single bytes put a cut at every possible position, inside the length as well as inside
        // the payload.
        reader.append(QByteArray(1, byte));
        // Empties the reader after each byte; nullopt means the next frame is still incomplete.
        while (std::optional<QByteArray> payload = reader.take())
            out.append(*payload);
    }
    return out;
}

// Alpha varies from pixel to pixel, 0 at the origin and 40 more per step until it wraps at 256, so
// swapped rows or channels would show. Colours are premultiplied because the format stores them
// that way.
QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(200, 10 * x, 10 * y, 40 * (x + y) % 256)));
    return image;
}

// A reply payload written field by field, to make the ones the writer never makes.
QByteArray imagePayload(quint8 kind, qint32 width, qint32 height, double depth, QByteArray bytes)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // The stream version fixes how values are laid out in bytes, so it has to agree with what the
    // decoder expects.
    stream.setVersion(QDataStream::Qt_6_4);
    // The order is the wire layout: kind, id, width, height, depth, then the pixels, which
    // QDataStream writes with a length of their own.
    stream << kind << quint32(7) << width << height << depth << bytes;
    return payload;
}

TEST(TypesetterFrames, RequestsAndRepliesComeThroughAStreamCutAnywhere)
{
    const Request request{3, {u"\\frac{é}{2} \U0001D400"_s, true, 13.5, qRgba(1, 2, 3, 200), 2}};
    Reply image{3, {sample(5, 4), 1.5}};
    // readReply is told the pixel ratio by its caller, so the image compared against is given the
    // same ratio of 2.
    image.image.image.setDevicePixelRatio(2);
    // A reply without an image still decodes, to a null image with its id intact. nullopt is kept
    // for payloads that cannot be read.
    const Reply failed{4, {}};
    Reader reader;
    const QList<QByteArray> read =
        payloads(encode(request) + encode(image) + encode(failed), reader);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(readRequest(read[0]), request);

    const std::optional<Reply> back = readReply(read[1], 2);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, 3u);
    EXPECT_EQ(back->image.image, image.image.image);
    EXPECT_EQ(back->image.image.devicePixelRatio(), 2);
    EXPECT_EQ(back->image.depth, 1.5);

    const std::optional<Reply> none = readReply(read[2], 1);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->id, 4u);
    EXPECT_TRUE(none->image.image.isNull());
    EXPECT_FALSE(reader.broken());
    EXPECT_FALSE(readReply(read[0], 1)) << "a request is no reply";
    EXPECT_FALSE(readRequest(read[1])) << "a reply is no request";
}

// Each row spoils one thing in a valid payload. A 2 by 3 image needs 2 * 3 * 4 = 24 bytes of
// pixels, and depth may run from 0 to the height: 3 is accepted, while -1, 4 and NaN are refused.
TEST(TypesetterFrames, RefusesPayloadsThatCannotBeReadWhole)
{
    const QByteArray pixels(2 * 3 * 4, '\x7f');
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Drops the four length bytes, as the decoders take the payload alone.
    QByteArray trailing = encode(Reply{7, {}}).mid(4);
    trailing.append('\0');
    const struct
    {
        const char *name;
        QByteArray payload;
    } cases[] = {
        {"empty", {}},
        {"unknown kind", imagePayload('Z', 2, 3, 0, pixels)},
        {"a byte after the end", trailing},
        {"cut short", imagePayload('I', 2, 3, 0, pixels).chopped(1)},
        {"fewer pixels than its size", imagePayload('I', 2, 3, 0, pixels.chopped(4))},
        {"no width", imagePayload('I', 0, 3, 0, {})},
        {"negative height", imagePayload('I', 2, -3, 0, pixels)},
        {"wider than any formula",
         imagePayload('I', kMaxImageSide + 1, 1, 0, QByteArray((kMaxImageSide + 1) * 4, '\0'))},
        {"depth below nothing", imagePayload('I', 2, 3, -1, pixels)},
        {"depth past the image", imagePayload('I', 2, 3, 4, pixels)},
        {"depth not a number", imagePayload('I', 2, 3, nan, pixels)},
    };
    // Proves the base payload is accepted, so the refusals below come from the altered field and
    // not from the helper.
    ASSERT_TRUE(readReply(imagePayload('I', 2, 3, 3, pixels), 1)) << "the well-formed one";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readReply(c.payload, 1));
    }

    const Request good{1, {u"x"_s, false, 13, 0xff000000, 1}};
    ASSERT_TRUE(readRequest(encode(good).mid(4)));
    // Zero, NaN and oversized values are refused for the size, and zero and oversized ones for the
    // ratio, each time with the other value left valid.
    const std::pair<double, double> sizesAndRatios[] = {
        {0, 1}, {nan, 1}, {1e6, 1}, {13, 0}, {13, 100}};
    for (const auto &[size, ratio] : sizesAndRatios) {
        SCOPED_TRACE(size);
        SCOPED_TRACE(ratio);
        Request bad = good;
        bad.key.pixelSize = size;
        bad.key.devicePixelRatio = ratio;
        EXPECT_FALSE(readRequest(encode(bad).mid(4)));
    }
}

// The reader gives up as soon as it sees the length, without waiting for that many bytes. After
// that the start of the next frame is unknown, so broken lasts and even a valid frame appended
// later is not returned.
TEST(TypesetterFrames, ALengthOverTheLimitBreaksTheStream)
{
    Reader reader;
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(kMaxFrameBytes + 1, length.data());
    reader.append(length + encode(Reply{1, {}}));
    EXPECT_FALSE(reader.take()) << "nothing is waited for past it";
    EXPECT_TRUE(reader.broken());
    reader.append(encode(Reply{2, {}}));
    EXPECT_FALSE(reader.take()) << "nor read after it";
}

} // namespace
} // namespace lumetra
