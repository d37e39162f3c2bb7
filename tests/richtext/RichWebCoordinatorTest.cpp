/*
 * Drives RichWebCoordinator against a host that only records what it is asked, so the choice
 * between loading a page and running a script can be read from its lists. The expected order is
 * start, then loadFinished, then update; an update that arrives earlier is held back or causes a
 * fresh load. Nothing here finishes a load by itself, so the tests call loadFinished where the web
 * view would. The static helpers that build the page, its style sheet and its script strings are
 * checked without a live page.
 */
#include "richtext/RichWebCoordinator.h"

#include "model/L10n.h"
#include "richtext/KaTeX.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// Appends instead of overwriting, so a test can check both the order of requests and that nothing
// extra was asked.
class FakeHost : public RichWebHost
{
public:
    void loadPage(const QString &html) override { pages.append(html); }
    void runScript(const QString &script) override { scripts.append(script); }
    void openExternally(const QUrl &url) override { opened.append(url); }
    void contentHeightChanged(double height) override { heights.append(height); }

    QStringList pages;
    QStringList scripts;
    QList<QUrl> opened;
    QList<double> heights;
};

// Setting contentHeight is what makes the value a preview: its size messages reach the host, and
// the math renderer is loaded only once a body needs it. The interactive tests below leave it
// unset.
RichWebContent preview(const QString &body, double fontSize = 13)
{
    RichWebContent value;
    value.body = body;
    value.fontSize = fontSize;
    value.contentHeight = 20;
    return value;
}

class RichWebCoordinatorTest : public ::testing::Test
{
protected:
    // Must stay declared before the coordinator, which is constructed with a reference to it;
    // members are initialised in declaration order and destroyed in reverse.
    FakeHost host;
    RichWebCoordinator coordinator{host};
};

// Follows one preview through its three outcomes: a new body runs a script, the same body runs
// nothing, and a new font size loads a second page.
TEST_F(RichWebCoordinatorTest, BodyChangesGoIntoTheLivePageAndStyleChangesReload)
{
    coordinator.start(preview(u"<p>$a$</p>"_s));
    ASSERT_EQ(host.pages.size(), 1);
    // start only requests the page; the coordinator is not ready until loadFinished, and goes back
    // to not ready at each reload.
    EXPECT_FALSE(coordinator.ready());
    EXPECT_TRUE(coordinator.loadedMath());
    coordinator.loadFinished();
    // The first body was already part of the page, so the end of the load has nothing left to
    // send.
    EXPECT_TRUE(host.scripts.isEmpty());

    coordinator.update(preview(u"<p>$b$</p>"_s));
    EXPECT_EQ(host.pages.size(), 1);
    EXPECT_EQ(host.scripts, QStringList{u"setContent(\"<p>$b$<\\/p>\")"_s});

    coordinator.update(preview(u"<p>$b$</p>"_s));
    EXPECT_EQ(host.scripts.size(), 1) << "an unchanged body runs nothing";

    // The font size belongs to the page's style and not to its body, so setContent cannot apply
    // it.
    coordinator.update(preview(u"<p>$b$</p>"_s, 15));
    EXPECT_EQ(host.pages.size(), 2);
    EXPECT_FALSE(coordinator.ready());
}

// The first page leaves out the math fonts, so the first formula costs one reload. After that the
// renderer stays: a body without math goes in through setContent instead of loading a lighter
// page.
TEST_F(RichWebCoordinatorTest, PreviewGainingMathReloadsOnceAndKeepsTheRenderer)
{
    coordinator.start(preview(u"<p>a</p>"_s));
    EXPECT_FALSE(coordinator.loadedMath());
    EXPECT_FALSE(host.pages[0].contains(u"@font-face"_s));
    coordinator.loadFinished();

    coordinator.update(preview(u"<p>$a$</p>"_s));
    ASSERT_EQ(host.pages.size(), 2);
    EXPECT_TRUE(coordinator.loadedMath());
    EXPECT_TRUE(host.pages[1].contains(u"<p>$a$</p>"_s));
    coordinator.loadFinished();

    coordinator.update(preview(u"<p>plus de maths</p>"_s));
    EXPECT_EQ(host.pages.size(), 2);
    EXPECT_EQ(host.scripts.size(), 1);
    EXPECT_TRUE(host.scripts[0].startsWith(u"setContent("_s));
}

// The second body waits because a script cannot run in a page still loading. shownBody then
// reports the body that was sent, not the one the page was loaded with.
TEST_F(RichWebCoordinatorTest, BodyArrivingWhileLoadingIsShownWhenTheLoadEnds)
{
    coordinator.start(preview(u"<p>$a$</p>"_s));
    coordinator.update(preview(u"<p>$b$</p>"_s));
    EXPECT_TRUE(host.scripts.isEmpty());
    coordinator.loadFinished();
    EXPECT_EQ(host.scripts, QStringList{u"setContent(\"<p>$b$<\\/p>\")"_s});
    EXPECT_EQ(coordinator.shownBody(), u"<p>$b$</p>"_s);
}

// Unlike the test before, the page being loaded has no renderer, so waiting to inject the body
// would not help. The replacement page already contains "$a$", which is why the end of its load
// runs no script.
TEST_F(RichWebCoordinatorTest, MathArrivingWhileLoadingWithoutRendererReloadsAtTheEnd)
{
    coordinator.start(preview(u"a"_s));
    coordinator.update(preview(u"$a$"_s));
    EXPECT_EQ(host.pages.size(), 2) << "the update itself reloads";
    coordinator.loadFinished();
    EXPECT_TRUE(host.scripts.isEmpty());
}

TEST_F(RichWebCoordinatorTest, HeightReportsPassTheHalfPointThreshold)
{
    RichWebContent value = preview(u"x"_s);
    value.contentHeight = 120.3;
    coordinator.start(value);
    coordinator.sizeMessage(120);
    EXPECT_TRUE(host.heights.isEmpty());
    coordinator.sizeMessage(121);
    EXPECT_EQ(host.heights, QList<double>{121});
    coordinator.sizeMessage(121.4);
    EXPECT_EQ(host.heights.size(), 1) << "the binding now holds 121";
    // A QVariant holding the text "300" could be converted to a number; the type itself has to be
    // numeric for the message to count.
    coordinator.sizeMessage(u"300"_s);
    coordinator.sizeMessage(QVariant());
    EXPECT_EQ(host.heights.size(), 1) << "messages that are not numbers are ignored";
}

// Without contentHeight the page gets the renderer from the start even though this body has no
// math, and a report of 500 is dropped because no height is being followed.
TEST_F(RichWebCoordinatorTest, InteractivePageAlwaysHasTheRendererAndIgnoresSizes)
{
    RichWebContent value;
    value.body = u"<p>aide</p>"_s;
    coordinator.start(value);
    EXPECT_TRUE(coordinator.loadedMath());
    EXPECT_TRUE(host.pages[0].contains(u"@font-face"_s));
    coordinator.sizeMessage(500);
    EXPECT_TRUE(host.heights.isEmpty());
}

// The three scripts are "intro" after the first load, "suite" when the anchor changes, and "suite"
// again after the font size forces a reload. Repeating an update with the same anchor must not
// scroll the reader back.
TEST_F(RichWebCoordinatorTest, AnchorIsRevealedAfterEveryLoadAndWhenItChanges)
{
    RichWebContent value;
    value.anchor = u"intro"_s;
    coordinator.start(value);
    coordinator.update(value);
    EXPECT_TRUE(host.scripts.isEmpty()) << "not before the page is ready";
    coordinator.loadFinished();
    EXPECT_EQ(host.scripts, QStringList{u"reveal(\"intro\")"_s});
    coordinator.update(value);
    EXPECT_EQ(host.scripts.size(), 1);
    value.anchor = u"suite"_s;
    coordinator.update(value);
    EXPECT_EQ(host.scripts.last(), u"reveal(\"suite\")"_s);
    value.fontSize = 20;
    coordinator.update(value);
    coordinator.loadFinished();
    EXPECT_EQ(host.scripts.last(), u"reveal(\"suite\")"_s) << "a fresh page starts at its top";
    EXPECT_EQ(host.scripts.size(), 3);
}

// A true result lets the view navigate by itself; false keeps it where it is, whether or not the
// link was opened outside. Loads that are not link activations pass, as do an empty URL and about:
// links. Other links are refused in the view, and only http, https and mailto ones go to the host,
// in any letter case.
TEST_F(RichWebCoordinatorTest, LinksLeaveOnlyForWebAndMailSchemes)
{
    using Nav = RichWebCoordinator::Navigation;
    RichWebContent value;
    coordinator.start(value);
    EXPECT_TRUE(coordinator.acceptNavigation(Nav::Other, QUrl(u"data:text/html,x"_s)));
    EXPECT_TRUE(coordinator.acceptNavigation(Nav::LinkActivation, QUrl()));
    EXPECT_TRUE(coordinator.acceptNavigation(Nav::LinkActivation, QUrl(u"about:blank#x"_s)));

    const std::pair<const char *, bool> links[] = {
        {"https://exemple.fr", true},  {"http://exemple.fr", true},
        {"mailto:a@b.fr", true},       {"MAILTO:a@b.fr", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"ssh://serveur", false},      {"relatif", false},
    };
    for (const auto &[link, opens] : links) {
        SCOPED_TRACE(link);
        // The host's list accumulates, so it is emptied for each row to compare with that row
        // alone.
        host.opened.clear();
        const QUrl url(QString::fromUtf8(link));
        EXPECT_FALSE(coordinator.acceptNavigation(Nav::LinkActivation, url));
        EXPECT_EQ(host.opened, opens ? QList<QUrl>{url} : QList<QUrl>{});
    }

    // onNavigate is asked first, and true means it has dealt with the link. "/geree" therefore
    // opens nothing, while "/autre" gets false and goes on to the host; both end up in seen.
    QList<QUrl> seen;
    value.onNavigate = [&](const QUrl &url) {
        seen.append(url);
        return url.path() == u"/geree"_s;
    };
    coordinator.update(value);
    host.opened.clear();
    EXPECT_FALSE(coordinator.acceptNavigation(Nav::LinkActivation, QUrl(u"https://x.fr/geree"_s)));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_FALSE(coordinator.acceptNavigation(Nav::LinkActivation, QUrl(u"https://x.fr/autre"_s)));
    EXPECT_EQ(host.opened.size(), 1);
    EXPECT_EQ(seen.size(), 2);
}

// The string may sit inside a <script> element, where "</" could end it, so it is written as
// "<\/", which means the same to JavaScript. A lone surrogate has no UTF-8 form and becomes
// U+FFFD, while a complete pair such as the emoji is kept.
TEST(RichWebCoordinatorStatic, JsStringIsAJsonLiteral)
{
    const std::pair<QString, QString> cases[] = {
        {u"a\"b"_s, u"\"a\\\"b\""_s},
        {u"</script>"_s, u"\"<\\/script>\""_s},
        {u""_s, u"\"\""_s},
        {u"l'été\n\t\\"_s, u"\"l'été\\n\\t\\\\\""_s},
        {QString(QChar(0x01)), u"\"\\u0001\""_s},
        {QString(QChar(0xD800)) + u"x"_s, u"\"\uFFFDx\""_s},
        {u"😀"_s, u"\"😀\""_s},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(RichWebCoordinator::jsString(text), expected);
    }
}

// The signature writes sizes with one decimal, 15 becoming "15.0", but the page cuts them to whole
// pixels: 14.7 gives 14px and 8.9 gives 8px.
TEST(RichWebCoordinatorStatic, PageShellFollowsTheValue)
{
    RichWebContent value = preview(u"<p>x</p>"_s, 14.7);
    value.padding = 8.9;
    value.extraStyle = u".x{}"_s;
    value.extraScript = u"var extra=1;"_s;
    EXPECT_TRUE(RichWebCoordinator::styleSignature(value).startsWith(u"14.7|8.9|.x{}|var extra=1;|"_s));
    value.fontSize = 15;
    value.padding = 0;
    EXPECT_TRUE(RichWebCoordinator::styleSignature(value).startsWith(u"15.0|0.0|"_s));
    // Puts back the sizes that the page expectations below rely on.
    value.fontSize = 14.7;
    value.padding = 8.9;

    // The false argument leaves out the KaTeX head and its fonts; the renderMath function is part
    // of the page either way.
    const QString page = RichWebCoordinator::page(value, value.body, false, u"en"_s);
    EXPECT_TRUE(page.startsWith(u"<!doctype html><html lang=\"en\"><head>"_s));
    EXPECT_TRUE(page.contains(u"<body style=\"--size:14px;--pad:8px\"><main id=\"content\"><p>x</p></main>\n<script>\nfunction report()"_s));
    EXPECT_TRUE(page.contains(u".x{}</style>"_s));
    EXPECT_TRUE(page.endsWith(u"</script><script>var extra=1;</script></body></html>"_s));
    EXPECT_FALSE(page.contains(u"@font-face"_s));
    EXPECT_TRUE(RichWebCoordinator::page(value, value.body, true, u"fr"_s).contains(KaTeX::head()));
    EXPECT_TRUE(page.contains(u"function renderMath(root)"_s));
}

// The language is read when a page is built, not when the coordinator is created. The second
// update changes the font size to force a new page under the other language.
TEST(RichWebCoordinatorStatic, PageUsesTheInterfaceLanguage)
{
    FakeHost host;
    RichWebCoordinator coordinator(host);
    {
        L10n::Scope en(u"en"_s);
        coordinator.start(preview(u"a"_s));
    }
    EXPECT_TRUE(host.pages[0].contains(u"<html lang=\"en\">"_s));
    {
        L10n::Scope fr(u"fr"_s);
        coordinator.update(preview(u"a"_s, 20));
    }
    EXPECT_TRUE(host.pages[1].contains(u"<html lang=\"fr\">"_s));
}

// In a percent-encoded URL each "<" takes three characters, so this body grows to over two
// million. The page is then loaded without it, and setContent supplies it once the load ends.
TEST(RichWebCoordinatorStatic, TooLargeBodyIsFilledInAfterTheLoad)
{
    FakeHost host;
    RichWebCoordinator coordinator(host);
    const QString huge = u"<p>"_s + QString(700'000, u'<') + u"</p>"_s;
    coordinator.start(preview(huge));
    ASSERT_EQ(host.pages.size(), 1);
    EXPECT_LE(RichWebCoordinator::inlineUrlLength(host.pages[0]),
              RichWebCoordinator::kMaxInlinePageUrl);
    EXPECT_FALSE(host.pages[0].contains(huge));
    coordinator.loadFinished();
    ASSERT_EQ(host.scripts.size(), 1);
    EXPECT_TRUE(host.scripts[0].startsWith(u"setContent(\"<p><<<"_s));
}

// Colours must come out as plain rgba values, such as the text colour at 0.22 for the quote
// border, since the listed CSS functions and system names may not appear.
TEST(RichWebStyleSheet, ComputesColoursForAnEngineWithoutColorMix)
{
    RichWebStyle style;
    style.text = QColor(10, 20, 30);
    style.link = QColor(0, 100, 200);
    // A quote or "<" in a font name would end the CSS string or the style element. Both are
    // written as hex escapes, \22 and \3c, with the space that ends each escape.
    style.fontFamily = u"Noto \"Sans\"</style>"_s;
    const QString sheet = style.sheet();
    EXPECT_EQ(sheet.count(u'\n'), 15);
    for (const QString &unsupported : {u"color-mix"_s, u"CanvasText"_s, u"-apple-"_s, u"ui-monospace"_s})
        EXPECT_FALSE(sheet.contains(unsupported)) << unsupported.toStdString();
    EXPECT_TRUE(sheet.contains(u"border-left:3px solid rgba(10,20,30,0.22);color:rgba(10,20,30,0.72)"_s));
    EXPECT_TRUE(sheet.contains(u"a{color:rgba(0,100,200,1);"_s));
    EXPECT_FALSE(sheet.contains(u"</style"_s));
    EXPECT_TRUE(sheet.contains(u"font-family:\"Noto \\22 Sans\\22 \\3c /style>\",sans-serif"_s));

    // Light text on a dark window is enough for fromPalette to choose the dark scheme, and the
    // sheet has to open with that declaration.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    const RichWebStyle fromDark = RichWebStyle::fromPalette(dark, QFont(u"Cantarell"_s));
    EXPECT_TRUE(fromDark.dark);
    EXPECT_TRUE(fromDark.sheet().startsWith(u":root{color-scheme:dark}"_s));
    EXPECT_NE(fromDark.signature(), style.signature());
}

} // namespace
} // namespace lumetra
