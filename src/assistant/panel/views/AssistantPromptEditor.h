#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class QMenu;

namespace lumetra {

class AssistantDraft;
class PromptSpellingHighlighter;
class SpellChecker;

// The composer's text view: plain text only, Return sends, Shift, Alt or Meta with Return break
// the line, and it grows with its text from minimumHeight to maximumHeight, then scrolls. The
// text flows both ways with the draft: typing syncs it without a reload; a new draft revision
// reloads the view with the caret at the end. Misspelled words are underlined while the text is
// at most spellCheckingLimit units long; longer texts would make every keystroke slow.
class AssistantPromptEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr qreal minimumHeight = 26;
    static constexpr qreal maximumHeight = 152;
    // Texts this long, or with this many line feeds, take maximumHeight without measuring.
    static constexpr qsizetype unmeasuredLength = 2001;
    static constexpr int unmeasuredLineFeeds = 8;
    static constexpr int horizontalInset = 2;
    static constexpr int verticalInset = 4;
    static constexpr qsizetype spellCheckingLimit = 4000;

    explicit AssistantPromptEditor(AssistantDraft &draft, QWidget *parent = nullptr);

    void setPlaceholder(const QString &placeholder);
    // Read-only while a request runs; Return then does nothing.
    void setDisabled(bool disabled);
    bool disabled() const { return m_disabled; }

    qreal preferredHeight(qreal width) const;
    qreal lastHeight() const { return m_lastHeight; }
    bool composing() const { return m_composing; }
    bool spellChecking() const { return m_spellChecking; }

    // The standard menu, led by the spelling suggestions for a misspelled word under pos.
    QMenu *createContextMenu(const QPoint &pos);

signals:
    void submitRequested();
    // Each new preferred height, once it differs from the last by a point or more.
    void heightChanged(qreal height);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void loadDraft();
    void serveFocus();
    void reportHeight(qreal width);
    void updateSpellChecking();

    QPointer<AssistantDraft> m_draft;
    const SpellChecker &m_speller;
    PromptSpellingHighlighter *m_highlighter = nullptr;
    bool m_spellChecking = true;
    bool m_disabled = false;
    bool m_composing = false;
    bool m_loading = false;
    qreal m_lastHeight = minimumHeight;
    qreal m_lastWidth = 0;
};

} // namespace lumetra
