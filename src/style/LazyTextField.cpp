/*
 * Shows text as painted lines at rest and creates a GrowingTextEdit only while the text is edited.
 * A null m_editor means rest. A left click or incoming focus goes through activate to
 * setEditing(true); focus leaving the editor, or disabling the field, ends in setEditing(false).
 * m_text holds the text in both states: typing is copied into it, and setText passes it on to an
 * open editor. The resting lines are cached by width and serve both the height queries and the
 * painting.
 */
#include "style/LazyTextField.h"

#include "style/GrowingTextEdit.h"
#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace lumetra {

LazyTextField::LazyTextField(const QString &placeholder, const QFont &font, int minimumEditingLines,
                             int maximumEditingLines, int restingLines, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(placeholder)
    , m_font(font)
    , m_minimumEditingLines(minimumEditingLines)
    , m_maximumEditingLines(maximumEditingLines)
    , m_restingLines(std::max(1, restingLines))
{
    StudioAccessibility::ensureInstalled();
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(placeholder);
    setCursor(Qt::IBeamCursor);
    updateFocusPolicy();
}

bool LazyTextField::editing() const { return !m_editor.isNull(); }

GrowingTextEdit *LazyTextField::editor() const { return m_editor.data(); }

void LazyTextField::setText(const QString &text)
{
    // A handler that passes the text from textEdited straight back ends here, so the cursor of the
    // open editor is not disturbed.
    if (text == m_text)
        return;
    m_text = text;
    // The cached layouts are looked up by width alone, so both must go when the text changes.
    m_resting[0] = m_resting[1] = {};
    if (m_editor && m_editor->toPlainText() != text) {
        // Blocked so that textEdited reports only edits made in the editor. The document is an
        // object of its own and still signals its size, so the editor's height follows.
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(text);
    }
    updateGeometry();
    update();
}

// While an editor is open it takes the focus itself, and this widget leaves the Tab order. Called
// whenever the enabled state or m_editor changes.
void LazyTextField::updateFocusPolicy()
{
    // Focusable at rest only while enabled, so Tab can enter it.
    setFocusPolicy(isEnabled() && !m_editor ? Qt::StrongFocus : Qt::NoFocus);
}

bool LazyTextField::activate()
{
    if (!isEnabled())
        return false;
    setEditing(true);
    return true;
}

void LazyTextField::setEditing(bool editing)
{
    if (editing == this->editing())
        return;
    if (editing) {
        if (!isEnabled())
            return;
        m_editor = new GrowingTextEdit(m_minimumEditingLines, m_maximumEditingLines, this);
        m_editor->setFont(m_font);
        m_editor->setPlaceholderText(m_placeholder);
        m_editor->setAccessibleName(m_placeholder);
        // Filled before textChanged is connected, so opening the editor does not count as an edit.
        m_editor->setPlainText(m_text);
        m_editor->installEventFilter(this);
        connect(m_editor, &QTextEdit::textChanged, this, [this] {
            const QString now = m_editor->toPlainText();
            if (now == m_text)
                return;
            m_text = now;
            // The resting text shown after editing is laid out anew from what was typed.
            m_resting[0] = m_resting[1] = {};
            emit textEdited(now);
        });
        m_editor->setOneParagraph(m_oneLine);
        connect(m_editor, &GrowingTextEdit::returnPressed, this, [this] {
            // Return acts as Tab: the editor lets Tab change the focus, and the resulting FocusOut
            // ends the editing through eventFilter.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(m_editor, &tab);
        });
        m_editor->setGeometry(rect());
        updateFocusPolicy();
        // A child created after its parent was shown stays hidden until it is shown itself.
        m_editor->show();
        QPointer<GrowingTextEdit> editor = m_editor;
        // Focus is given once the current event is done. Editing may have ended by then, so the
        // pointer is guarded and checked.
        QTimer::singleShot(0, this, [editor] {
            if (!editor)
                return;
            editor->setFocus(Qt::OtherFocusReason);
            editor->moveCursor(QTextCursor::End);
        });
    } else {
        // Taking the editor down moves the focus, which may land on this widget; the flag keeps
        // focusInEvent from opening a new editor at once.
        m_leaving = true;
        GrowingTextEdit *editor = m_editor;
        // Cleared before the focus moves, so that code reached from there already sees the field
        // at rest. The filter is removed for the same reason: the FocusOut caused here must not
        // schedule another end of editing.
        m_editor = nullptr;
        editor->removeEventFilter(this);
        editor->clearFocus();
        editor->hide();
        // Deleted later because this can run inside one of the editor's own signals, for example
        // when a textEdited handler disables the field.
        editor->deleteLater();
        updateFocusPolicy();
        m_leaving = false;
    }
    updateGeometry();
    update();
    emit editingChanged(editing);
}

// refit in the editor calls updateGeometry, which posts a LayoutRequest to this widget as its
// parent.
bool LazyTextField::event(QEvent *event)
{
    // The text field grew or shrank with its text: so does this field.
    if (event->type() == QEvent::LayoutRequest && m_editor)
        updateGeometry();
    return QWidget::event(event);
}

void LazyTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width follows this field; the height is the one the editor has fixed for itself.
    if (m_editor)
        m_editor->setGeometry(0, 0, width(), m_editor->sizeHint().height());
}

bool LazyTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A menu or another window taking the keyboard for a while does not end editing.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, this, [this] {
                // Looked at again after the event has been handled, as the focus may have come
                // back or the editor may be gone.
                if (m_editor && !m_editor->hasFocus())
                    setEditing(false);
            });
    }
    return QWidget::eventFilter(watched, event);
}

void LazyTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && activate()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LazyTextField::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A window handing focus back on activation is not the user choosing this text.
    if (!m_leaving && !m_editor && event->reason() != Qt::ActiveWindowFocusReason)
        activate();
}

void LazyTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Text typed so far is kept, since m_text was updated with each change.
        if (!isEnabled() && m_editor)
            setEditing(false);
        updateFocusPolicy();
    }
    QWidget::changeEvent(event);
}

QStringList LazyTextField::restingLayout(int width) const { return resting(width).lines; }

// Two slots, the latest first. A layout that alternates between widths 200 and 300 finds both
// there and nothing is laid out again; a third width replaces the older one. The reference is good
// until the next call with another width or a change of text.
const LazyTextField::Resting &LazyTextField::resting(int width) const
{
    // Layouts ask for the height at the same widths again and again; the text changes rarely.
    if (m_resting[0].width == width)
        return m_resting[0];
    if (m_resting[1].width != width)
        m_resting[1] = layOut(width);
    std::swap(m_resting[0], m_resting[1]);
    return m_resting[0];
}

// Breaks the text, or the placeholder when it is empty, into at most m_restingLines lines. A width
// of 0 or less gives no lines.
LazyTextField::Resting LazyTextField::layOut(int width) const
{
    const QString shown = m_text.isEmpty() ? m_placeholder : m_text;
    Resting out{width, {}, {}};
    QStringList &lines = out.lines;
    if (width <= 0)
        return out;
    const QFontMetrics metrics(m_font);
    const QStringList paragraphs = shown.split(u'\n');
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &paragraph = paragraphs.at(pi);
        QTextLayout layout(paragraph, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            any = true;
            // The line has no length until its width is set; textLength below and the start of the
            // next line depend on it.
            line.setLineWidth(width);
            // With two lines allowed and the text "a\nb\nc", "a" fills the first line and the
            // second gets "b c", elided if it is too wide. `rest` keeps that text unelided, also
            // when all of it fits.
            if (lines.size() + 1 == m_restingLines) {
                // The last allowed line takes the rest of the text, elided.
                QString rest = paragraph.mid(line.textStart());
                const bool more = pi + 1 < paragraphs.size();
                if (more)
                    rest += u' ' + paragraphs.mid(pi + 1).join(u' ');
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                out.rest = rest;
                layout.endLayout();
                return out;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // A paragraph that yields no line still takes up one empty line.
        if (!any)
            lines.append(QString());
        if (lines.size() >= m_restingLines)
            break;
    }
    return out;
}

QSize LazyTextField::sizeHint() const
{
    // While editing, the hint keeps the width the field already has, with 100 as the least.
    if (m_editor)
        return {std::max(width(), 100), m_editor->sizeHint().height()};
    const QFontMetrics metrics(m_font);
    const QString shown = m_text.isEmpty() ? m_placeholder : m_text;
    // Only the first paragraph sets the ideal width. One 500 wide is capped at 400, and the height
    // is then that of the text wrapped to 400.
    const int w = std::min(metrics.horizontalAdvance(shown.section(u'\n', 0, 0)) + 2, 400);
    return {w, heightForWidth(w)};
}

QSize LazyTextField::minimumSizeHint() const
{
    if (m_editor)
        return {0, m_editor->sizeHint().height()};
    return {0, QFontMetrics(m_font).lineSpacing()};
}

bool LazyTextField::hasHeightForWidth() const { return true; }

int LazyTextField::heightForWidth(int width) const
{
    if (m_editor)
        return m_editor->sizeHint().height();
    // At least one line, as the layout is empty for a width of 0 or less.
    const qsizetype lines = std::max<qsizetype>(1, restingLayout(width).size());
    return int(lines) * QFontMetrics(m_font).lineSpacing();
}

void LazyTextField::setRestingLinePainter(RestingLinePainter painter)
{
    m_linePainter = std::move(painter);
    update();
}

void LazyTextField::paintEvent(QPaintEvent *)
{
    if (m_editor)
        return;
    QPainter p(this);
    p.setFont(m_font);
    const Appearance a = StudioStyle::appearanceOf(palette());
    QColor color =
        m_text.isEmpty() ? StudioStyle::tertiary(a) : palette().color(QPalette::WindowText);
    // Only real text takes the disabled colour; the placeholder keeps its tertiary one.
    if (!isEnabled() && !m_text.isEmpty())
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(color);
    const QFontMetrics metrics(m_font);
    int y = 0;
    const Resting &layout = resting(width());
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        const QString &line = layout.lines.at(i);
        const QRect box(0, y, width(), metrics.lineSpacing());
        // On the last allowed line a custom painter receives the unelided rest with `cut` set and
        // has to fit it into the box itself, whereas drawText gets the line already elided.
        const bool cut = i + 1 == layout.lines.size() && !layout.rest.isNull();
        if (m_linePainter && !m_text.isEmpty())
            m_linePainter(p, box, cut ? layout.rest : line, cut);
        else
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        // The same step as in heightForWidth, so the lines exactly fill the height asked for.
        y += metrics.lineSpacing();
    }
}

} // namespace lumetra
