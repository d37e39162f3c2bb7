/*
 * Checks the helpers that turn a raw page hit into a displayed row, with no engine or model
 * involved. A hit passes the category filter, which may narrow its sections and give it a label.
 * The row is then made from the section that best matches the query, with an address resolved on
 * the site and carrying the query as its highlight. The row's excerpt keeps its markup until a
 * separate step splits it into plain and highlighted runs. Word folding, entity decoding and file
 * labels are tested on their own first.
 */
#include "site/search/SiteSearch.h"

#include "model/L10n.h"
#include "support/QtPrinting.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using Section = SiteSearchPage::Section;

// Marked runs as "[word]", so that a table can show the highlighting.
QString shown(const QList<SiteSearchExcerptRun> &runs)
{
    QString text;
    // Plain runs are copied as they are, so brackets in an expected text mean highlighting just as
    // long as the text itself contains none.
    for (const SiteSearchExcerptRun &run : runs)
        text += run.highlighted ? u'[' + run.text + u']' : run.text;
    return text;
}

TEST(SiteSearchText, NormalizedWordsFoldCaseAndAccentsAndDropShortPieces)
{
    // One-character pieces go, here "L", "a" and "2", while the two digits of "42" below are
    // enough to stay.
    EXPECT_EQ(SiteSearch::normalizedWords(u"L'élève a 2 ans"_s),
              (QStringList{u"eleve"_s, u"ans"_s}));
    // Repeated words are kept, which section scoring depends on. The long dash separates words
    // like a space does.
    EXPECT_EQ(SiteSearch::normalizedWords(u"Évaluation, évaluation—ÉVALUATION 42"_s),
              (QStringList{u"evaluation"_s, u"evaluation"_s, u"evaluation"_s, u"42"_s}));
    EXPECT_TRUE(SiteSearch::normalizedWords(u"  - / a"_s).isEmpty());
}

TEST(SiteSearchText, DecodeEntities)
{
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;" and not "<". Surrogates, code points
    // above 10FFFF, unknown names and incomplete entities stay as written, and names are
    // case-sensitive although the hexadecimal prefix is not. In "&amp&amp;" the first lacks its
    // semicolon, so just the second is decoded.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {u"a & b"_s, u"a & b"_s},
        {u"&amp;lt;"_s, u"&lt;"_s},
        {u"&#x41;&#65;&#X42;"_s, u"AAB"_s},
        {u"&#xD800;"_s, u"&#xD800;"_s},
        {u"&#x110000;"_s, u"&#x110000;"_s},
        {u"&AMP;"_s, u"&AMP;"_s},
        {u"&;&#;&#x;"_s, u"&;&#;&#x;"_s},
        {u"&abcdefghij;"_s, u"&abcdefghij;"_s},
        {u"&nbsp;&hellip;&quot;&apos;&gt;"_s, u"\u00A0…\"'>"_s},
        {u"&amp&amp;"_s, u"&amp&"_s},
        {u"&#128512;"_s, u"😀"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(SiteSearch::decodeEntities(c.in), c.out);
    }
}

TEST(SiteSearchText, FilenameAndCategoryLabel)
{
    // The file is the last part of the path, without query, fragment or closing slash. An empty
    // path and an address that cannot be parsed both give index.php.
    const struct
    {
        QString address;
        QString file;
        QString label;
    } cases[] = {
        {u"help.php#aias"_s, u"help.php"_s, u"Aide"_s},
        {u"/"_s, u"index.php"_s, u"Accueil"_s},
        {u""_s, u"index.php"_s, u"Accueil"_s},
        {u"view.php?id=7"_s, u"view.php"_s, u"Scénarios partagés"_s},
        {u"/fr/models.php/"_s, u"models.php"_s, u"Modèles"_s},
        {u"https://lumetra.eu/news/n01.php"_s, u"n01.php"_s, u"Lumetra"_s},
        {u"http://[bad"_s, u"index.php"_s, u"Accueil"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(SiteSearch::filename(c.address), c.file);
        EXPECT_EQ(SiteSearch::categoryLabel(c.address), c.label);
    }
    // Adding or removing a label means updating this count.
    EXPECT_EQ(SiteSearch::categoryLabels().size(), 15u);
}

TEST(SiteSearchText, CategoriesInMenuOrderAndFollowTheLanguage)
{
    QStringList raw;
    for (SiteSearchCategory category : siteSearchCategories())
        raw.append(rawValue(category));
    // The list is compared in order, so moving a category in the menu fails here. These raw values
    // do not change with the language, unlike the labels below.
    EXPECT_EQ(raw, (QStringList{u"all"_s, u"help"_s, u"models"_s, u"scenarios"_s, u"competencies"_s,
                                u"prompts"_s, u"references"_s, u"other"_s}));
    EXPECT_EQ(label(SiteSearchCategory::references), u"Références"_s);
    // The scope lasts to the end of the test, so it covers both the category's label and the
    // file's.
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(label(SiteSearchCategory::references), u"References"_s);
    EXPECT_EQ(SiteSearch::categoryLabel(u"about.php"_s), u"About"_s);
}

SiteSearchPage helpPage()
{
    // The first section never mentions the scale, the second does so in its excerpt alone and the
    // third in its title alone. The tests below rely on that and on this order. The closing
    // nullopt is the label, which the filter may fill in.
    return {u"/help.php"_s,
            u"Aide"_s,
            u"Concevoir une <mark>séquence</mark>"_s,
            {{u"/help.php#moments"_s, u"Organiser les moments"_s, u"moments"_s, true},
             {u"/help.php#aias"_s, u"Échelle"_s, u"L’<mark>AI Assessment Scale</mark>"_s, true},
             {u"/help.php#aias2"_s, u"AIAS niveau 2"_s, u"deux"_s, true}},
            std::nullopt};
}

TEST(SiteSearchText, FilterByCategory)
{
    const SiteSearchPage help = helpPage();
    EXPECT_EQ(SiteSearch::filter(help, SiteSearchCategory::all), help);
    EXPECT_EQ(SiteSearch::filter(help, SiteSearchCategory::help), help);
    EXPECT_FALSE(SiteSearch::filter(help, SiteSearchCategory::models));

    // For references the page is narrowed to the sections that mention the scale, in their
    // original order, and receives a label that replaces "Aide" as the row's category.
    const std::optional<SiteSearchPage> aias =
        SiteSearch::filter(help, SiteSearchCategory::references);
    ASSERT_TRUE(aias);
    EXPECT_EQ(aias->label, u"AIAS"_s);
    ASSERT_EQ(aias->sections.size(), 2);
    EXPECT_EQ(aias->sections[0].url, u"/help.php#aias"_s);
    EXPECT_EQ(aias->sections[1].url, u"/help.php#aias2"_s);
    const std::optional<SiteSearchResult> row = SiteSearch::result(*aias, u"niveau"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->category, u"AIAS"_s);

    // Only the page's own text mentions the scale: it passes with no section.
    SiteSearchPage pageOnly = help;
    pageOnly.sections = {help.sections[0]};
    // The lower-case spelling counts as a mention too.
    pageOnly.title = u"Aide sur l'aias"_s;
    const std::optional<SiteSearchPage> kept =
        SiteSearch::filter(pageOnly, SiteSearchCategory::references);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->sections.isEmpty());

    // "AIAS" inside a longer word, or only inside a tag, is no mention.
    SiteSearchPage none = help;
    none.sections = {{u"/help.php#x"_s, u"PAIASSE"_s, u"<a title=\"AIAS\">rien</a>"_s, true}};
    EXPECT_FALSE(SiteSearch::filter(none, SiteSearchCategory::references));

    // This page mentions the scale nowhere, yet it belongs to two categories by its file name;
    // belonging to either keeps it out of "other".
    SiteSearchPage competencies{u"competencies.php"_s, u"C"_s, {}, {}, std::nullopt};
    EXPECT_TRUE(SiteSearch::filter(competencies, SiteSearchCategory::competencies));
    EXPECT_TRUE(SiteSearch::filter(competencies, SiteSearchCategory::references));
    EXPECT_FALSE(SiteSearch::filter(competencies, SiteSearchCategory::other));
}

TEST(SiteSearchText, BestSectionPrefersTheEarliestHighestScore)
{
    SiteSearchPage page = helpPage();
    // When no section matches, the first one is returned, not an empty result.
    EXPECT_EQ(SiteSearch::bestSection(page, u"rien du tout"_s)->url, u"/help.php#moments"_s);
    EXPECT_EQ(SiteSearch::bestSection(page, u"échelle"_s)->url, u"/help.php#aias"_s);
    // The new section ties with the earlier "Échelle" on this word, and the earlier one must win.
    page.sections.append({u"/help.php#b"_s, u"Échelle bis"_s, {}, true});
    EXPECT_EQ(SiteSearch::bestSection(page, u"echelle"_s)->url, u"/help.php#aias"_s);
    // Repeated query words count each time.
    EXPECT_EQ(SiteSearch::bestSection(page, u"échelle moments moments"_s)->url,
              u"/help.php#moments"_s);
    page.sections.clear();
    EXPECT_FALSE(SiteSearch::bestSection(page, u"aide"_s));
}

TEST(SiteSearchText, ResolveKeepsToTheSiteAndSetsOneHighlight)
{
    // Scheme, host and port must all be the site's. An address starting with "//" names its own
    // host, so it is refused, while 443 is the default https port and changes nothing.
    EXPECT_FALSE(SiteSearch::resolve(u"https://example.org/help.php"_s, u"x"_s));
    EXPECT_FALSE(SiteSearch::resolve(u"http://lumetra.eu/help.php"_s, u"x"_s));
    EXPECT_FALSE(SiteSearch::resolve(u"https://lumetra.eu:8443/help.php"_s, u"x"_s));
    EXPECT_FALSE(SiteSearch::resolve(u"//evil.example/help.php"_s, u"x"_s));
    EXPECT_TRUE(SiteSearch::resolve(u"https://lumetra.eu:443/help.php"_s, u"x"_s));

    // Both old highlight parameters go, the others keep their order, and the new one is added
    // last, before the fragment. The query holds "&", "=", "+" and "#" because, left unescaped,
    // they would split the parameter, start a fragment or be read as a space.
    const std::optional<QUrl> url = SiteSearch::resolve(
        u"help.php?a=1&highlight=old&b=2&highlight=older#aias"_s, u"a&b=c+d #é"_s);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::FullyEncoded),
              u"https://lumetra.eu/help.php?a=1&b=2&highlight=a%26b%3Dc%2Bd%20%23%C3%A9#aias"_s);
    EXPECT_EQ(QUrlQuery(*url).queryItemValue(u"highlight"_s, QUrl::FullyDecoded), u"a&b=c+d #é"_s);
    // An empty query still sets the parameter, with no value.
    EXPECT_EQ(SiteSearch::resolve(u"/"_s, QString())->toString(),
              u"https://lumetra.eu/?highlight="_s);
}

TEST(SiteSearchText, RowOfAPageHit)
{
    SiteSearchPage page = helpPage();
    std::optional<SiteSearchResult> row = SiteSearch::result(page, u"échelle"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, u"Échelle"_s);
    EXPECT_EQ(row->category, u"Aide"_s);
    EXPECT_EQ(row->excerpt, u"L’<mark>AI Assessment Scale</mark>"_s);
    EXPECT_EQ(row->url.toString(QUrl::FullyEncoded),
              u"https://lumetra.eu/help.php?highlight=%C3%A9chelle#aias"_s);
    // Two rows built from the same hit get different ids, so an id cannot be used to recognise
    // equal content.
    EXPECT_NE(SiteSearch::result(page, u"échelle"_s)->id, row->id);

    // A best section that is no anchor shows the page's title, and its excerpt even when empty.
    page.sections = {{u""_s, u"Titre de section"_s, u""_s, false}};
    row = SiteSearch::result(page, u"section"_s);
    EXPECT_EQ(row->title, u"Aide"_s);
    EXPECT_EQ(row->excerpt, u""_s);
    // The section has no address of its own, so the row leads to the page's.
    EXPECT_EQ(row->url.path(), u"/help.php"_s);

    page.title.clear();
    EXPECT_EQ(SiteSearch::result(page, u"x"_s)->title, u"Page sans titre"_s);
    // An address outside the site cannot be resolved, so the hit gives no row at all.
    page.url = u"https://example.org/"_s;
    EXPECT_FALSE(SiteSearch::result(page, u"x"_s));
}

TEST(SiteSearchText, ExcerptShowsMarkedWordsAsPlainText)
{
    // Tags are recognised before entities are decoded, so an escaped "&lt;mark&gt;" shows as text
    // and highlights nothing. Other tags vanish without leaving a space, but their content stays.
    // A link keeps its label even when its address is cut off before the closing parenthesis, and
    // a "<" that opens no tag is kept.
    const struct
    {
        QString raw;
        QString shown;
    } cases[] = {
        {u"une <mark>séquence</mark> &amp; plus"_s, u"une [séquence] & plus"_s},
        {u"a < b et c"_s, u"a < b et c"_s},
        {u"deux<br>mots"_s, u"deuxmots"_s},
        {u"&lt;mark&gt;x&lt;/mark&gt;"_s, u"<mark>x</mark>"_s},
        {u"voir [la page](https://x.example/p) et [coupé](https://x"_s, u"voir la page et coupé"_s},
        {u"**gras**\nligne"_s, u"gras ligne"_s},
        {u"< MARK class=\"x\" >mot</ mark><\t/mark\t>fin"_s, u"[mot]fin"_s},
        {u"<script>alert(1)</script>"_s, u"alert(1)"_s},
        {u""_s, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(shown(SiteSearch::excerpt(c.raw)), c.shown);
    }
    // Markup without text gives no runs, not one empty run.
    EXPECT_TRUE(SiteSearch::excerpt(u"<mark></mark><b>"_s).isEmpty());
}

} // namespace
} // namespace lumetra
