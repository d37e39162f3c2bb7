/*
 * Checks the bundled help at three levels: the HTML pages in the Qt resources, the HelpTopics
 * functions that name, address and search them, and the HelpCenter model that holds the current
 * topic and anchor. The page checks read the raw HTML and compare lists of ids and links, so they
 * need no web view. French pages set the reference for the anchors, and English ones must match
 * them. Titles depend on the language scope in force at the call, while page paths, URLs and
 * searches take the language as an argument.
 */
#include "welcome/HelpTopic.h"

#include "model/L10n.h"
#include "richtext/RichWebCoordinator.h"
#include "welcome/HelpCenter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// A page that can't be opened comes back as an empty string, which the caller's isEmpty()
// assertions turn into a failure.
QString page(HelpTopic topic, const QString &language)
{
    QFile file(HelpTopics::resourcePath(topic, language));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives the first capture group of each match, in document order and with duplicates kept, so
// comparing two results also compares order and count. Alternations in a pattern must be
// non-capturing, or group 1 would no longer be the wanted text.
QStringList captures(const QString &text, const QString &pattern)
{
    QStringList result;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        result.append(it.next().captured(1));
    return result;
}

} // namespace

TEST(HelpTopics, EveryTopicHasItsPageInBothLanguagesWithTheSameAnchors)
{
    for (HelpTopic topic : HelpTopics::all()) {
        const QString name = HelpTopics::pageName(topic);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(HelpTopics::fromPageName(name), topic);
        EXPECT_EQ(HelpTopics::resourcePath(topic, u"fr"_s), u":/Web/"_s + name + u".html"_s);
        EXPECT_EQ(HelpTopics::resourcePath(topic, u"en"_s), u":/Web/"_s + name + u".en.html"_s);
        const QString french = page(topic, u"fr"_s);
        const QString english = page(topic, u"en"_s);
        ASSERT_FALSE(french.isEmpty());
        ASSERT_FALSE(english.isEmpty());
        EXPECT_TRUE(french.contains(u"<html lang=\"fr\">"_s));
        EXPECT_TRUE(english.contains(u"<html lang=\"en\">"_s));

        const QStringList anchors = captures(french, u"<h2 id=\"([a-z0-9-]+)\""_s);
        EXPECT_GE(anchors.size(), 2);
        // Section ids stay the same across languages although headings are translated, so one
        // topic and anchor pair works in both: "formules" also leads to "Mathematical formulas".
        EXPECT_EQ(captures(english, u"<h2 id=\"([a-z0-9-]+)\""_s), anchors);
        for (const QString &html : {french, english}) {
            // The table of contents points at the page's own sections.
            EXPECT_EQ(captures(html, u"<a href=\"#([^\"]+)\""_s), anchors);
            // Offline: styles and scripts come from the resources only.
            for (const QString &source : captures(html, u"(?:src|href)=\"([^\"#][^\"]*)\""_s)) {
                // The pattern skips values starting with #, which were compared with the anchors
                // above. path() drops a query or fragment, so "x.html#a" is looked up as
                // ":/Web/x.html".
                const QUrl url(source);
                if (url.isRelative())
                    EXPECT_TRUE(QFile::exists(u":/Web/"_s + url.path())) << source.toStdString();
                else
                    EXPECT_TRUE(RichWebCoordinator::opensExternally(url)) << source.toStdString();
            }
            EXPECT_FALSE(html.contains(u"<script>"_s)) << "inline script";
        }
    }
    // The expanded Markdown editor's help button lands here.
    EXPECT_TRUE(page(HelpTopic::formatting, u"fr"_s).contains(u"id=\"mise-en-forme\""_s));
}

TEST(HelpTopics, UrlsAndTheBoundaryOfTheHelp)
{
    const QUrl url = HelpTopics::url(HelpTopic::formatting, u"mise-en-forme"_s, u"en"_s);
    EXPECT_EQ(url.toString(), u"qrc:/Web/mise-en-forme.en.html#mise-en-forme"_s);
    EXPECT_EQ(HelpTopics::url(HelpTopic::legal, {}, u"fr"_s).toString(),
              u"qrc:/Web/mentions-legales.html"_s);
    EXPECT_TRUE(HelpTopics::isHelpPage(url));
    // This path starts with /Web/ but climbs out of it, so a plain prefix test on the text would
    // accept it. The next cases vary the folder, the scheme and the host.
    EXPECT_FALSE(HelpTopics::isHelpPage(QUrl(u"qrc:/Web/../models.json"_s)));
    EXPECT_FALSE(HelpTopics::isHelpPage(QUrl(u"qrc:/models.json"_s)));
    EXPECT_FALSE(HelpTopics::isHelpPage(QUrl(u"file:///Web/mise-en-forme.html"_s)));
    EXPECT_FALSE(HelpTopics::isHelpPage(QUrl(u"https://example.org/Web/x.html"_s)));
}

TEST(HelpTopics, SearchFindsSectionsWithFoldedWords)
{
    struct Case
    {
        QString query;
        QString language;
        HelpTopics::SearchHit first;
    };
    // Queries match without regard to case or accents: "confidentialite" finds the privacy page.
    // An empty anchor and heading mean that the hit is the page itself and not one of its
    // sections.
    const Case cases[] = {
        {u"formules"_s,
         u"fr"_s,
         {HelpTopic::formatting, u"formules"_s, u"Formules mathématiques"_s}},
        {u"FORMULA palette"_s,
         u"en"_s,
         {HelpTopic::formatting, u"formules"_s, u"Mathematical formulas"_s}},
        {u"trousseau"_s,
         u"fr"_s,
         {HelpTopic::assistant, u"fournisseurs"_s, u"Choisir un fournisseur"_s}},
        {u"taxonomie bloom"_s,
         u"fr"_s,
         {HelpTopic::parameters, u"acquis"_s, u"Acquis d’apprentissage"_s}},
        {u"confidentialite"_s, u"fr"_s, {HelpTopic::privacy, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const QList<HelpTopics::SearchHit> hits = HelpTopics::search(c.query, c.language);
        ASSERT_FALSE(hits.isEmpty());
        // Just the top hit is fixed here; how many follow, and in what order, is left open.
        EXPECT_EQ(hits.first(), c.first);
    }
    EXPECT_TRUE(HelpTopics::search(u"   "_s, u"fr"_s).isEmpty());
    EXPECT_TRUE(HelpTopics::search(u"xylophone"_s, u"fr"_s).isEmpty());
}

TEST(HelpCenter, ShowSetsTopicAndAnchorInOneChange)
{
    HelpCenter center;
    int changes = 0;
    QObject::connect(&center, &HelpCenter::changed, [&] { ++changes; });
    EXPECT_EQ(center.topic(), HelpTopic::start);
    center.show(HelpTopic::formatting, u"mise-en-forme"_s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(center.topic(), HelpTopic::formatting);
    EXPECT_EQ(center.anchor(), u"mise-en-forme"_s);
    center.setTopic(HelpTopic::board);
    // setTopic leaves the anchor alone, so an anchor from the previous topic survives until it is
    // replaced or cleared.
    EXPECT_EQ(center.anchor(), u"mise-en-forme"_s);
    center.setAnchor({});
    // One signal came from show(), and the two setter calls bring the count to three.
    EXPECT_EQ(changes, 3);
}

TEST(HelpTopics, TitlesAndCatalogueLabelsAreTranslated)
{
    // The French titles are collected in an inner block so that their scope ends before the
    // English one begins. Pairing by index relies on all() keeping its order between calls.
    QStringList french;
    {
        const L10n::Scope scope(u"fr"_s);
        for (HelpTopic topic : HelpTopics::all())
            french.append(HelpTopics::title(topic));
    }
    const L10n::Scope scope(u"en"_s);
    for (qsizetype i = 0; i < french.size(); ++i)
        EXPECT_NE(HelpTopics::title(HelpTopics::all()[i]), french[i]) << french[i].toStdString();
    EXPECT_EQ(HelpTopics::title(HelpTopic::account), u"Account and sync"_s);
}
