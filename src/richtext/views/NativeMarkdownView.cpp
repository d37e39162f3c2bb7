/*
 * Shows parsed Markdown blocks as a column of widgets, mostly labels whose rich text is Qt's own
 * HTML. setRendered keeps the blocks and the font size and calls rebuild, which throws away the
 * old column and asks blockView for one widget per block. Text runs pass through styledHtml on the
 * way, and clicked links come back through openLink. Fonts and colours are fixed when a widget is
 * built, so a palette or font change builds the column again.
 */
#include "richtext/views/NativeMarkdownView.h"

#include "model/L10n.h"
#include "richtext/RichWebCoordinator.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Foreground levels as fractions of the text colour.
constexpr double kSecondaryAlpha = 0.55;
// The quote bar's level; quote text and list markers use the stronger one above.
constexpr double kQuaternaryAlpha = 0.18;
constexpr int kQuoteInset = 11;
constexpr int kQuoteBarWidth = 3;
constexpr int kMarkerSpacing = 6;

// Converts by the widget's vertical resolution: 13 pixels at 96 dots per inch become 9.75 points.
// The widget must not be null.
QFont fontOfPixels(QFont font, double pixels, const QWidget *widget)
{
    font.setPointSizeF(pixels * 72.0 / widget->logicalDpiY());
    return font;
}

// Scales the alpha instead of setting it, so a colour that is already translucent stays in
// proportion: 0.8 faded by 0.55 gives 0.44.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Qt's own HTML of a document built run by run, so no text of the field is ever read as markup.
QString styledHtml(const RichText::Styled &styled, const QFont &font, double lineSpacing,
                   const QColor &link)
{
    QTextDocument doc;
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    // Adds the distance between lines on top of their natural height, so larger fonts keep their
    // own line height.
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const RichText::StyledRun &run : styled.runs) {
        QTextCharFormat format;
        if (run.intents.testFlag(RichText::Intent::StronglyEmphasized))
            format.setFontWeight(QFont::Bold);
        if (run.intents.testFlag(RichText::Intent::Emphasized))
            format.setFontItalic(true);
        if (run.intents.testFlag(RichText::Intent::Code)) {
            format.setFontFamilies(QStringList{mono});
            format.setFontFixedPitch(true);
        }
        if (run.link) {
            format.setAnchor(true);
            format.setAnchorHref(run.link->toString(QUrl::FullyEncoded));
            format.setForeground(link);
        }
        QString text = run.text;
        // Keeps the text in one block, and with it the line distance set above; a line feed would
        // start a new paragraph.
        text.replace(u'\n', QChar(QChar::LineSeparator));
        cursor.insertText(text, format);
    }
    // Text is escaped by Qt, so "<a " can only be an anchor of ours; links show in colour only.
    return doc.toHtml().replace(u"<a href="_s, u"<a style=\"text-decoration:none\" href="_s);
}

// Receives the address as styledHtml encoded it. Only addresses that RichWebCoordinator accepts
// reach the desktop; the rest do nothing.
void openLink(const QString &href)
{
    const QUrl url(href, QUrl::StrictMode);
    if (RichWebCoordinator::opensExternally(url))
        QDesktopServices::openUrl(url);
}

// A label with a rounded bar along its left edge over its full height. The owner must set the
// colour and a left margin: kQuoteInset less the bar's width leaves 8 pixels before the text.
class QuoteLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QColor bar;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(0, 0, kQuoteBarWidth, height()), kQuoteBarWidth / 2.0,
                               kQuoteBarWidth / 2.0);
        painter.fillPath(capsule, bar);
    }
};

} // namespace

NativeMarkdownView::NativeMarkdownView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Its own wrapped height, never stretched by the owner's spare space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NativeMarkdownView::setRendered(const QList<RenderedMarkdownBlock> &rendered, double fontSize)
{
    // Equal input keeps the widgets as they are. The count lets the very first call build even if
    // its values match the initial ones, as an empty list may.
    if (rendered == m_rendered && fontSize == m_fontSize && layout()->count() > 0)
        return;
    m_rendered = rendered;
    m_fontSize = fontSize;
    rebuild();
}

void NativeMarkdownView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        rebuild();
}

void NativeMarkdownView::rebuild()
{
    // A layout item does not own its widget, so both are deleted. Deleting the stack takes its
    // labels along.
    while (QLayoutItem *item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *stack = new QWidget(this);
    auto *column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    // The gaps follow the font size: 13 gives 9.1, rounded to 9.
    column->setSpacing(int(std::lround(0.7 * m_fontSize)));
    for (const RenderedMarkdownBlock &block : m_rendered)
        column->addWidget(blockView(block));
    layout()->addWidget(stack);
}

// Returns a widget without a parent; adding it to the column in rebuild gives it its owner.
QWidget *NativeMarkdownView::blockView(const RenderedMarkdownBlock &block)
{
    const double f = m_fontSize;
    const QFont body = fontOfPixels(font(), f, this);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor link = palette().color(QPalette::Link);

    const auto label = [&](const RichText::Styled &styled, const QFont &labelFont) {
        auto *l = new QLabel;
        l->setFont(labelFont);
        l->setTextFormat(Qt::RichText);
        l->setText(styledHtml(styled, labelFont, 0.3 * f, link));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // With this off the label emits linkActivated instead of opening the address itself, so
        // each click passes the check in openLink.
        l->setOpenExternalLinks(false);
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(l, &QLabel::linkActivated, this, &openLink);
        return l;
    };

    switch (block.kind) {
    case RenderedMarkdownBlock::Kind::Paragraph:
        return label(block.text, body);
    case RenderedMarkdownBlock::Kind::Heading: {
        // At 13 pixels level 2 gives 17.55 and level 3 gives 14.95; other levels, 1 included, keep
        // the body size and stand out by weight alone.
        const double scale = block.level == 2 ? 1.35 : block.level == 3 ? 1.15 : 1.0;
        QFont heading = fontOfPixels(font(), f * scale, this);
        heading.setWeight(QFont::DemiBold);
        QLabel *l = label(block.text, heading);
        l->setContentsMargins(0, int(std::lround(0.3 * f)), 0, 0);
        return l;
    }
    case RenderedMarkdownBlock::Kind::List: {
        auto *list = new QWidget;
        auto *grid = new QGridLayout(list);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(kMarkerSpacing);
        grid->setVerticalSpacing(int(std::lround(0.25 * f)));
        // Spare width goes to the text, so the marker column stays as narrow as its widest marker.
        grid->setColumnStretch(1, 1);
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            const QString mark = block.ordered ? L10n::fmt(u"%lld."_s, (long long)(i + 1)) : u"•"_s;
            auto *marker = new QLabel(mark);
            marker->setTextFormat(Qt::PlainText);
            marker->setFont(body);
            // At 13 pixels this is 12, which holds the texts of short markers at one indent; a
            // wider number widens the column for all rows of its list.
            marker->setMinimumWidth(int(std::ceil(0.9 * f)));
            marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
            QPalette faint = marker->palette();
            faint.setColor(QPalette::WindowText, faded(text, kSecondaryAlpha));
            marker->setPalette(faint);
            grid->addWidget(marker, int(i), 0, Qt::AlignTop);
            grid->addWidget(label(block.items[i], body), int(i), 1, Qt::AlignTop);
        }
        return list;
    }
    case RenderedMarkdownBlock::Kind::Quote: {
        auto *quote = new QuoteLabel;
        quote->bar = faded(text, kQuaternaryAlpha);
        quote->setFont(body);
        quote->setTextFormat(Qt::RichText);
        quote->setText(styledHtml(block.text, body, 0.3 * f, link));
        quote->setWordWrap(true);
        quote->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        quote->setContentsMargins(kQuoteInset, 0, 0, 0);
        quote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QPalette faint = quote->palette();
        // Fades the text through the palette only. Links carry their colour in the HTML and keep
        // it at full strength.
        faint.setColor(QPalette::WindowText, faded(text, kSecondaryAlpha));
        quote->setPalette(faint);
        connect(quote, &QLabel::linkActivated, this, &openLink);
        return quote;
    }
    case RenderedMarkdownBlock::Kind::Math: {
        auto *math = new QLabel(u"$$\n"_s + block.math + u"\n$$"_s);
        // Plain text, so that a "<" in the formula is shown and not read as markup.
        math->setTextFormat(Qt::PlainText);
        math->setFont(fontOfPixels(QFontDatabase::systemFont(QFontDatabase::FixedFont), f, this));
        math->setWordWrap(true);
        return math;
    }
    }
    // Reached only by a kind without a case above; the column still gets a valid, empty widget.
    return new QWidget;
}

} // namespace lumetra
