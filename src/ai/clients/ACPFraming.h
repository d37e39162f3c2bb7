#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace lumetra {

// Cuts an agent's output into message lines as it arrives. Each byte is scanned once however
// the output is split, and no message is held beyond the bound.
class ACPFraming
{
public:
    // A line with its line feed may take `maximumBytes`.
    explicit ACPFraming(qsizetype maximumBytes);

    void append(QByteArrayView bytes);
    // The next complete line without its line feed (empty lines included), valid until the next
    // call; nothing once only an unfinished line is left. Throws ScenarioError "La réponse du
    // service est trop volumineuse." for a line past the bound, finished or not.
    std::optional<QByteArrayView> takeLine();

private:
    qsizetype m_maximum = 0;
    QByteArray m_buffer;
    // Where the next line starts, and how far the bytes after it are known to hold no line feed.
    qsizetype m_start = 0;
    qsizetype m_scanned = 0;
};

} // namespace lumetra
