/*
 * Drives the Markdown preview through its three forms (a placeholder label, one native text
 * document, a web view for math) and checks what each shows. Early tests read the native
 * document's blocks and character formats; later ones send it mouse events or render it to images
 * and compare pixels. Formula tests use a typesetter that answers from a timer, so they run the
 * event loop until images have replaced the formulas' source. The tests that render take the
 * view's full height only after that wait, since the images change it.
 */
#include "richtext/views/MarkdownPreview.h"

#include "richtext/FormulaImages.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "richtext/views/RichWebView.h"
#include "richtext/views/WindowFormulas.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// Falls back to an empty document when there is no native child, so a wrong mode fails the
// caller's expectations instead of dereferencing null. Otherwise the reference points into the
// child and ends with it.
const QTextDocument &nativeDocument(const MarkdownPreview &preview)
{
    static const QTextDocument none;
    const auto *native = preview.findChild<NativeMarkdownPreview *>();
    return native ? native->document() : none;
}

// Takes a zero-based offset within the block. A cursor's charFormat describes the character before
// it, hence the extra 1: for block 0 and offset 6 the cursor goes to 7 and reports character 6.
QTextCharFormat formatAt(const QTextDocument &doc, int block, int offset)
{
    QTextCursor cursor(doc.findBlockByNumber(block));
    cursor.setPosition(doc.findBlockByNumber(block).position() + offset + 1);
    return cursor.charFormat();
}

TEST(MarkdownPreview, NativeTextIsOneDocumentOfStyledBlocks)
{
    MarkdownPreview preview(u"## Titre\n\na\nb\n\n7. sept\n9. neuf\n\n> cité"_s, 13, u"vide"_s);
    ASSERT_EQ(preview.mode(), MarkdownPreview::Mode::Native);
    EXPECT_TRUE(preview.findChildren<QLabel *>().isEmpty()) << "no widget per block";
    const QTextDocument &doc = nativeDocument(preview);
    // Title, paragraph, two list items and quote: five blocks, not six, since the single newline
    // between a and b ends no block.
    ASSERT_EQ(doc.blockCount(), 5);
    EXPECT_EQ(formatAt(doc, 0, 1).fontWeight(), QFont::DemiBold);
    EXPECT_GT(formatAt(doc, 0, 1).font().pixelSize(), 13);
    // Lines of one paragraph stay in one block.
    EXPECT_EQ(doc.findBlockByNumber(1).text(), u"a"_s + QChar(QChar::LineSeparator) + u"b"_s);
    // Ordered items count from one, whatever numbers the text gave.
    const QTextList *list = doc.findBlockByNumber(2).textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(list->itemText(doc.findBlockByNumber(2)), u"1."_s);
    EXPECT_EQ(list->itemText(doc.findBlockByNumber(3)), u"2."_s);
    EXPECT_GT(doc.findBlockByNumber(4).blockFormat().leftMargin(), 0);
}

TEST(MarkdownPreview, LinkKeepsItsEmphasisAndFieldTextIsNeverMarkup)
{
    MarkdownPreview preview(u"voir [*la fiche*](https://exemple.fr/a?b=1&c=2) <b>brut</b>"_s, 13,
                            u"vide"_s);
    const QTextDocument &doc = nativeDocument(preview);
    EXPECT_EQ(doc.toPlainText(), u"voir la fiche <b>brut</b>"_s);
    // Offsets count in the shown text, not in the Markdown source: v is 0, the space 4, l 5, so 6
    // is the a of the link's first word.
    const QTextCharFormat link = formatAt(doc, 0, 6);
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), u"https://exemple.fr/a?b=1&c=2"_s);
    EXPECT_TRUE(link.fontItalic());
}

TEST(MarkdownPreview, ChoosesPlaceholderNativeOrMath)
{
    // Text of blanks, tabs and newlines counts as empty. A single dollar sign, at the start or the
    // end, leaves the text native, so a price is not taken for math; two select math, even with
    // nothing between them.
    const std::pair<QString, MarkdownPreview::Mode> cases[] = {
        {u""_s, MarkdownPreview::Mode::Placeholder},
        {u"  \n \t\n"_s, MarkdownPreview::Mode::Placeholder},
        {u"Prix : 5 $"_s, MarkdownPreview::Mode::Native},
        {u"$5 et 7 €"_s, MarkdownPreview::Mode::Native},
        {u"$x$"_s, MarkdownPreview::Mode::Math},
        {u"$$"_s, MarkdownPreview::Mode::Math},
    };
    for (const auto &[text, mode] : cases) {
        SCOPED_TRACE(text.toStdString());
        MarkdownPreview preview(text, 13, u"Aucune consigne"_s);
        EXPECT_EQ(preview.mode(), mode);
        EXPECT_EQ(preview.findChild<RichWebView *>() != nullptr,
                  mode == MarkdownPreview::Mode::Math);
        if (mode == MarkdownPreview::Mode::Placeholder) {
            auto *label = preview.findChild<QLabel *>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), u"Aucune consigne"_s);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST(MarkdownPreview, RebuildsOnlyWhenTextSizeOrPlaceholderChange)
{
    MarkdownPreview preview(u"**a**"_s, 13, u"vide"_s);
    auto *native = preview.findChild<NativeMarkdownPreview *>();
    ASSERT_NE(native, nullptr);
    // The count stands at 1 after construction, so later values show rebuilds: the same content
    // again leaves it alone, a new text adds one.
    EXPECT_EQ(native->renders(), 1);
    preview.setContent(u"**a**"_s, 13, u"vide"_s);
    EXPECT_EQ(native->renders(), 1);

    preview.setContent(u"**b**"_s, 13, u"vide"_s);
    EXPECT_EQ(preview.findChild<NativeMarkdownPreview *>(), native) << "the native view is reused";
    EXPECT_EQ(native->renders(), 2);
    EXPECT_EQ(native->document().toPlainText(), u"b"_s);

    preview.setContent(u"$b$"_s, 13, u"vide"_s);
    // Math replaces the native view, so the pointer held above must not be used from here on.
    EXPECT_EQ(preview.findChild<NativeMarkdownPreview *>(), nullptr);
    EXPECT_NE(preview.findChild<RichWebView *>(), nullptr);
    EXPECT_TRUE(preview.findChild<RichWebView *>()->isPassive());
    EXPECT_TRUE(
        preview.findChild<RichWebView *>()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_GE(preview.findChild<RichWebView *>()->height(), 20);
}

// A column asks each card's height again whenever one card changes: the text is laid out once
// per width, and a new text, size or width is measured anew.
TEST(MarkdownPreview, HeightsAreLaidOutOncePerWidthAndText)
{
    const QString shortText = u"Lire le document."_s;
    const QString longText = u"Lire le document, puis répondre aux questions de la fiche en "
                             u"groupe, et présenter la réponse à la classe."_s;
    NativeMarkdownPreview preview;
    preview.showMarkdown(longText, 13, u"vide"_s);
    // Layout work is seen through the layout's update signals. The total is noted once both widths
    // have been measured, and the loop must add nothing to it.
    int layouts = 0;
    QObject::connect(preview.document().documentLayout(), &QAbstractTextDocumentLayout::update,
                     [&] { ++layouts; });
    const int narrow = preview.heightForWidth(120);
    const int wide = preview.heightForWidth(600);
    EXPECT_GT(narrow, wide);
    const int laidOut = layouts;
    // The widths alternate, so a view that remembered only the last one would lay the text out
    // again on each call.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(preview.heightForWidth(120), narrow);
        EXPECT_EQ(preview.heightForWidth(600), wide);
    }
    EXPECT_EQ(layouts, laidOut);

    // Against the first text and size, this call and the next change one input each at a width
    // already measured. A height left over from before would equal the old value and fail the
    // strict comparison.
    preview.showMarkdown(shortText, 13, u"vide"_s);
    EXPECT_LT(preview.heightForWidth(120), narrow);
    preview.showMarkdown(longText, 20, u"vide"_s);
    EXPECT_GT(preview.heightForWidth(600), wide);
    preview.showMarkdown(longText, 13, u"vide"_s);
    EXPECT_EQ(preview.heightForWidth(120), narrow);
    EXPECT_EQ(preview.heightForWidth(600), wide);
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// Plays the widget around a preview. Qt hands a mouse press that a child ignored to its parent, so
// the counter shows the presses no inner widget kept.
class Owner : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(MarkdownPreview, ClicksOutsideLinksReachTheOwner)
{
    Owner owner;
    auto *layout = new QVBoxLayout(&owner);
    layout->addWidget(
        new MarkdownPreview(u"du texte simple et [un lien](https://x.fr)"_s, 14, u"vide"_s));
    owner.resize(400, 100);
    owner.show();
    auto *native = owner.findChild<NativeMarkdownPreview *>();
    ASSERT_NE(native, nullptr);
    // sendEvent returns after delivery and any passing up to parents, so the count can be read at
    // once.
    const auto press = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, native->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(native, &event);
    };
    press(QPointF(2, 5));
    EXPECT_EQ(owner.presses, 1);
    // On the link the press stays with the preview, which opens the link on release.
    const QTextDocument &doc = native->document();
    // Finds a point inside the link. In the shown text "lien" starts at 22, so the cursor goes to
    // 23, between l and i, and x + 1 falls within the i. The index into the plain text serves as a
    // document position because there is a single block.
    QTextCursor cursor(doc.findBlockByNumber(0));
    cursor.setPosition(int(doc.toPlainText().indexOf(u"lien"_s)) + 1);
    const QRectF line = doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(0));
    const QTextLine textLine = doc.findBlockByNumber(0).layout()->lineForTextPosition(
        cursor.position() - doc.findBlockByNumber(0).position());
    const qreal x = textLine.cursorToX(cursor.position() - doc.findBlockByNumber(0).position());
    press(QPointF(x + 1, line.top() + textLine.y() + textLine.height() / 2));
    EXPECT_EQ(owner.presses, 1);
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// A tall formula in a list item: the line grows above the text's baseline, and below it by the
// formula's depth.
struct TallFormulas : FormulaTypesetter
{
    explicit TallFormulas(qreal depth = 6)
        : depth(depth)
    {
    }
    // Answers any key with the same green box of 18 by 44 logical pixels. The image is enlarged by
    // the pixel ratio and then tagged with it: at ratio 2 it holds 36 by 88 pixels but still takes
    // up 18 by 44.
    void typeset(const FormulaImageKey &key, Done done) override
    {
        QImage image(QSize(18, 44) * key.devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(key.devicePixelRatio);
        image.fill(QColor(0, 160, 0));
        // The answer comes from the event loop, after typeset has returned. The lambda holds
        // copies only, so it does not reach back into this object.
        QTimer::singleShot(0, [done, image, depth = depth] { done({image, depth}); });
    }
    // How far the image reaches below the baseline: the default 6 leaves 38 of its 44 above, while
    // 30 leaves 14.
    qreal depth;
};

// A preview shows its formulas from the images of the window it is in: as written under no
// window that hands them down, typeset once it is placed in one, even when it was filled before.
TEST(MarkdownPreview, FormulasComeFromTheWindowsImages)
{
    const QString text = u"Énergie $E = mc^2$"_s;
    // A typeset formula stands in the document as one object replacement character.
    const auto typeset = [](const NativeMarkdownPreview &preview) {
        return preview.document().toPlainText().contains(QChar::ObjectReplacementCharacter);
    };
    NativeMarkdownPreview alone;
    alone.showMarkdown(text, 14, QString());
    alone.show();
    QApplication::processEvents();
    EXPECT_EQ(alone.document().toPlainText(), text);

    // Declared before the window and so destroyed after it, because the views inside use these
    // images.
    FormulaImages formulas(std::make_unique<TallFormulas>());
    QWidget window;
    WindowFormulas::install(&window, &formulas);
    auto *layout = new QVBoxLayout(&window);
    // Filled before it has a parent, as a card built off screen is.
    auto *placed = new NativeMarkdownPreview();
    placed->showMarkdown(text, 14, QString());
    EXPECT_FALSE(typeset(*placed));
    layout->addWidget(placed);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return typeset(*placed); }, 5000));
    EXPECT_EQ(formulas.typesetCount(), 1);
}

// A strip of the text painted alone, as one scrolled into view is, shows what a full paint shows
// there: the lines outside it are left out, but not a formula hanging into it from the line
// above.
TEST(MarkdownPreview, AStripPaintedAloneShowsWhatAFullPaintShows)
{
    FormulaImages formulas(std::make_unique<TallFormulas>(30));
    NativeMarkdownPreview preview;
    WindowFormulas::install(&preview, &formulas);
    preview.resize(320, 200);
    preview.showMarkdown(u"Une fraction $\\frac{a}{b}$ profonde\n\nLa ligne d’après\n\nEt la "
                         "dernière"_s,
                         14, QString());
    preview.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !preview.document().toPlainText().contains(u'$'); }, 5000));
    preview.resize(320, preview.heightForWidth(320));
    // render() puts the region's top left corner at the given offset, so passing that same corner
    // keeps each pixel where the full image has it. What lies outside the region stays white.
    const auto painted = [&](const QRegion &region) {
        QImage image(preview.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        preview.render(&image, region.boundingRect().topLeft(), region);
        return image;
    };
    const QImage full = painted(QRegion(preview.rect()));
    for (int top = 0; top < preview.height(); top += 3) {
        SCOPED_TRACE(top);
        const QRect strip(0, top, preview.width(), 3);
        const QImage alone = painted(strip);
        bool same = true;
        // The last strip can run past the view: with a height of 100 it starts at 99 and ends at
        // 101, so the rows stop at 99.
        for (int y = strip.top(); y <= std::min(strip.bottom(), preview.height() - 1); ++y)
            for (int x = 0; x < preview.width(); ++x)
                same = same && alone.pixel(x, y) == full.pixel(x, y);
        EXPECT_TRUE(same);
    }
}

// The marker's ink beside the first line of a block: the rows left of the text that hold it.
QRect markerInk(const QImage &image, const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineAt(0);
    const int textLeft = int(layout->position().x() + line.naturalTextRect().left());
    const int top = int(layout->position().y() + line.y());
    QRect ink;
    // Only the first line's rows are searched, so another item's marker cannot enter. Columns stop
    // short of the words, because black text and the green formula, whose gray value is 80, would
    // both pass the threshold of 140.
    for (int y = top; y < top + int(line.height()); ++y)
        for (int x = 0; x < textLeft - 1; ++x)
            if (qGray(image.pixel(x, y)) < 140)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Regression: Qt placed a list marker in the top band of the item's first line, so beside a
// formula that makes the line tall the bullet or number stood far above the words.
TEST(MarkdownPreview, ListMarkersSitOnTheFirstLinesBaseline)
{
    FormulaImages formulas(std::make_unique<TallFormulas>());
    const struct
    {
        QString marker;
        qreal size;
    } cases[] = {{u"-"_s, 14}, {u"1."_s, 14}, {u"-"_s, 22}, {u"1."_s, 22}};
    for (const auto &[marker, size] : cases) {
        SCOPED_TRACE(marker.toStdString() + " at " + std::to_string(size));
        NativeMarkdownPreview preview;
        WindowFormulas::install(&preview, &formulas);
        // Black on the white image keeps the marker under markerInk's threshold, whatever colours
        // the system theme sets.
        QPalette palette = preview.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        preview.setPalette(palette);
        preview.resize(320, 200);
        // The first item is made tall by its formula; the second is plain and serves as the
        // measure. Both are written with the same marker, so with "1." the second one is shown as
        // "2.".
        preview.showMarkdown(marker + u" la fraction $\\frac{a}{b}$ est haute\n"_s + marker +
                                 u" une ligne simple"_s,
                             size, QString());
        preview.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !preview.document().toPlainText().contains(u'$'); }, 5000));
        preview.resize(320, preview.heightForWidth(320));
        QImage image(preview.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        preview.render(&image);

        const QTextBlock tall = preview.document().firstBlock();
        const QTextBlock plain = tall.next();
        ASSERT_TRUE(tall.textList() && plain.textList());
        // Makes sure the formula did raise the line: with similar ascents, a marker left at the
        // top would pass unnoticed.
        ASSERT_GT(tall.layout()->lineAt(0).ascent(), 2 * plain.layout()->lineAt(0).ascent());
        auto baseline = [](const QTextBlock &block) {
            const QTextLayout *layout = block.layout();
            return layout->position().y() + layout->lineAt(0).y() + layout->lineAt(0).ascent();
        };
        const QRect tallInk = markerInk(image, tall);
        const QRect plainInk = markerInk(image, plain);
        ASSERT_FALSE(tallInk.isEmpty());
        ASSERT_FALSE(plainInk.isEmpty());
        // One mark only, as high above the words' baseline as on a plain line.
        EXPECT_LT(tallInk.height(), QFontMetrics(tall.charFormat().font()).height());
        // Compares how high the marker's centre sits above the baseline in both items. A marker
        // left at the top of the tall line would be off by roughly the difference in ascent; 1.5
        // pixels leave room for rounding.
        EXPECT_NEAR(baseline(tall) - tallInk.center().y(), baseline(plain) - plainInk.center().y(),
                    1.5);
        EXPECT_GT(baseline(tall), tallInk.top());
        EXPECT_LT(baseline(tall) - tallInk.bottom(),
                  QFontMetrics(tall.charFormat().font()).xHeight());
        // A number shows whole, not cut at the view's left edge.
        if (marker != u"-"_s) {
            // Ink in column 0 would mean the number begins outside the view. The expected width is
            // that of "2.", the second item's number, with two pixels of tolerance.
            EXPECT_GT(plainInk.left(), 0);
            EXPECT_GE(plainInk.width() + 2,
                      QFontMetrics(plain.charFormat().font()).boundingRect(u"2."_s).width());
        }
    }
}

} // namespace
} // namespace lumetra
