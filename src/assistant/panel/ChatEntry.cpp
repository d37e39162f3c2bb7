/*
 * Shortens an entry's text for display by walking its grapheme boundaries, so an accent or a
 * composed emoji is never split.
 */
#include "assistant/panel/ChatEntry.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace lumetra {

QString ChatEntry::preview(qsizetype limit) const
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = -1;
    qsizetype lastBlankStart = -1;
    qsizetype lastBlankOffset = -1;
    qsizetype start = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (count == limit) {
            end = start;
            break;
        }
        const qsizetype next = graphemes.position();
        if (text.at(start).isSpace()) {
            lastBlankStart = start;
            lastBlankOffset = count;
        }
        ++count;
        start = next;
    }
    if (end < 0)
        return text;
    qsizetype cut = end;
    // With a limit of 10, "Bonjour le monde" has its last kept blank at 7, past 5, and becomes
    // "Bonjour…"; cutting at an earlier blank would lose too much.
    if (lastBlankOffset > limit / 2)
        cut = lastBlankStart;
    return QStringView(text).first(cut).trimmed().toString() + u"…"_s;
}

} // namespace lumetra
