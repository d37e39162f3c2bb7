/*
 * Lays out and paints Markdown through one QTextDocument, which measuring and painting share.
 * showMarkdown() fills it and asks for a new layout pass; the parent's layout then calls
 * heightForWidth(), and paintEvent() draws the result.
 */
#include "app/style/DocumentMarkdownPreview.h"

#include "app/style/StudioStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>

#include <cmath>

namespace lumetra {

DocumentMarkdownPreview::DocumentMarkdownPreview(QWidget *parent)
    : MarkdownPreviewView(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_document.setDocumentMargin(0);
    m_document.setIndentWidth(18);
}

void DocumentMarkdownPreview::showMarkdown(const QString &markdown, qreal pixelSize, const QString &placeholder)
{
    m_document.setDefaultFont(StudioStyle::font(pixelSize));
    m_document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Tests the rendered text, so Markdown that yields only blanks also shows the placeholder,
    // which is set as plain text and not parsed as Markdown.
    if (m_document.toPlainText().trimmed().isEmpty())
        m_document.setPlainText(placeholder);
    ++m_renders;
    updateGeometry();
    update();
}

int DocumentMarkdownPreview::heightForWidth(int width) const
{
    m_document.setTextWidth(width);
    // Rounded up so the last line is not cut: 40.2 becomes 41.
    return int(std::ceil(m_document.size().height()));
}

QSize DocumentMarkdownPreview::sizeHint() const
{
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void DocumentMarkdownPreview::applyColors()
{
    update();
}

void DocumentMarkdownPreview::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    MarkdownPreviewView::changeEvent(event);
}

void DocumentMarkdownPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // heightForWidth() may have left the shared document at a trial width, so the real one is set
    // again before drawing.
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document layout draws with the Text role, while this widget sits on a window background,
    // hence WindowText.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    context.clip = QRectF(rect());
    m_document.documentLayout()->draw(&p, context);
}

} // namespace lumetra
