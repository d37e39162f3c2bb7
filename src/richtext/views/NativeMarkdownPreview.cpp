/*
 * Turns a Markdown text into one QTextDocument and paints it, with formulas as images and with
 * list markers and quote bars drawn by the view itself. showMarkdown stores the text and calls
 * rebuild, which refills the document block by block through insertStyled and insertFormula. A
 * formula without an image yet shows its source and leaves its key in m_waitingFor; when
 * FormulaImages reports that key ready, the document is built again from the stored text. The
 * document holds one layout width at a time, so measuring, painting and hit testing go through
 * layOut before they read positions.
 */
#include "richtext/views/NativeMarkdownPreview.h"

#include "richtext/NativeMarkdownCache.h"
#include "richtext/RichTextPatterns.h"
#include "richtext/RichWebCoordinator.h"
#include "richtext/views/WindowFormulas.h"
#include "style/StudioStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextObjectInterface>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr qreal blockGap = 6;
constexpr qreal quoteInset = 11;
constexpr qreal quoteBarWidth = 3;
// Marks the blocks of a quote, which get the bar.
constexpr int quoteProperty = QTextFormat::UserProperty + 1;
// Carries a formula's depth below the baseline from insertFormula to drawObject, which lowers the
// picture by it, and to formulasBottom, which counts it in the height.
constexpr int formulaDepthProperty = QTextFormat::UserProperty + 2;
constexpr int formulaObject = QTextFormat::UserObject + 1;

// Where the list marker of a block goes and what it shows: Qt's own marker sits in the first
// line's top band, too high beside a formula that makes the line tall, so the view draws it on
// the line's baseline instead, in Qt's size and place otherwise.
struct ListMarker
{
    QRectF box;
    QString number; // empty for a disc
    QBrush brush;
};

// The text's font, with every property its own: a painter fills the ones a font leaves open
// from the widget's font, and the numbers came out at the widget's size.
QFont markerFont(const QTextBlock &block)
{
    QFont font = block.charFormat().font().resolve(block.document()->defaultFont());
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

// Gives the marker's place in document coordinates, so the document must be laid out first. Blocks
// outside a list, and blocks without any line yet, give nothing.
std::optional<ListMarker> listMarker(const QTextBlock &block, const QPalette &palette)
{
    const QTextList *list = block.textList();
    const QTextLayout *layout = block.layout();
    if (!list || !layout || layout->lineCount() == 0)
        return std::nullopt;
    const QTextLine line = layout->lineAt(0);
    const QTextCharFormat format = block.charFormat();
    const QFontMetrics metrics(markerFont(block));
    // A tall formula raises the line's ascent, not the marker's: with a line ascent of 30 and a
    // font ascent of 12, the marker's box starts 18 below the top of the line and both share one
    // baseline.
    const qreal baseline = layout->position().y() + line.y() + line.ascent();
    const qreal top = baseline - metrics.ascent();
    const qreal textLeft = layout->position().x() + line.naturalTextRect().left();
    const qreal space = metrics.horizontalAdvance(u' ');
    ListMarker marker;
    // The item's own text colour wins; a format that sets none has no brush, and the palette's
    // text colour takes its place.
    marker.brush = format.foreground();
    if (marker.brush.style() == Qt::NoBrush)
        marker.brush = palette.brush(QPalette::WindowText);
    if (list->format().style() == QTextListFormat::ListDecimal) {
        // itemNumber counts from 0, so the first item reads "1.". The box ends one space to the
        // left of the text, which lines the numbers up on their right edge.
        marker.number = QString::number(list->itemNumber(block) + 1) + u'.';
        const qreal width = metrics.horizontalAdvance(marker.number);
        marker.box = QRectF(textLeft - space - width, top, width, metrics.height());
    } else {
        // The metrics are whole numbers, so the division drops the rest: a line spacing of 17
        // gives a disc 5 wide, centred on half the font's height.
        const qreal size = metrics.lineSpacing() / 3;
        marker.box =
            QRectF(textLeft - space - size, top + (metrics.height() / 2) - size / 2, size, size);
    }
    return marker;
}

// Draws a typeset formula with its baseline on the line's.
class FormulaObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;
    // The layout reserves the full picture above the baseline. The depth is left out here, which
    // is why heightForWidth and the paint clip have to add it.
    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        return {image.width(), image.height()};
    }
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                    const QTextFormat &format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        const QImage picture =
            document->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        const qreal depth = format.doubleProperty(formulaDepthProperty);
        // A picture 20 high with a depth of 5 is laid out with its bottom on the baseline; drawn 5
        // lower, it has 15 above the baseline and 5 below.
        painter->drawImage(rect.translated(0, depth), picture);
    }
};

// Adds a run's styles on top of the block's base format. The link comes last, so its colour
// replaces the base's, for instance the quieter one of a quote; insertFormula reads the same
// colour for a formula inside the run.
QTextCharFormat runFormat(const RichText::StyledRun &run, const QTextCharFormat &base,
                          const QPalette &palette)
{
    QTextCharFormat f = base;
    if (run.intents.testFlag(RichText::Intent::Emphasized))
        f.setFontItalic(true);
    if (run.intents.testFlag(RichText::Intent::StronglyEmphasized))
        f.setFontWeight(QFont::Bold);
    if (run.intents.testFlag(RichText::Intent::Code)) {
        f.setFontFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        f.setBackground(StudioStyle::field(StudioStyle::appearanceOf(palette)));
    }
    if (run.link) {
        f.setAnchor(true);
        f.setAnchorHref(run.link->toString(QUrl::FullyEncoded));
        f.setForeground(palette.color(QPalette::Link));
        f.setFontUnderline(true);
    }
    return f;
}

} // namespace

NativeMarkdownPreview::NativeMarkdownPreview(QWidget *parent)
    : MarkdownPreviewView(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without a margin, document and widget coordinates are the same, which anchorAt and
    // paintEvent rely on.
    m_document.setDocumentMargin(0);
    m_document.setIndentWidth(16);
    m_document.setUndoRedoEnabled(false);
    // The document owns the handler. It is registered once and serves each later rebuild, since
    // clearing the document keeps its layout.
    m_document.documentLayout()->registerHandler(formulaObject, new FormulaObject(&m_document));
    // Moves must arrive with no button held for the cursor to change over links.
    setMouseTracking(true);
}

// Looks the images up on demand and keeps them once found, so the signal is connected once for
// each object found. Until then each call searches again, because the view may have been placed in
// a window in the meantime.
FormulaImages *NativeMarkdownPreview::formulaImages()
{
    if (!m_formulas) {
        m_formulas = WindowFormulas::find(this);
        if (m_formulas)
            connect(m_formulas, &FormulaImages::ready, this, [this](const FormulaImageKey &key) {
                // Other views may wait for other formulas; only a key this text asked for is worth
                // a rebuild.
                if (m_waitingFor.contains(key))
                    rebuild();
            });
    }
    return m_formulas;
}

// A typeset formula replaces its source; until then, or when it cannot be typeset, the source
// shows as written.
bool NativeMarkdownPreview::insertFormula(QTextCursor &cursor, const QString &source, bool display,
                                          const QTextCharFormat &format, qreal pixelSize)
{
    const QColor colour = format.hasProperty(QTextFormat::ForegroundBrush)
                              ? format.foreground().color()
                              : palette().color(QPalette::WindowText);
    // Colour, size and pixel ratio are part of the key, so a formula in a heading or a link is
    // asked for apart from the same source in plain text, and a palette change leads to new keys.
    const FormulaImageKey key{source, display, pixelSize, colour.rgba(), devicePixelRatioF()};
    FormulaImages *images = formulaImages();
    if (!images) {
        m_formulasUnreached = true;
        return false;
    }
    // There are three answers: no value means not typeset yet, so the key is waited for; a null
    // image means it cannot be typeset, so nothing is waited for; otherwise the image goes in. In
    // the first two the caller writes the source.
    const std::optional<FormulaImage> typeset = images->image(key);
    if (!typeset) {
        m_waitingFor.insert(key);
        return false;
    }
    if (typeset->image.isNull())
        return false;
    // The counter starts over with each rebuild, so a name is unique within the document. A count
    // of 0 also tells formulasBottom that there is nothing to look for.
    const QUrl name(u"formula:%1"_s.arg(++m_formulaNames));
    m_document.addResource(QTextDocument::ImageResource, name, typeset->image);
    QTextImageFormat image;
    image.setName(name.toString());
    // Layout counts in logical pixels: an image of 200 by 80 at a ratio of 2 takes 100 by 40.
    const QSizeF size = typeset->image.deviceIndependentSize();
    image.setWidth(size.width());
    image.setHeight(size.height());
    // An image stands on the baseline; the part below the formula's baseline goes under it.
    image.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    image.setProperty(formulaDepthProperty, typeset->depth);
    m_deepestFormula = std::max(m_deepestFormula, typeset->depth);
    // This replaces the type of an ordinary image, so Qt hands the character to FormulaObject; its
    // own image handler knows nothing of the depth.
    image.setObjectType(formulaObject);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), image);
    return true;
}

// Writes the runs at the cursor and swaps the formulas between dollar signs for images. Text
// before, between and after the matches goes in unchanged, in the run's format.
void NativeMarkdownPreview::insertStyled(QTextCursor &cursor, const RichText::Styled &styled,
                                         const QTextCharFormat &base, qreal pixelSize)
{
    const QPalette pal = palette();
    const QRegularExpression &math = RichText::Patterns::shared().mathSpan;
    for (const RichText::StyledRun &run : styled.runs) {
        const QTextCharFormat format = runFormat(run, base, pal);
        auto insertText = [&](QStringView piece) {
            QString text = piece.toString();
            // Qt starts a new block at a line feed, which would leave the list item or quote; a
            // line separator breaks the line within the same block.
            text.replace(u'\n', QChar::LineSeparator);
            cursor.insertText(text, format);
        };
        const QStringView view(run.text);
        qsizetype last = 0;
        // Dollar signs in code stay as written. Text with a lone surrogate is kept away from the
        // pattern and goes in whole through the last insertText.
        if (!run.intents.testFlag(RichText::Intent::Code) && run.text.contains(u'$') &&
            !RichText::hasLoneSurrogate(run.text)) {
            auto it = math.globalMatch(run.text);
            while (it.hasNext()) {
                const auto m = it.next();
                const QStringView whole = view.sliced(m.capturedStart(), m.capturedLength());
                // "$$x$$" loses two characters at each end and "$x$" one; both leave "x". Either
                // way the formula is set inline here, as it stands within a line of text.
                const qsizetype cut = whole.startsWith(u"$$") ? 2 : 1;
                insertText(view.sliced(last, m.capturedStart() - last));
                if (!insertFormula(cursor, whole.sliced(cut, whole.size() - 2 * cut).toString(),
                                   false, format, pixelSize))
                    insertText(whole);
                last = m.capturedEnd();
            }
        }
        insertText(view.sliced(last));
    }
}

void NativeMarkdownPreview::showMarkdown(const QString &markdown, qreal pixelSize,
                                         const QString &placeholder)
{
    m_markdown = markdown;
    m_pixelSize = pixelSize;
    m_placeholder = placeholder;
    rebuild();
    // Counts calls of this method, not the rebuilds for a palette or a formula. Above 0 it also
    // tells changeEvent that there is a text to build again.
    ++m_renders;
}

// Fills the document from the stored text, size and placeholder, so it can run at any time after
// showMarkdown. All the formula state is reset first, as insertFormula collects it anew.
void NativeMarkdownPreview::rebuild()
{
    using Kind = RenderedMarkdownBlock::Kind;
    const QPalette pal = palette();
    const Appearance a = StudioStyle::appearanceOf(pal);
    m_document.clear();
    m_waitingFor.clear();
    m_formulasUnreached = false;
    m_formulaNames = 0;
    m_deepestFormula = 0;
    // Must come before the list code, which measures its numbers with the document's default font.
    m_document.setDefaultFont(StudioStyle::font(m_pixelSize));
    QTextCursor cursor(&m_document);
    const QList<RenderedMarkdownBlock> blocks = NativeMarkdownCache::blocks(m_markdown);
    QTextCharFormat plain;
    bool first = true;
    auto newBlock = [&](const QTextBlockFormat &format) {
        QTextBlockFormat f = format;
        f.setTopMargin(first ? 0 : blockGap);
        // A cleared document still has one empty block. The first block takes that one over, with
        // no gap above it; inserting another would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(f);
        else
            cursor.insertBlock(f, plain);
        first = false;
    };
    for (const RenderedMarkdownBlock &block : blocks) {
        switch (block.kind) {
        case Kind::Paragraph:
            newBlock({});
            insertStyled(cursor, block.text, plain, m_pixelSize);
            break;
        case Kind::Heading: {
            newBlock({});
            QTextCharFormat heading;
            // The same scale goes to insertStyled, so formulas grow with the heading: at 13
            // pixels, levels 1 and 2 give 16.9.
            const qreal scale = block.level <= 2 ? 1.3 : block.level == 3 ? 1.15 : 1.05;
            heading.setFont(StudioStyle::font(m_pixelSize * scale, QFont::DemiBold));
            insertStyled(cursor, block.text, heading, m_pixelSize * scale);
            break;
        }
        case Kind::List: {
            QTextListFormat listFormat;
            listFormat.setStyle(block.ordered ? QTextListFormat::ListDecimal
                                              : QTextListFormat::ListDisc);
            listFormat.setIndent(1);
            QTextList *list = nullptr;
            // The view draws the markers itself (see listMarker); the list keeps its style.
            QTextBlockFormat itemFormat;
            itemFormat.setProperty(QTextFormat::ListStyle,
                                   int(QTextListFormat::ListStyleUndefined));
            if (block.ordered) {
                // The indent holds a bullet; the largest number of the list and its space need
                // more at large sizes, and were cut at the view's left edge.
                const QFontMetricsF metrics(m_document.defaultFont());
                // With 12 items, "12." being 20 wide and a space 4, 28 is wanted; the indent gives
                // 16 and the left margin the other 12.
                const qreal wanted =
                    metrics.horizontalAdvance(QString::number(block.items.size()) + u'.') +
                    2 * metrics.horizontalAdvance(u' ');
                if (wanted > m_document.indentWidth())
                    itemFormat.setLeftMargin(wanted - m_document.indentWidth());
            }
            for (const RichText::Styled &item : block.items) {
                newBlock(itemFormat);
                if (!list) {
                    // The list is created on the first item's block, which becomes its first
                    // entry. Later blocks have to be added one by one, and their gap drops from
                    // blockGap to 1 to keep the items together.
                    list = cursor.createList(listFormat);
                } else {
                    QTextBlockFormat tight = cursor.blockFormat();
                    tight.setTopMargin(1);
                    cursor.setBlockFormat(tight);
                    list->add(cursor.block());
                }
                insertStyled(cursor, item, plain, m_pixelSize);
            }
            break;
        }
        case Kind::Quote: {
            QTextBlockFormat quote;
            quote.setLeftMargin(quoteInset);
            quote.setProperty(quoteProperty, true);
            newBlock(quote);
            QTextCharFormat f;
            f.setForeground(StudioStyle::secondary(a));
            insertStyled(cursor, block.text, f, m_pixelSize);
            break;
        }
        case Kind::Math: {
            newBlock({});
            QTextCharFormat f;
            f.setFontFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
            f.setForeground(StudioStyle::secondary(a));
            // The empty format makes the formula take the normal text colour; the fixed font and
            // quieter colour are only for the source shown in its place.
            if (insertFormula(cursor, block.math, true, {}, m_pixelSize))
                break;
            QString source = block.math;
            cursor.insertText(source.replace(u'\n', QChar::LineSeparator), f);
            break;
        }
        }
    }
    // A formula's image counts as one character that is not a space, so a text made of a formula
    // alone does not bring up the placeholder.
    if (m_document.toPlainText().trimmed().isEmpty()) {
        m_document.clear();
        QTextCursor placeholder(&m_document);
        QTextCharFormat f;
        f.setForeground(StudioStyle::tertiary(a));
        placeholder.insertText(m_placeholder, f);
    }
    // The cached heights belong to the former text and must go before the layout asks for a height
    // again.
    m_heights.clear();
    updateGeometry();
    update();
}

void NativeMarkdownPreview::layOut(int width) const
{
    // Setting the width lays the whole text out again, even when it is the same.
    if (m_document.textWidth() != width)
        m_document.setTextWidth(width);
}

int NativeMarkdownPreview::heightForWidth(int width) const
{
    // A column asks every card again each time one of them changes; the height changes only
    // with the text, its size, the palette or the width.
    if (const auto found = m_heights.constFind(width); found != m_heights.constEnd())
        return *found;
    // A height found in the cache leaves the document at whatever width it last had, which is why
    // painting and hit testing set theirs again.
    layOut(width);
    // Rounded up so that no part of a pixel row is lost: a text of 40.2 with a formula down to
    // 43.5 needs 44.
    const int height = int(std::ceil(std::max(m_document.size().height(), formulasBottom())));
    if (m_heights.size() >= maximumHeights)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

// A formula is laid out as standing on the baseline and drawn lowered by its depth, so what
// hangs below the last line is outside the document's size and was cut off.
qreal NativeMarkdownPreview::formulasBottom() const
{
    qreal bottom = 0;
    if (m_formulaNames == 0)
        return bottom;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != formulaObject)
                continue;
            // Lines count positions from the start of their block, fragments from the start of the
            // document. A baseline at 30 with a depth of 6 puts the formula's bottom at 36.
            const QTextLine line =
                layout->lineForTextPosition(fragment.position() - block.position());
            if (!line.isValid())
                continue;
            bottom = std::max(bottom, layout->position().y() + line.y() + line.ascent() +
                                          format.doubleProperty(formulaDepthProperty));
        }
    }
    return bottom;
}

QSize NativeMarkdownPreview::sizeHint() const
{
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void NativeMarkdownPreview::changeEvent(QEvent *event)
{
    // Colours of quotes, math and code are written into the document.
    if (event->type() == QEvent::PaletteChange && m_renders > 0)
        rebuild();
    MarkdownPreviewView::changeEvent(event);
}

// A preview filled before it was placed in a window finds the window's formulas once shown.
void NativeMarkdownPreview::showEvent(QShowEvent *event)
{
    // The first test keeps an ordinary show from rebuilding; it holds only when the last build met
    // a formula and found no images.
    if (m_formulasUnreached && formulaImages())
        rebuild();
    MarkdownPreviewView::showEvent(event);
}

void NativeMarkdownPreview::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    layOut(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document layout paints text without a colour of its own in the Text role, while this
    // view goes by WindowText.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    // Only the lines of what is painted are drawn: a strip scrolled into view drew all of the
    // text. A formula hangs below its line by its depth, so the lines just above count too.
    context.clip = QRectF(event->rect()).adjusted(0, -std::ceil(m_deepestFormula), 0, 0);
    m_document.documentLayout()->draw(&p, context);

    p.setRenderHint(QPainter::Antialiasing);
    QColor bar = palette().color(QPalette::WindowText);
    bar.setAlphaF(bar.alphaF() * 0.18);
    // Markers and bars are drawn after the text and need its finished layout. A list block gets
    // its marker and is done; of the rest, only those with quoteProperty get a bar. A quote is a
    // single block, so its bar runs unbroken past line breaks.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        if (const std::optional<ListMarker> marker = listMarker(block, palette())) {
            p.setPen(QPen(marker->brush, 0));
            if (marker->number.isEmpty()) {
                p.setBrush(marker->brush);
                p.drawEllipse(marker->box);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setFont(markerFont(block));
                p.drawText(marker->box, Qt::AlignLeft | Qt::AlignVCenter, marker->number);
            }
            continue;
        }
        if (!block.blockFormat().boolProperty(quoteProperty))
            continue;
        const QRectF box = m_document.documentLayout()->blockBoundingRect(block);
        QPainterPath capsule;
        const qreal top = box.top() + block.blockFormat().topMargin();
        capsule.addRoundedRect(QRectF(0, top, quoteBarWidth, box.bottom() - top), quoteBarWidth / 2,
                               quoteBarWidth / 2);
        p.fillPath(capsule, bar);
    }
}

QString NativeMarkdownPreview::anchorAt(const QPointF &position) const
{
    layOut(width());
    return m_document.documentLayout()->anchorAt(position);
}

// Only a left press on a link is kept; ignoring the others lets Qt pass them on to the parent
// widget.
void NativeMarkdownPreview::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink = event->button() == Qt::LeftButton ? anchorAt(event->position()) : QString();
    if (m_pressedLink.isEmpty())
        event->ignore();
}

void NativeMarkdownPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken and cleared in one step, so a press counts for one release at most. Releasing
    // elsewhere than on the same address opens nothing.
    const QString pressed = std::exchange(m_pressedLink, QString());
    if (pressed.isEmpty()) {
        event->ignore();
        return;
    }
    if (anchorAt(event->position()) != pressed)
        return;
    const QUrl url(pressed, QUrl::StrictMode);
    if (RichWebCoordinator::opensExternally(url))
        QDesktopServices::openUrl(url);
}

void NativeMarkdownPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (anchorAt(event->position()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    // The cursor is all this view needs from a move, so the owner still receives it.
    event->ignore();
}

} // namespace lumetra

#include "NativeMarkdownPreview.moc"
