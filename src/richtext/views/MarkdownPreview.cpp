/*
 * Swaps a single child widget to suit the current text: a faint label for blank text, a native
 * view for plain Markdown, a web page for math. setContent() stores the new values and calls
 * rebuild(), which picks the mode and either updates the live child or replaces it. changeEvent()
 * also goes through rebuild(), and applyMath() refills an existing page.
 */
#include "richtext/views/MarkdownPreview.h"

#include "richtext/RichText.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "richtext/views/RichWebView.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr double kTertiaryAlpha = 0.3;

} // namespace

MarkdownPreview::MarkdownPreview(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    rebuild(true);
}

MarkdownPreview::MarkdownPreview(const QString &text, double fontSize, const QString &placeholder,
                                 QWidget *parent)
    : MarkdownPreview(parent)
{
    setContent(text, fontSize, placeholder);
}

void MarkdownPreview::setContent(const QString &text, double fontSize, const QString &placeholder)
{
    if (m_built && text == m_text && fontSize == m_fontSize && placeholder == m_placeholder)
        return;
    m_text = text;
    m_fontSize = fontSize;
    m_placeholder = placeholder;
    rebuild(false);
}

void MarkdownPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label and the page receive their font and colours when they are filled, so a theme
    // change has to fill them again. Native mode is left out of this.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) &&
        m_mode != Mode::Native && m_built)
        rebuild(true);
}

void MarkdownPreview::rebuild(bool force)
{
    m_built = true;
    const Mode mode = m_text.trimmed().isEmpty()       ? Mode::Placeholder
                      : RichText::containsMath(m_text) ? Mode::Math
                                                       : Mode::Native;
    // Placeholder mode matches neither branch, so an unforced change still falls through and
    // builds a new label.
    if (!force && mode == m_mode && m_child) {
        if (mode == Mode::Math) {
            applyMath();
            return;
        }
        if (mode == Mode::Native) {
            static_cast<NativeMarkdownPreview *>(m_child)->showMarkdown(m_text, m_fontSize,
                                                                        m_placeholder);
            return;
        }
    }
    // A math page survives even a forced rebuild and is refilled below. In other cases the old
    // child goes first, and deleting it also takes it out of the layout.
    if (m_child && !(mode == Mode::Math && m_mode == Mode::Math)) {
        delete m_child;
        m_child = nullptr;
    }
    m_mode = mode;
    switch (mode) {
    case Mode::Placeholder: {
        auto *label = new QLabel(m_placeholder, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        QFont f = font();
        // Pixels become points for this screen: 13 px at 96 dpi gives 13 * 72 / 96 = 9.75 pt.
        f.setPointSizeF(m_fontSize * 72.0 / logicalDpiY());
        label->setFont(f);
        QPalette faint = label->palette();
        QColor colour = faint.color(QPalette::WindowText);
        colour.setAlphaF(colour.alphaF() * kTertiaryAlpha);
        faint.setColor(QPalette::WindowText, colour);
        label->setPalette(faint);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_child = label;
        break;
    }
    case Mode::Native: {
        auto *view = new NativeMarkdownPreview(this);
        view->showMarkdown(m_text, m_fontSize, m_placeholder);
        m_child = view;
        break;
    }
    case Mode::Math:
        if (m_child) {
            applyMath();
            return;
        }
        // A new page starts from the minimum, not from the height an earlier page reported.
        m_mathHeight = kMinimumMathHeight;
        RichWebContent content;
        content.body = RichText::html(m_text);
        content.fontSize = m_fontSize;
        content.contentHeight = m_mathHeight;
        content.style = RichWebStyle::fromPalette(palette(), font());
        auto *view = new RichWebView(std::move(content), this);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view->setFixedHeight(int(kMinimumMathHeight));
        // Rounding up keeps the last pixel row visible: a reported 31.2 gives 32, while 12 is
        // raised to 20. m_mathHeight keeps the unrounded value.
        connect(view, &RichWebView::contentHeightChanged, this, [this, view](double height) {
            m_mathHeight = height;
            view->setFixedHeight(int(std::ceil(std::max(height, kMinimumMathHeight))));
        });
        m_child = view;
        break;
    }
    layout()->addWidget(m_child);
}

void MarkdownPreview::applyMath()
{
    RichWebContent content;
    content.body = RichText::html(m_text);
    content.fontSize = m_fontSize;
    // Passing the last reported height lets the page start from its present size instead of the
    // minimum.
    content.contentHeight = m_mathHeight;
    content.style = RichWebStyle::fromPalette(palette(), font());
    static_cast<RichWebView *>(m_child)->apply(std::move(content));
}

} // namespace lumetra
