/*
 * Drives a real HelpWindow with its web view and checks that HelpCenter, topic list, search field
 * and page stay in step. Control runs both ways: a call to HelpCenter::show moves the window, and
 * choosing a row in the list changes the HelpCenter. Pages load and scroll asynchronously, so
 * their state is read by running JavaScript in a polling loop, while the window's own state is
 * compared at once.
 */
#include "welcome/views/HelpWindow.h"

#include "model/L10n.h"
#include "support/richtext/views/WebPageWaits.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Keeps document order, so last() is the lowest section of the page. A file that can't be read
// gives an empty list, which the caller asserts against.
QStringList anchorsOf(HelpTopic topic, const QString &language)
{
    QFile file(HelpTopics::resourcePath(topic, language));
    file.open(QIODevice::ReadOnly);
    QStringList anchors;
    QRegularExpressionMatchIterator it = QRegularExpression(u"<h2 id=\"([a-z0-9-]+)\""_s)
                                             .globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext())
        anchors.append(it.next().captured(1));
    return anchors;
}

// The page shows the topic in the language and is scrolled to the anchor (or as far as it goes).
bool showsAnchor(QWebEngineView *view, const QString &language, const QString &anchor)
{
    // The last sections may be too short to reach the top, so the bottom of the page counts as
    // arrived too, with 2 pixels of slack: 1200 scrolled + 600 visible = 1800 passes for a height
    // of 1801. The anchor goes unescaped into a quoted JavaScript string, so it must not contain a
    // quote.
    const QString script =
        u"(function(){var e=document.getElementById('%1'); if(!e) return 'missing';"
        " var top=e.getBoundingClientRect().top;"
        " var end=window.scrollY+innerHeight>=document.documentElement.scrollHeight-2;"
        " return document.documentElement.lang+'|'+((Math.abs(top)<24||end)?'there':'away');})()"_s
            .arg(anchor);
    // A page still loading, or the previous one still on display, gives another answer and just
    // leads to another try until the time limit.
    return test::waitUntil(
        [&] { return test::evaluate(view->page(), script).toString() == language + u"|there"_s; },
        15000);
}

} // namespace

TEST(HelpWindow, EveryTopicOpensOnItsPageAndAnchorInBothLanguages)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        // Declared before the window, so the language is in force while the window is built and
        // until it is destroyed.
        const L10n::Scope scope(language);
        HelpCenter center;
        HelpWindow window(center);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (HelpTopic topic : HelpTopics::all()) {
            const QStringList anchors = anchorsOf(topic, language);
            ASSERT_FALSE(anchors.isEmpty());
            SCOPED_TRACE(HelpTopics::pageName(topic).toStdString() + " " + language.toStdString());
            center.show(topic, anchors.last());
            // Compared without waiting: the window must record the wanted address during show(),
            // before the page has loaded.
            EXPECT_EQ(window.requestedUrl(), HelpTopics::url(topic, anchors.last(), language));
            EXPECT_TRUE(showsAnchor(window.view(), language, anchors.last()));
            EXPECT_EQ(window.topicList()->currentRow(), HelpTopics::all().indexOf(topic));
        }
        // The same page scrolls without loading again.
        center.show(HelpTopic::formatting, u"mise-en-forme"_s);
        EXPECT_TRUE(showsAnchor(window.view(), language, u"mise-en-forme"_s));
        // Topic and language stay the same here; just the anchor changes.
        center.show(HelpTopic::formatting, u"formules"_s);
        EXPECT_TRUE(showsAnchor(window.view(), language, u"formules"_s));
    }
}

TEST(HelpWindow, SearchHitsOpenTheirSectionAndOutsidePagesAreRefused)
{
    const L10n::Scope scope(u"fr"_s);
    HelpCenter center;
    HelpWindow window(center);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([&] { return !window.view()->url().isEmpty(); }));
    // The page knows the window's appearance.
    EXPECT_TRUE(test::waitUntil([&] {
        return test::evaluate(window.view()->page(),
                              u"document.documentElement.getAttribute('data-appearance')"_s)
                   .toString() == u"light"_s;
    }));

    window.searchField()->setText(u"palette formule"_s);
    ASSERT_GE(window.topicList()->count(), 1);
    // The topic list doubles as the list of search hits. Selecting a hit must hand over its
    // section as well as its topic.
    window.topicList()->setCurrentRow(0);
    EXPECT_EQ(center.topic(), HelpTopic::formatting);
    EXPECT_EQ(center.anchor(), u"formules"_s);
    EXPECT_TRUE(showsAnchor(window.view(), u"fr"_s, u"formules"_s));

    const QUrl shown = window.view()->url();
    // Not links the desktop opens, so no browser starts during the test.
    for (const QString &target :
         {u"ftp://example.org/"_s, u"file:///etc/hostname"_s, u"qrc:/models.json"_s}) {
        SCOPED_TRACE(target.toStdString());
        test::evaluate(window.view()->page(), u"location.href = '%1'; 1"_s.arg(target));
        // A refused navigation gives nothing to wait for, so a fixed pause lets an accepted one
        // show itself before the address is compared.
        QTest::qWait(200);
        EXPECT_EQ(window.view()->url(), shown);
    }
}
