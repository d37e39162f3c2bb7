#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace lumetra::fuzz {

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Text as the readers receive it; UTF-16 reading lets lone surrogates in as well.
inline QString text(QByteArrayView input, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(input);
    return QString(reinterpret_cast<const QChar *>(input.data()), input.size() / 2);
}

// The input cut at every 0x01 byte, at most `count` pieces.
inline QList<QByteArrayView> pieces(QByteArrayView input, qsizetype count)
{
    QList<QByteArrayView> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < input.size() && out.size() + 1 < count; ++i) {
        if (input[i] == '\x01') {
            out << input.sliced(start, i - start);
            start = i + 1;
        }
    }
    out << input.sliced(start);
    return out;
}

// A property that does not hold is a finding: abort so that libFuzzer keeps the input.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace lumetra::fuzz
