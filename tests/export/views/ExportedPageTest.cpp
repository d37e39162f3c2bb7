/*
 * Exports a scenario holding formulas as one HTML document, loads it in a Qt WebEngine page and
 * counts what the math renderer produced. The scenario fixes the expected counts, so a formula
 * added to it means changing the selector checks as well. Those checks run only after the page has
 * finished loading.
 */
#include "export/ExportHTML.h"
#include "model/L10n.h"
#include "support/richtext/views/WebPageWaits.h"

#include <QImage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Four formulas in all: $T$ and the display fraction in the description, $f$ and $T = 2$ in the
// instructions.
Scenario mathScenario()
{
    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, u"Ondes"_s);
    meta.insert(u"description"_s, u"La période $T$ et\n\n$$\nf = \\frac{1}{T}\n$$"_s);
    s.fields.insert(u"meta"_s, meta);
    Moment moment = Moment::blank(u"Mesurer"_s);
    Activity activity = Activity::blank();
    activity.fields.insert(u"instructions"_s, u"Calculer $f$ pour $T = 2$ s."_s);
    moment.setActivities({activity});
    s.setMoments({moment});
    return s;
}

} // namespace

// A browser opens the exported page offline: the inlined renderer typesets every formula.
TEST(ExportedPage, BrowserTypesetsTheMathOffline)
{
    L10n::Scope french(u"fr"_s);
    const QString page =
        ExportHTML::document(mathScenario(), false, true, QDateTime::currentDateTime());
    QWebEngineProfile profile; // off the record: nothing kept, nothing fetched from a cache
    QWebEnginePage web(&profile);
    bool loaded = false;
    // Connected before setHtml so that the signal cannot be missed, since nothing else sets the
    // flag.
    QObject::connect(&web, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    web.setHtml(page, QUrl(u"about:blank"_s));
    ASSERT_TRUE(test::waitUntil([&] { return loaded; }));
    // Typesetting and font loading may end after loadFinished, so this condition is polled; a
    // failure prints the count reached.
    const QString ready = u"document.fonts.status === 'loaded' && "
                          u"document.querySelectorAll('main .katex').length === 4"_s;
    EXPECT_TRUE(test::waitUntil([&] { return test::evaluate(&web, ready).toBool(); }))
        << test::evaluate(&web, u"document.querySelectorAll('main .katex').length"_s).toInt();
    EXPECT_EQ(test::evaluate(&web, u"document.querySelectorAll('.katex-display').length"_s).toInt(),
              1);
    EXPECT_EQ(test::evaluate(&web, u"document.getElementById('lumetra-data') !== null"_s).toBool(),
              true);
}
