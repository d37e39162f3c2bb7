#include "richtext/FormulaImages.h"

#include "richtext/views/KaTeXTypesetter.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "style/StudioStyle.h"
#include "support/richtext/views/WebPageWaits.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::waitUntil;

std::optional<FormulaImage> typesetNow(FormulaImages &images, const FormulaImageKey &key)
{
    std::optional<FormulaImage> result = images.image(key);
    waitUntil([&] { return (result = images.image(key)).has_value(); }, 30000);
    return result;
}

// The bounding box of the pixels that are not transparent.
QRect inked(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(KaTeXTypesetter, TypesetsFormulasInTheirColourSizeAndRatio)
{
    FormulaImages images(std::make_unique<KaTeXTypesetter>());
    const QRgb red = qRgb(200, 0, 0);
    const auto x = typesetNow(images, {u"x"_s, false, 16, red, 1});
    const auto fraction = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 16, red, 1});
    const auto large = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 32, red, 1});
    const auto sharp = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 16, red, 2});
    const auto display = typesetNow(images, {u"\\sum_{i=1}^{n} i"_s, true, 16, red, 1});
    for (const auto *typeset : {&x, &fraction, &large, &sharp, &display}) {
        ASSERT_TRUE(typeset->has_value());
        ASSERT_FALSE((*typeset)->image.isNull());
        ASSERT_FALSE(inked((*typeset)->image).isEmpty()) << "something was drawn";
    }
    const QImage &f = fraction->image;
    EXPECT_GT(f.height(), x->image.height() * 1.5) << "a fraction is stacked";
    EXPECT_GT(fraction->depth, 2) << "its denominator goes below the baseline";
    EXPECT_NEAR(large->image.height(), 2 * f.height(), 4);
    EXPECT_NEAR(sharp->image.height(), 2 * f.height(), 4);
    EXPECT_EQ(sharp->image.devicePixelRatio(), 2);
    EXPECT_NEAR(sharp->image.deviceIndependentSize().height(), f.height(), 2);
    EXPECT_GT(display->image.height(), f.height()) << "display sums carry their limits above";

    const QPoint centre = inked(f).center();
    int inkPixels = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int xx = 0; xx < f.width(); ++xx) {
            const QRgb pixel = f.pixel(xx, y);
            if (qAlpha(pixel) < 250)
                continue;
            ++inkPixels;
            EXPECT_EQ(qUnpremultiply(pixel) & 0xffffff, red & 0xffffff) << xx << "," << y;
        }
    EXPECT_GT(inkPixels, 20);
    EXPECT_TRUE(f.rect().contains(centre));
    EXPECT_EQ(images.typesetCount(), 5);
}

TEST(KaTeXTypesetter, AFormulaKaTeXRefusesGivesNoImage)
{
    FormulaImages images(std::make_unique<KaTeXTypesetter>());
    const auto refused = typesetNow(images, {u"\\frac{a"_s, false, 14, qRgb(0, 0, 0), 1});
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->image.isNull());
    const auto next = typesetNow(images, {u"a^2"_s, false, 14, qRgb(0, 0, 0), 1});
    ASSERT_TRUE(next.has_value());
    EXPECT_FALSE(next->image.isNull()) << "the page goes on after a refusal";
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// Formulas in a card's text, in both appearances at two sizes, for a person to look at.
TEST(KaTeXTypesetter, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    FormulaImages &formulas = KaTeXTypesetter::sharedImages();
    const auto dropPage = qScopeGuard([&] { formulas.setTypesetter({}); });
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    const QString text = u"## Énergie $E = mc^2$\nL'aire $A = \\pi r^2$ et la moyenne "
                         "$\\bar{x} = \\frac{1}{n}\\sum_i x_i$ d'une série.\n\n- racine "
                         "$\\sqrt{a^2 + b^2}$\n- moitié $\\frac{1}{2}$\n\n1. quart $\\frac{1}{4}$"
                         "\n\n$$\n\\int_0^1 x\\,dx = \\frac{1}{2}\n$$"_s;
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*app, dark);
        for (const qreal size : {13.5, 18.0}) {
            QWidget window;
            window.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&window);
            auto *preview = new NativeMarkdownPreview(&window);
            layout->addWidget(preview);
            layout->addStretch();
            window.resize(460, 300);
            window.show();
            preview->showMarkdown(text, size, {});
            ASSERT_TRUE(waitUntil(
                [&] {
                    const QString shown = preview->document().toPlainText();
                    return !shown.contains(u'$') && !shown.contains(u"\\int"_s);
                },
                30000));
            window.grab().save(
                folder + u"/formulas-%1-%2.png"_s.arg(dark ? u"dark"_s : u"light"_s).arg(size));
        }
    }
    StudioStyle::applyPalette(*app, false);
}

} // namespace
} // namespace lumetra
