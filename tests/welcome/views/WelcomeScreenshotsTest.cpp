/*
 * Opens the template gallery, a help page and the licence window in the light and then the dark
 * palette, and grabs a picture of each. The pictures are written to disk just when a folder is
 * given; the checks on the windows and on the page's background run either way. The palette
 * belongs to the whole application, so it is set before the windows of each round are built.
 */
#include "style/StudioStyle.h"
#include "support/richtext/views/WebPageWaits.h"
#include "welcome/views/HelpWindow.h"
#include "welcome/views/LicenseWindow.h"
#include "welcome/views/TemplateLibrary.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

// LUMETRA_SCREENSHOT_DIR=/tmp keeps pictures of the gallery, a help page and the licence
// window, light and dark, for a look by eye.
TEST(WelcomeScreenshots, WindowsDrawInBothAppearances)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("LUMETRA_SCREENSHOT_DIR"));
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*qApp, dark);
        const QString suffix = dark ? u"-dark.png"_s : u"-light.png"_s;
        TemplateLibrary library([](const Scenario &) {});
        library.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
        library.preview(u"pythagore-4e"_s);
        QApplication::processEvents();
        const QPixmap gallery = library.grab();
        EXPECT_FALSE(gallery.isNull());

        HelpCenter center;
        // Chosen before the window exists, so the window has to take its first page from the
        // HelpCenter's current state.
        center.show(HelpTopic::formatting, u"formules"_s);
        HelpWindow help(center);
        help.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        // location.protocol includes the colon, so a loaded help page gives "qrc:" + "complete". A
        // blank start page can be complete as well, but its protocol differs, so it doesn't end
        // the wait early.
        ASSERT_TRUE(test::waitUntil([&] {
            return test::evaluate(help.view()->page(), u"location.protocol + document.readyState"_s)
                       .toString() == u"qrc:complete"_s;
        }));
        // The page's own colours follow the window's appearance.
        const QString background =
            test::evaluate(help.view()->page(),
                           u"getComputedStyle(document.documentElement).backgroundColor"_s)
                .toString();
        EXPECT_EQ(background, dark ? u"rgb(20, 20, 22)"_s : u"rgb(245, 245, 247)"_s);
        // A complete document may not be painted yet, and grab() takes whatever is drawn at that
        // moment.
        QTest::qWait(300);
        const QPixmap page = help.grab();

        // The empty callback is enough, as no button is pressed here.
        LicenseWindow licence(center, {});
        licence.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&licence));
        const QPixmap credits = licence.grab();
        if (!folder.isEmpty()) {
            gallery.save(folder + u"/template-gallery"_s + suffix);
            page.save(folder + u"/help-page"_s + suffix);
            credits.save(folder + u"/licence-window"_s + suffix);
        }
    }
    // Goes back to light, because the palette outlives this test and others in the same process
    // may expect light colours.
    StudioStyle::applyPalette(*qApp, false);
}
