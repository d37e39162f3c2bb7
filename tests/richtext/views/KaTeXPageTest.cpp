/*
 * Loads the typesetting page into an unseen web view, draws one formula, and then has the page try
 * to read a local file. The steps build on each other: the load must finish before scripts run,
 * and the formula must be laid out before its fonts are requested.
 */
#include "richtext/views/KaTeXPage.h"

#include "support/richtext/views/WebPageWaits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::evaluate;
using test::waitUntil;

// The page the typesetting helper draws in, loaded here: the renderer and the fonts a formula
// uses come from the resources through the page's own address, and nothing else is reachable.
TEST(KaTeXPage, TakesTheRendererAndFontsFromTheResourcesAndReadsNoFile)
{
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(640, 160);
    // Empty until the load ends, so a failed load is told apart from one still going. The signal
    // is connected before loading so that it cannot be missed.
    std::optional<bool> loaded;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view,
                     [&](bool ok) { loaded = ok; });
    KaTeXPage::load(view.page());
    view.show();
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);

    // Backslashes are escaped for C++ and again for JavaScript, so four here reach KaTeX as one.
    ASSERT_TRUE(evaluate(view.page(), u"typeset('\\\\mathbb{R} \\\\ni x^2', false, 20)"_s).toBool())
        << "the renderer did not come with the page";
    // Laying the formula out asks for its fonts.
    evaluate(view.page(), u"document.getElementById('f').getBoundingClientRect().width"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return evaluate(view.page(), u"document.fonts.status"_s) == u"loaded"_s; }));
    const QStringList faces =
        evaluate(view.page(), u"[...document.fonts].map(f => f.family + ' ' + f.status)"_s)
            .toStringList();
    // The formula draws on three faces: blackboard R needs AMS, the variable x Math, and the digit
    // Main.
    for (const QString &family : {u"KaTeX_Main"_s, u"KaTeX_Math"_s, u"KaTeX_AMS"_s})
        EXPECT_TRUE(faces.contains(family + u" loaded"_s)) << family.toStdString();
    EXPECT_TRUE(faces.filter(u" error"_s).isEmpty())
        << faces.filter(u" error"_s).join(u", "_s).toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath(u"secret.txt"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not for the page");
    secret.close();
    // The request is synchronous, so the script can return its outcome directly, and an exception
    // becomes the word refused. The check looks for the file's content, so an empty answer passes
    // too.
    const QString read =
        evaluate(view.page(),
                 u"(() => { try { const x = new XMLHttpRequest(); x.open('GET', %1, false); "
                 "x.send(); return x.responseText; } catch (e) { return 'refused'; } })()"_s.arg(
                     u"'"_s + QUrl::fromLocalFile(secret.fileName()).toString() + u"'"_s))
            .toString();
    EXPECT_FALSE(read.contains(u"not for the page"_s)) << read.toStdString();
}

} // namespace
} // namespace lumetra
