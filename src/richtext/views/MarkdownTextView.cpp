/*
 * Keeps a plain-text editor and an outside draft in step, in both directions. Outside text enters
 * through setBoundText(), which edits only the differing stretch and stays silent; typing and the
 * controller's replace() calls end in onTextChanged(), which emits textEdited(). m_bound holds the
 * last value both sides agreed on and is what stops echoes. The view registers itself with the
 * controller on construction and withdraws on destruction.
 */
#include "richtext/views/MarkdownTextView.h"

#include "richtext/MarkdownEditorController.h"
#include "richtext/TextSelectionShift.h"
#include "style/StudioStyle.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

MarkdownTextView::MarkdownTextView(MarkdownEditorController *controller, const QString &placeholder,
                                   qreal fontSize, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_controller(controller)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    setFont(StudioStyle::font(fontSize));
    setViewportMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    viewport()->setAutoFillBackground(false);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    applyColors();
    connect(this, &QPlainTextEdit::textChanged, this, &MarkdownTextView::onTextChanged);
    if (m_controller)
        m_controller->setTextView(this);
}

MarkdownTextView::~MarkdownTextView()
{
    // Another view may have registered since, and its registration must not be cleared.
    if (m_controller && m_controller->textView() == this)
        m_controller->setTextView(nullptr);
}

void MarkdownTextView::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, StudioStyle::primary(StudioStyle::appearanceOf(p)));
    p.setColor(QPalette::PlaceholderText, StudioStyle::tertiary(StudioStyle::appearanceOf(p)));
    setPalette(p);
}

void MarkdownTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // applyColors() sets the palette, which raises PaletteChange again; the flag stops that from
    // recursing.
    if (event->type() == QEvent::PaletteChange && !m_settingPalette) {
        m_settingPalette = true;
        applyColors();
        m_settingPalette = false;
    }
}

QString MarkdownTextView::text() const { return toPlainText(); }

TextRange MarkdownTextView::selection() const
{
    const QTextCursor c = textCursor();
    return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

// `range` refers to the text before the edit and must lie within it; `selection` refers to the
// text after it and is clamped. A read-only view changes nothing and returns false.
bool MarkdownTextView::replace(TextRange range, const QString &replacement, TextRange selection)
{
    if (isReadOnly())
        return false;
    QTextCursor c(document());
    c.setPosition(int(range.location));
    c.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    c.insertText(replacement);
    // The count includes the final paragraph mark, so "abc" counts 4 and its last caret position
    // is 3.
    const int end = document()->characterCount() - 1;
    QTextCursor selected(document());
    selected.setPosition(std::clamp(int(selection.location), 0, end));
    selected.setPosition(std::clamp(int(selection.end()), 0, end), QTextCursor::KeepAnchor);
    setTextCursor(selected);
    ensureCursorVisible();
    return true;
}

void MarkdownTextView::focus()
{
    if (window() && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void MarkdownTextView::setBoundText(const QString &text)
{
    const QString shown = toPlainText();
    m_bound = text;
    if (shown == text)
        return;
    // The selection has to be read before the edit below moves it.
    const TextRange kept = TextSelectionShift::adjusted(selection(), shown, text);
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(shown.size(), text.size());
    while (prefix < shorter && shown[prefix] == text[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Stopping at `shorter - prefix` keeps the two matches from overlapping. From "aa" to "aaa"
    // the prefix is 2 and the suffix 0, so one "a" is inserted at 2. From "abcd" to "abXd" they
    // are 2 and 1, so only "c" is replaced.
    while (suffix < shorter - prefix &&
           shown[shown.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    // textChanged fires inside insertText(), so the flag must be up around it or the outside value
    // would be reported as a user edit.
    m_settingBound = true;
    QTextCursor c(document());
    c.setPosition(int(prefix));
    c.setPosition(int(shown.size() - suffix), QTextCursor::KeepAnchor);
    c.insertText(text.mid(prefix, text.size() - suffix - prefix));
    m_settingBound = false;
    QTextCursor selected(document());
    selected.setPosition(int(kept.location));
    selected.setPosition(int(kept.end()), QTextCursor::KeepAnchor);
    setTextCursor(selected);
}

void MarkdownTextView::onTextChanged()
{
    if (m_settingBound)
        return;
    QString now = toPlainText();
    // A change signal that leaves the plain text equal to the bound value is not an edit.
    if (now == m_bound)
        return;
    m_bound = std::move(now);
    emit textEdited(m_bound);
}

void MarkdownTextView::keyPressEvent(QKeyEvent *event)
{
    // Shortcuts come first, so a matching key never reaches the editor's own handling.
    if (m_controller && hasFocus())
        if (const auto action = MarkdownActions::matching(*event)) {
            m_controller->perform(*action);
            event->accept();
            return;
        }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return with Ctrl or Alt, or in a read-only view, goes to the base class. Shift skips only
    // the list continuation.
    if (isReturn && !isReadOnly() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (!(event->modifiers() & Qt::ShiftModifier) && m_controller &&
            m_controller->continueList()) {
            event->accept();
            return;
        }
        // A plain line break: Qt would put a line separator for Shift+Return.
        textCursor().insertText(u"\n"_s);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MarkdownTextView::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    if (!m_focusOnAppear)
        return;
    m_focusOnAppear = false;
    // The focus waits for the next turn of the event loop, after the show has been handled. With
    // `this` as context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        moveCursor(QTextCursor::End);
    });
}

} // namespace lumetra
