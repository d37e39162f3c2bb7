/*
 * Checks the widgets that show rendered Markdown, by looking through their child labels for text,
 * fonts, margins and formats. NativeMarkdownView takes blocks from NativeMarkdownCache and lays
 * them out as QLabels. MarkdownPreview sits above it and picks a placeholder label, the native
 * view or a RichWebView, depending on whether the text is blank, plain or holds math. The last
 * test sends a mouse press to a label and expects it to arrive at the surrounding widget.
 */
#include "richtext/views/NativeMarkdownView.h"

#include "richtext/NativeMarkdownCache.h"
#include "richtext/views/MarkdownPreview.h"
#include "richtext/views/RichWebView.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

double pixelsOf(const QLabel *label)
{
    // A point is 1/72 inch. QFont reports a point size of -1 when the size was set in pixels, so
    // this holds for fonts sized in points.
    return label->font().pointSizeF() * label->logicalDpiY() / 72.0;
}

QList<QLabel *> labels(const QWidget &view) { return view.findChildren<QLabel *>(); }

NativeMarkdownView *shown(NativeMarkdownView &view, const QString &text, double size = 13)
{
    view.setRendered(NativeMarkdownCache::blocks(text), size);
    return &view;
}

TEST(NativeMarkdownView, HeadingIsSemiboldAndScaledWithSpaceAbove)
{
    NativeMarkdownView view;
    shown(view, u"## Titre"_s);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 1);
    // A level 2 heading is 1.35 times the body size: 13 x 1.35 = 17.55. Level 4, below, stays at
    // 13.
    EXPECT_NEAR(pixelsOf(all[0]), 17.55, 0.01);
    EXPECT_EQ(all[0]->font().weight(), QFont::DemiBold);
    EXPECT_EQ(all[0]->contentsMargins().top(), 4) << "0.3 x 13, rounded to whole pixels";
    EXPECT_TRUE(all[0]->text().contains(u"Titre"_s));

    shown(view, u"#### Petit"_s);
    EXPECT_NEAR(pixelsOf(labels(view).at(0)), 13, 0.01);
}

TEST(NativeMarkdownView, ParagraphLinesStayInOneText)
{
    NativeMarkdownView view;
    shown(view, u"a\nb"_s);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all[0]->text().contains(u"a"_s));
    // The label holds rich text, where a bare line feed would collapse into a space, so the break
    // must arrive as a line separator or a <br>.
    EXPECT_TRUE(all[0]->text().contains(QChar(QChar::LineSeparator)) ||
                all[0]->text().contains(u"<br"_s));
}

TEST(NativeMarkdownView, OrderedMarkersCountFromOne)
{
    NativeMarkdownView view;
    shown(view, u"7. sept\n9. neuf"_s);
    QStringList markers;
    // Markers are plain-text labels and item texts aren't, which is how the two are told apart.
    for (QLabel *label : labels(view))
        if (label->textFormat() == Qt::PlainText)
            markers.append(label->text());
    EXPECT_EQ(markers, (QStringList{u"1."_s, u"2."_s}));

    // The same view is filled again. Labels of the first list must be gone or reused at once, or
    // their markers would be counted too.
    shown(view, u"- a\n- b"_s);
    markers.clear();
    for (QLabel *label : labels(view))
        if (label->textFormat() == Qt::PlainText)
            markers.append(label->text());
    EXPECT_EQ(markers, (QStringList{u"•"_s, u"•"_s}));
}

TEST(NativeMarkdownView, QuoteIsSecondaryAndInset)
{
    NativeMarkdownView view;
    shown(view, u"> cité"_s);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]->contentsMargins().left(), 11);
    EXPECT_LT(all[0]->palette().color(QPalette::WindowText).alphaF(), 0.7);
}

TEST(NativeMarkdownView, LinkKeepsItsEmphasisAndShowsOnlyItsText)
{
    NativeMarkdownView view;
    shown(view, u"voir [*la fiche*](https://exemple.fr/a?b=1&c=2) <b>brut</b>"_s);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 1);
    const QString html = all[0]->text();
    // The ampersand in the address is escaped because it stands in an HTML attribute; the link
    // still leads to the unescaped address.
    EXPECT_TRUE(html.contains(u"href=\"https://exemple.fr/a?b=1&amp;c=2\""_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"font-style:italic"_s));
    EXPECT_FALSE(html.contains(u"[*la fiche*]"_s));
    EXPECT_TRUE(html.contains(u"&lt;b&gt;brut&lt;/b&gt;"_s)) << "field text is never markup";
}

TEST(NativeMarkdownView, MathBlockShowsItsSourceInMonospace)
{
    NativeMarkdownView view;
    shown(view, u"$$\nx^2\n$$"_s);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 1);
    // Blocks carry the formula without its fences, so the view puts the `$$` lines back around it.
    EXPECT_EQ(all[0]->text(), u"$$\nx^2\n$$"_s);
    EXPECT_EQ(all[0]->textFormat(), Qt::PlainText);
}

TEST(MarkdownPreview, ChoosesPlaceholderNativeOrMath)
{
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
        // The web view is created for math alone; the other modes must do without one.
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
    auto *native = preview.findChild<NativeMarkdownView *>();
    ASSERT_NE(native, nullptr);
    QLabel *label = preview.findChild<QLabel *>();
    // Same text, size and placeholder: the label keeps its address, so nothing was rebuilt. The
    // pointer isn't used after the next change, which may delete that label.
    preview.setContent(u"**a**"_s, 13, u"vide"_s);
    EXPECT_EQ(preview.findChild<QLabel *>(), label);

    preview.setContent(u"**b**"_s, 13, u"vide"_s);
    EXPECT_EQ(preview.findChild<NativeMarkdownView *>(), native) << "the native view is reused";
    EXPECT_TRUE(preview.findChild<QLabel *>()->text().contains(u"b"_s));

    preview.setContent(u"$b$"_s, 13, u"vide"_s);
    EXPECT_EQ(preview.findChild<NativeMarkdownView *>(), nullptr);
    EXPECT_NE(preview.findChild<RichWebView *>(), nullptr);
    EXPECT_TRUE(preview.findChild<RichWebView *>()->isPassive());
    // Mouse events pass through the web view to the widget beneath, so a click on a formula isn't
    // swallowed by the page.
    EXPECT_TRUE(
        preview.findChild<RichWebView *>()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_GE(preview.findChild<RichWebView *>()->height(), 20);
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

class Owner : public QWidget
{
public:
    int presses = 0;

protected:
    // Accepting the event ends its way up the parents, so one press is counted once.
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(NativeMarkdownView, ClicksOutsideLinksReachTheOwner)
{
    Owner owner;
    auto *layout = new QVBoxLayout(&owner);
    layout->addWidget(
        new MarkdownPreview(u"du texte simple et [un lien](https://x.fr)"_s, 14, u"vide"_s));
    owner.resize(400, 100);
    owner.show();
    QLabel *label = owner.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // Two pixels from the left edge lies on the plain words, ahead of the link. The widget is
    // sized and shown first so that the label has its laid-out height.
    const QPointF plain(2, label->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, plain, label->mapToGlobal(plain), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Qt hands a mouse press to the parent when a widget ignores it. The count becomes 1 if the
    // label and the preview both let the press through.
    QApplication::sendEvent(label, &press);
    EXPECT_EQ(owner.presses, 1);
}

} // namespace
} // namespace lumetra
