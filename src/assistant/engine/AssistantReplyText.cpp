/*
 * Cuts text at grapheme boundaries: for "e", a combining accent and "a", a count of 1 keeps the
 * first two code units.
 */
#include "assistant/engine/AssistantReplyText.h"

#include <QTextBoundaryFinder>

namespace lumetra::AssistantConversation {

QString firstCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype i = 0; i < count; ++i) {
        if (graphemes.toNextBoundary() < 0)
            return text;
    }
    const qsizetype end = graphemes.position();
    return end < 0 ? text : text.first(end);
}

} // namespace lumetra::AssistantConversation
