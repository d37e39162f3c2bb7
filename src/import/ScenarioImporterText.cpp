/*
 * Reads a file's bytes under a size cap, and turns bytes into well-formed text. The two halves are
 * independent: readFile() knows nothing of encodings, while text() picks a decoder by the first
 * two bytes and then cleans up the result. Both decoders leave a byte-order mark in their output,
 * so that text() is the one place that drops it.
 */
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioImporter {

namespace {

ScenarioError encodingError()
{
    return ScenarioError::invalid(
        L10n::tr(u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s));
}

// Qt's UTF-16 decoder lets lone surrogates through; these files must be well formed.
QString strictUtf16(QByteArrayView bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        throw encodingError();
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    QString out(units, Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < units; ++i) {
        const uchar a = p[2 * i], b = p[2 * i + 1];
        // Composing units byte by byte makes the host's byte order irrelevant: FE FF read as
        // big-endian and FF FE as little-endian both give U+FEFF.
        dst[i] = QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    for (qsizetype i = 0; i < units; ++i) {
        const QChar c = dst[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= units || !dst[i + 1].isLowSurrogate())
                throw encodingError();
            // Steps over the low half just checked, which the next turn would otherwise take for a
            // lone one.
            ++i;
        } else if (c.isLowSurrogate()) {
            throw encodingError();
        }
    }
    return out;
}

QString strictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error; ConvertInitialBom keeps the mark for
    // text() to drop.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    // The decoding happens in the conversion to QString, so hasError() means something only after
    // this line.
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        throw encodingError();
    return out;
}

// The text without its first `skip` units, CR LF and lone CR as LF: in place, the text between
// line ends moved as blocks.
QString normaliseLineEnds(QString text, qsizetype skip)
{
    if (skip == 0 && !text.contains(u'\r'))
        return text;
    QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0;
    qsizetype from = skip;
    // Each turn moves one line and writes its LF. out never gets ahead of from, so no unread unit
    // is overwritten. The six units a, CR, LF, b, CR, c become the five a, LF, b, LF, c.
    for (;;) {
        const qsizetype cr = QStringView(data + from, n - from).indexOf(u'\r');
        const qsizetype length = cr < 0 ? n - from : cr;
        std::memmove(data + out, data + from, size_t(length) * sizeof(QChar));
        out += length;
        if (cr < 0)
            break;
        from += cr + 1;
        data[out++] = u'\n';
        if (from < n && data[from] == u'\n')
            ++from;
    }
    text.truncate(out);
    return text;
}

ScenarioError unreadable()
{
    return ScenarioError::invalid(L10n::tr(u"Impossible de lire ce document."_s));
}

} // namespace

QString text(QByteArrayView bytes)
{
    QString decoded;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        decoded = strictUtf16(bytes, false);
    else if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF)
        decoded = strictUtf16(bytes, true);
    else
        decoded = strictUtf8(bytes);
    const bool signature = !decoded.isEmpty() && decoded.front() == QChar(0xFEFF);
    return normaliseLineEnds(std::move(decoded), signature ? 1 : 0);
}

QByteArray readFile(const QString &path)
{
    // Non-blocking open so that a FIFO cannot hang the caller; the type is checked on the open
    // descriptor, so the file cannot be swapped between the check and the read.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw unreadable();
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        throw unreadable();
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw ScenarioError::invalid(L10n::tr(u"Impossible de lire ce document."_s));
    }
    // One byte over the limit is enough to tell an oversized file from one of exactly
    // maximumBytes.
    constexpr qsizetype cap = maximumBytes + 1;
    QByteArray bytes;
    bytes.resize(std::min<qsizetype>(cap, info.st_size > 0 ? qsizetype(info.st_size) : 0));
    qsizetype filled = 0;
    for (;;) {
        // An unchanged file comes through here too: its buffer is full after st_size bytes, and
        // the added room lets the next read() return 0 for the end. A file reporting size 0 starts
        // here.
        if (filled == bytes.size()) {
            if (bytes.size() >= cap)
                break;
            // The file grew since fstat; keep reading up to the cap.
            bytes.resize(std::min<qsizetype>(cap, bytes.size() + 65536));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            // A signal interrupted the call before any byte arrived, so the same read is tried
            // again.
            if (errno == EINTR)
                continue;
            ::close(fd);
            throw unreadable();
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

} // namespace lumetra::ScenarioImporter
