/*
 * Keeps the fixed height of a plain-text editor in step with its wrapped text. A new document
 * size, a resize and new line limits all lead to refit, which turns the document height into a
 * clamped number of lines and acts only when the result differs. In one-paragraph mode, line
 * breaks are kept out at two entrances: key presses and inserted mime data.
 */
#include "style/GrowingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

GrowingTextEdit::GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // refit divides the document height by the line height, so a margin would be counted as text.
    document()->setDocumentMargin(0);
    setLineLimits(minimumLines, maximumLines);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { refit(); });
}

void GrowingTextEdit::setLineLimits(int minimumLines, int maximumLines)
{
    // Keeps 1 <= minimum <= maximum, which std::clamp in refit relies on.
    m_minimumLines = std::max(1, minimumLines);
    m_maximumLines = std::max(m_minimumLines, maximumLines);
    refit();
}

int GrowingTextEdit::lineHeight() const { return fontMetrics().lineSpacing(); }

int GrowingTextEdit::visibleLines() const
{
    return std::max(1, int(std::lround(qreal(viewport()->height()) / lineHeight())));
}

QSize GrowingTextEdit::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), m_height > 0 ? m_height : m_minimumLines * lineHeight()};
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    // A new width wraps the text differently, so the base class lays it out before the height is
    // taken.
    QTextEdit::resizeEvent(event);
    refit();
}

void GrowingTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_oneParagraph && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        emit returnPressed();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!m_oneParagraph || !source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // The pair goes first so that one Windows line break becomes one space; replaced singly, it
    // would leave two.
    text.replace(u"\r\n"_s, u" "_s);
    for (const char16_t breaking : {u'\n', u'\r', u'\u2028', u'\u2029', u'\v', u'\f'})
        text.replace(QChar(breaking), u' ');
    textCursor().insertText(text);
    ensureCursorVisible();
}

void GrowingTextEdit::refit()
{
    const int lh = lineHeight();
    const qreal content = document()->size().height();
    // Up to a quarter of a line of excess is ignored. With a line height of 20, a content height
    // of 41 gives 2.05 - 0.25 = 1.8 and so 2 lines; without the allowance it would be 3.
    const int lines =
        std::clamp(int(std::ceil(content / lh - 0.25)), m_minimumLines, m_maximumLines);
    const int height = lines * lh + 2 * frameWidth();
    if (height != m_height) {
        // Stored before setFixedHeight, which can bring resizeEvent and refit back in; the nested
        // call then finds the height unchanged and stops.
        m_height = height;
        setFixedHeight(height);
        updateGeometry();
    }
}

} // namespace lumetra
