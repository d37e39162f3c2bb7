/*
 * Runs the web view against a live page: tests show it, wait until its coordinator is ready, then
 * question the page in JavaScript and compare the answers with the widget's state. Loading,
 * typesetting, height reports and link clicks finish later than the call that starts them, so a
 * wait comes before the checks that depend on them. The math tests share a fixture that holds the
 * window, the preview and its view; the link and size tests build a bare view from HTML.
 */
#include "richtext/views/RichWebView.h"

#include "richtext/views/MarkdownPreview.h"
#include "support/richtext/views/WebPageWaits.h"

#include <QDesktopServices>
#include <QImage>
#include <QVBoxLayout>
#include <QWebEngineSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::evaluate;
using test::waitUntil;

// Also true before any font has been asked for, so waitFor pairs it with the number of formulas on
// the page.
const QString kFontsLoaded = u"document.fonts.status === 'loaded'"_s;

// Renders a preview in a window and waits until KaTeX and its fonts have done their work.
class MathPreviewFixture : public ::testing::Test
{
protected:
    // Call once per test: it gives the window its layout and creates the preview. The text must
    // contain math, or no web view is found.
    void show(const QString &text, int katexCount)
    {
        // A fixed white ground lets the screenshot test count dark pixels as drawn content,
        // whatever the system theme.
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
        window.setPalette(p);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(16, 16, 16, 16);
        preview = new MarkdownPreview(text, 15, u"Vide"_s);
        layout->addWidget(preview);
        layout->addStretch();
        window.resize(520, 320);
        window.show();
        view = preview->findChild<RichWebView *>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] { return view->coordinator().ready(); }));
        waitFor(katexCount);
    }

    void waitFor(int katexCount)
    {
        // The count must match exactly, which also tells new content from old: going from one
        // formula to two, the page before the swap cannot satisfy the wait.
        const QString done = kFontsLoaded +
                             u" && document.querySelectorAll('#content .katex').length === "_s +
                             QString::number(katexCount);
        ASSERT_TRUE(waitUntil([&] { return evaluate(view->page(), done).toBool(); }))
            << "KaTeX did not render " << katexCount << " formulas with its fonts";
    }

    // Owns the preview and its view through Qt's parent chain, so those two stay plain pointers.
    QWidget window;
    MarkdownPreview *preview = nullptr;
    RichWebView *view = nullptr;
};

TEST_F(MathPreviewFixture, KaTeXTypesetsInlineAndDisplayMathWithItsFonts)
{
    show(u"Aire : $\\frac{a}{b}$ et $x^2$\n\n$$\n\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}\n$$"_s, 3);
    EXPECT_EQ(preview->mode(), MarkdownPreview::Mode::Math);

    // Each entry holds width, height and whether the formula lies in a display block, in page
    // order: the fraction is 0, the square 1, the sum 2.
    const QVariantList boxes =
        evaluate(
            view->page(),
            u"[...document.querySelectorAll('#content .katex')].map(e => { const r = "
            "e.getBoundingClientRect(); return [r.width, r.height, !!e.closest('.katex-display')]; })"_s)
            .toList();
    ASSERT_EQ(boxes.size(), 3);
    for (const QVariant &box : boxes) {
        const QVariantList b = box.toList();
        EXPECT_GT(b[0].toDouble(), 5);
        EXPECT_GT(b[1].toDouble(), 10);
    }
    EXPECT_FALSE(boxes[0].toList()[2].toBool());
    EXPECT_TRUE(boxes[2].toList()[2].toBool());
    // A fraction is stacked: taller than a line of text.
    EXPECT_GT(boxes[0].toList()[1].toDouble(), 15 * 1.2);

    EXPECT_TRUE(evaluate(view->page(), u"document.fonts.check('15px KaTeX_Math') && "
                                       "document.fonts.check('15px KaTeX_Main')"_s)
                    .toBool());
    EXPECT_TRUE(evaluate(view->page(),
                         u"getComputedStyle(document.querySelector('.katex .mathnormal'))"
                         ".fontFamily.includes('KaTeX_Math')"_s)
                    .toBool());
    EXPECT_FALSE(evaluate(view->page(), u"document.body.innerText.includes('$')"_s).toBool())
        << "every delimiter was consumed by the renderer";

    // The page reported its height through the injected bridge, and the preview follows it.
    const double bodyHeight =
        evaluate(view->page(), u"Math.ceil(document.body.getBoundingClientRect().height)"_s)
            .toDouble();
    // The height reaches the widget some time after the page is laid out, hence the wait; one
    // pixel covers rounding.
    ASSERT_TRUE(waitUntil([&] { return std::abs(view->height() - bodyHeight) <= 1; }, 5000))
        << view->height() << " vs " << bodyHeight;
    EXPECT_GT(view->height(), 60);
}

TEST_F(MathPreviewFixture, ChangedMathIsSwappedIntoTheLivePage)
{
    show(u"$a$"_s, 1);
    // Connected after the first load, so it counts reloads only. The script variable set below is
    // a second witness, as a new load would wipe it.
    int loads = 0;
    QObject::connect(view->page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    evaluate(view->page(), u"window.marker = 42"_s);

    preview->setContent(u"$b$ et $c$"_s, 15, u"Vide"_s);
    waitFor(2);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(evaluate(view->page(), u"window.marker"_s).toInt(), 42) << "same page";
    EXPECT_EQ(preview->findChild<RichWebView *>(), view);

    preview->setContent(u"$b$ et $c$"_s, 18, u"Vide"_s);
    // The page holds two formulas before and after this change, so their count cannot show the
    // reload. The load counter has to reach 1 first, or ready() could still describe the old page.
    ASSERT_TRUE(waitUntil([&] { return loads == 1 && view->coordinator().ready(); }));
    waitFor(2);
    EXPECT_FALSE(evaluate(view->page(), u"window.marker === 42"_s).toBool()) << "reloaded";
}

TEST_F(MathPreviewFixture, ScreenshotOfAPreviewWithFormulaListAndLink)
{
    show(u"## Aire du disque\nLa formule $A = \\pi r^2$ donne l'aire.\n\n"
         "- mesurer le rayon $r$\n- calculer **l'aire**\n\n"
         "Voir [la fiche](https://exemple.fr/disque).\n\n$$\n\\int_0^1 x\\,dx = \\frac{1}{2}\n$$"_s,
         3);
    ASSERT_TRUE(waitUntil([&] { return view->height() > 100; }, 5000));
    // Let the compositor deliver the frame that matches the final size.
    waitUntil([] { return false; }, 800);
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(u"/tmp/richtext-preview.png"_s));

    const QRect area = view->geometry();
    int dark = 0;
    // Samples every second pixel both ways, a quarter of the area, so 200 hits stand for some 800
    // dark pixels.
    for (int y = area.top(); y < area.bottom(); y += 2)
        for (int x = area.left(); x < area.right(); x += 2)
            if (qGray(shot.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 200) << "the web content was drawn into the grab";
}

// Records the addresses QDesktopServices is asked to open. The slot is called by name, which needs
// Q_OBJECT and the moc file included at the end.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(RichWebViewLinks, InteractivePageOpensOnlyWebAndMailLinksOutside)
{
    UrlCatcher catcher;
    // The file and ssh schemes are caught too, so a link let through by mistake shows up in the
    // list rather than being opened on the machine.
    for (const QString &scheme : {u"https"_s, u"mailto"_s, u"file"_s, u"ssh"_s})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");

    RichWebContent content;
    content.body = u"<a id=\"w\" href=\"https://exemple.fr/x\">w</a>"
                   "<a id=\"m\" href=\"mailto:a@b.fr\">m</a>"
                   "<a id=\"f\" href=\"file:///etc/passwd\">f</a>"
                   "<a id=\"s\" href=\"ssh://serveur\">s</a>"
                   "<a id=\"j\" href=\"#bas\">j</a><div style=\"height:3000px\"></div>"
                   "<p id=\"bas\">bas</p>"_s;
    RichWebView view(content);
    // Script clicks carry no user gesture; let them reach the policy like real clicks do.
    view.page()->settings()->setUnknownUrlSchemePolicy(
        QWebEngineSettings::AllowAllUnknownUrlSchemes);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.coordinator().ready(); }));
    EXPECT_FALSE(view.isPassive());
    // The two links to be held back are clicked first, so once both permitted addresses have
    // arrived the others have had their turn. The short extra wait below leaves time for a late
    // one.
    for (const char *id : {"f", "s", "w", "m"})
        evaluate(view.page(), u"document.getElementById('%1').click()"_s.arg(QLatin1String(id)));
    waitUntil([&] { return catcher.urls.size() >= 2; }, 5000);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(catcher.urls,
              (QList<QUrl>{QUrl(u"https://exemple.fr/x"_s), QUrl(u"mailto:a@b.fr"_s)}));
    EXPECT_TRUE(evaluate(view.page(), u"!!document.getElementById('w')"_s).toBool())
        << "the page itself never left";

    evaluate(view.page(), u"document.getElementById('j').click()"_s);
    EXPECT_TRUE(
        waitUntil([&] { return evaluate(view.page(), u"window.scrollY > 1000"_s).toBool(); }, 5000))
        << "an in-page link scrolls within the page";
    EXPECT_EQ(catcher.urls.size(), 2);

    // Handlers hold for the whole process, so they are removed before the catcher leaves scope.
    for (const QString &scheme : {u"https"_s, u"mailto"_s, u"file"_s, u"ssh"_s})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(RichWebViewLimits, BodyTooLargeForAStringLoadStillShows)
{
    RichWebContent content;
    const QString words = u"Été déjà là. "_s.repeated(40'000);
    content.body = u"<p id=\"long\">"_s + words + u"</p>"_s;
    // Confirms that this body exceeds the limit for an inline URL; a smaller one would not
    // exercise the large-page case.
    const QString page = RichWebCoordinator::page(content, content.body, true, u"fr"_s);
    ASSERT_GT(RichWebCoordinator::inlineUrlLength(page), RichWebCoordinator::kMaxInlinePageUrl);

    RichWebView view(content);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.coordinator().ready(); }));
    EXPECT_TRUE(waitUntil(
        [&] {
            // Until the element exists, the fallback object gives length 0 instead of a script
            // error. JavaScript and QString both count UTF-16 units, so accented text compares
            // equal: 13 characters times 40,000 make 520,000.
            return evaluate(view.page(), u"(document.getElementById('long')||{textContent:''})"
                                         ".textContent.length"_s)
                       .toInt() == words.size();
        },
        20000));
}

} // namespace
} // namespace lumetra

#include "RichWebViewTest.moc"
