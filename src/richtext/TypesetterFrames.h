#pragma once

#include "richtext/FormulaImages.h"

#include <QByteArray>

#include <optional>

// What the application and its typesetting helper (lumetra-typesetter) say to each other over the
// helper's standard input and output: frames of a 4-byte big-endian length and a payload. The
// application asks for one formula at a time; the helper answers each with its image or a
// failure. Either side refuses a frame it cannot read whole and ends the exchange.
namespace lumetra::TypesetterFrames {

// No formula image comes near this; a larger length is a broken stream, never waited for.
constexpr quint32 kMaxFrameBytes = 16 * 1024 * 1024;
constexpr int kMaxImageSide = 4096;

struct Request
{
    quint32 id = 0;
    FormulaImageKey key;

    bool operator==(const Request &) const = default;
};

// A null image is a formula that could not be typeset.
struct Reply
{
    quint32 id = 0;
    FormulaImage image;
};

QByteArray encode(const Request &request);
QByteArray encode(const Reply &reply);

// Payloads of one frame, without the length; nothing when the payload is not whole and valid.
std::optional<Request> readRequest(const QByteArray &payload);
// The image takes the ratio the formula was asked at.
std::optional<Reply> readReply(const QByteArray &payload, qreal devicePixelRatio);

// Cuts a byte stream into the payloads of its frames.
class Reader
{
public:
    void append(const QByteArray &bytes);
    // The next whole payload, if one has come.
    std::optional<QByteArray> take();
    // A length over the limit came: nothing after it can be trusted.
    bool broken() const { return m_broken; }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};

} // namespace lumetra::TypesetterFrames
