/*
 * Stores the composer's text and signals its changes: replace() moves a counter so the view
 * reloads, while syncFromEditor() stores what the view already shows.
 */
#include "assistant/panel/AssistantDraft.h"

#include <algorithm>

namespace lumetra {

bool AssistantDraft::containsVisibleText(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

void AssistantDraft::setText(const QString &text)
{
    m_text = text;
    const bool hasText = containsVisibleText(text);
    // Typing "a" then "ab" emits once; going back to blanks emits false.
    if (hasText != m_hasText) {
        m_hasText = hasText;
        emit hasTextChanged(hasText);
    }
}

void AssistantDraft::replace(const QString &text, bool focus)
{
    // Stored first, so a slot on revisionChanged reads the new text.
    setText(text);
    emit revisionChanged(++m_revision);
    if (focus)
        requestFocus();
}

void AssistantDraft::syncFromEditor(const QString &text) { setText(text); }

void AssistantDraft::requestFocus() { emit focusRequested(++m_focusRequest); }

} // namespace lumetra
