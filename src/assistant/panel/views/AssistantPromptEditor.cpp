/*
 * Edits the draft as plain text, grows with it between two heights, marks misspellings and turns
 * Return into a request to send. Text flows both ways: an edit goes to the draft through
 * syncFromEditor(), and a new draft revision comes back through loadDraft(), with m_loading
 * keeping the second from setting off the first. A change of text or width leads to
 * reportHeight(), whose heightChanged signal sets the editor's own fixed height. Spell checking
 * stops beyond a length limit, for both the underlines and the suggestions in the context menu.
 */
#include "assistant/panel/views/AssistantPromptEditor.h"

#include "assistant/panel/AssistantDraft.h"
#include "model/L10n.h"
#include "platform/SpellChecker.h"
#include "style/StudioStyle.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Twice the padding a line keeps on each side inside the text box.
constexpr qreal sideAllowance = 10;
constexpr qreal measuringHeight = 192;
constexpr int shownSuggestions = 6;

} // namespace

class PromptSpellingHighlighter : public QSyntaxHighlighter
{
public:
    PromptSpellingHighlighter(const SpellChecker &speller, QTextDocument *document)
        : QSyntaxHighlighter(document)
        , m_speller(speller)
    {
        m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        m_format.setUnderlineColor(QColor(0xff, 0x3b, 0x30));
    }

    // Rehighlighting is what makes the change visible: when disabled, highlightBlock() sets no
    // format, which wipes the underlines already drawn.
    void setEnabled(bool enabled)
    {
        m_enabled = enabled;
        rehighlight();
    }

protected:
    void highlightBlock(const QString &text) override
    {
        if (!m_enabled)
            return;
        for (const SpellChecker::Word &w : m_speller.misspellings(text))
            setFormat(int(w.start), int(w.length), m_format);
    }

private:
    const SpellChecker &m_speller;
    QTextCharFormat m_format;
    bool m_enabled = true;
};

AssistantPromptEditor::AssistantPromptEditor(AssistantDraft &draft, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_draft(&draft)
    , m_speller(SpellChecker::forLanguage(L10n::language()))
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    // Inset plus 5 on each side; preferredHeight() subtracts the same total, two insets plus 10,
    // so that the measured wrapping matches what is shown.
    setViewportMargins(horizontalInset + int(sideAllowance / 2), verticalInset,
                       horizontalInset + int(sideAllowance / 2), verticalInset);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    setFont(StudioStyle::font(TextStyle::Body));
    setFixedHeight(int(minimumHeight));
    m_highlighter = new PromptSpellingHighlighter(m_speller, document());
    // Attaching queues a first pass that holds back every pass until it runs; run it now so that
    // the text loaded below is checked at once.
    QCoreApplication::sendPostedEvents(m_highlighter, QEvent::MetaCall);

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Comes before the m_loading test because loaded text can cross the length limit too.
        updateSpellChecking();
        if (m_loading || !m_draft)
            return;
        m_draft->syncFromEditor(toPlainText());
        reportHeight(width());
    });
    connect(&draft, &AssistantDraft::revisionChanged, this, &AssistantPromptEditor::loadDraft);
    connect(&draft, &AssistantDraft::focusRequested, this, &AssistantPromptEditor::serveFocus);
    connect(this, &AssistantPromptEditor::heightChanged, this, [this](qreal height) {
        setFixedHeight(int(height));
        // Only the tallest editor scrolls; below it the text always fits.
        setVerticalScrollBarPolicy(height >= maximumHeight ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    });
    updateSpellChecking();
    loadDraft();
}

void AssistantPromptEditor::setPlaceholder(const QString &placeholder)
{
    if (placeholderText() == placeholder)
        return;
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
}

// Hides the QWidget slot of the same name and makes the text read-only instead, so it can still be
// read. A read-only editor does not grey its text by itself, hence the palette.
void AssistantPromptEditor::setDisabled(bool disabled)
{
    if (disabled == m_disabled)
        return;
    m_disabled = disabled;
    setReadOnly(disabled);
    QPalette p = palette();
    p.setColor(QPalette::Text, disabled ? StudioStyle::secondary(StudioStyle::appearanceOf(p))
                                        : StudioStyle::primary(StudioStyle::appearanceOf(p)));
    setPalette(p);
}

qreal AssistantPromptEditor::preferredHeight(qreal width) const
{
    const QString text = toPlainText();
    if (text.isEmpty())
        return minimumHeight;
    // Text this long, or with enough line feeds, is given the maximum without being laid out,
    // which would cost time at each keystroke.
    if (text.size() >= unmeasuredLength)
        return maximumHeight;
    int lineFeeds = 0;
    for (QChar c : text) {
        if (c == u'\n' && ++lineFeeds == unmeasuredLineFeeds)
            return maximumHeight;
    }
    // A very narrow editor is measured as if 40 wide, so a width of zero or less never reaches the
    // metrics.
    const qreal usable = std::max(width - 2 * horizontalInset - sideAllowance, 40.0);
    const QFontMetricsF metrics(font());
    const QRectF box = metrics.boundingRect(QRectF(0, 0, usable, measuringHeight),
                                            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    qreal extra = 0;
    // Makes room for the empty line the caret stands on after a final line feed: an ascent of
    // 12.2, a descent of 3.1 and no leading add 16.
    if (text.endsWith(u'\n'))
        extra = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    const qreal height = std::ceil(2 * verticalInset + box.height() + extra);
    return std::clamp(height, minimumHeight, maximumHeight);
}

void AssistantPromptEditor::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // During composition Return belongs to the input method, to confirm a candidate, and must not
    // send a half-written word.
    if (!isReturn || m_composing) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Ctrl stands where the other platform's Command is, so Ctrl+Return sends too.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) {
        textCursor().insertText(u"\n"_s);
        ensureCursorVisible();
        return;
    }
    // Accepted before the test, so a Return pressed while disabled goes no further up the parents
    // and does not stop a running request.
    event->accept();
    if (m_disabled)
        return;
    emit submitRequested();
}

void AssistantPromptEditor::inputMethodEvent(QInputMethodEvent *event)
{
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

bool AssistantPromptEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void AssistantPromptEditor::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        textCursor().insertText(source->text());
}

void AssistantPromptEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Setting the height brings another resize with the same width, which ends here. m_lastWidth
    // moves only with a report, so small steps add up: from 300, 301 is ignored and 302 is
    // measured.
    if (std::abs(width() - m_lastWidth) >= 2) {
        m_lastWidth = width();
        reportHeight(m_lastWidth);
    }
}

void AssistantPromptEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu *AssistantPromptEditor::createContextMenu(const QPoint &pos)
{
    QMenu *menu = createStandardContextMenu(pos);
    if (!m_spellChecking || isReadOnly())
        return menu;
    const QTextCursor at = cursorForPosition(pos);
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    const QString text = block.text();
    for (const SpellChecker::Word &w : m_speller.misspellings(text)) {
        // Both ends count: a word at 4 of length 3 matches offsets 4 to 7, so a click just after
        // its last letter still finds it.
        if (offset < w.start || offset > w.start + w.length)
            continue;
        // Misspellings count from the block, cursors from the document: in a block at 20 that word
        // spans 24 to 27.
        const int start = block.position() + int(w.start);
        const int end = start + int(w.length);
        QAction *first = menu->actions().value(0);
        const QString word = text.mid(w.start, w.length);
        const QStringList suggestions = m_speller.suggestions(word).mid(0, shownSuggestions);
        for (const QString &suggestion : suggestions) {
            auto *action = new QAction(suggestion, menu);
            connect(action, &QAction::triggered, this, [this, start, end, word, suggestion] {
                QTextCursor cursor(document());
                cursor.setPosition(start);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                // A new draft may have replaced the text while the menu was open.
                if (cursor.selectedText() != word)
                    return;
                cursor.insertText(suggestion);
                setTextCursor(cursor);
            });
            menu->insertAction(first, action);
        }
        if (suggestions.isEmpty()) {
            auto *none = new QAction(L10n::tr(u"Aucune suggestion"_s), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        menu->insertSeparator(first);
        break;
    }
    return menu;
}

void AssistantPromptEditor::updateSpellChecking()
{
    // characterCount() includes the final paragraph separator, so an empty document counts 1 and
    // gives 0 here.
    const bool on = document()->characterCount() - 1 <= spellCheckingLimit;
    if (on == m_spellChecking)
        return;
    m_spellChecking = on;
    m_highlighter->setEnabled(on);
}

void AssistantPromptEditor::loadDraft()
{
    // Equal texts are left alone, as reloading would move the caret to the end.
    if (!m_draft || toPlainText() == m_draft->text())
        return;
    // setPlainText() emits textChanged; the flag keeps the handler from writing the text back to
    // the draft, so the height is reported by hand below.
    m_loading = true;
    setPlainText(m_draft->text());
    m_loading = false;
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    reportHeight(width());
}

void AssistantPromptEditor::serveFocus()
{
    // Waits for the event loop, so that an editor being shown or enabled right now is judged by
    // its state afterwards; the call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_disabled && window() && isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

void AssistantPromptEditor::reportHeight(qreal width)
{
    if (width <= 0)
        return;
    const qreal height = preferredHeight(width);
    if (std::abs(height - m_lastHeight) < 1)
        return;
    m_lastHeight = height;
    emit heightChanged(height);
}

} // namespace lumetra
