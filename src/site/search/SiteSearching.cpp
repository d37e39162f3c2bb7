/*
 * Reads the two JSON replies of the site's search into plain structs and limits their size on the
 * way. Each fromJSON parses the whole object, then passes a reader for one element to
 * SiteJSON::listOf; the readers shorten titles and excerpts through cut() and cutExcerpt().
 * Addresses are never shortened, since a shortened one would lead elsewhere: an overlong one is
 * emptied in a section and removes the whole entry in a page or scenario.
 */
#include "site/search/SiteSearching.h"

#include "site/account/SiteJSON.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using namespace SiteSearchBounds;

QString title(const QString &text) { return cut(text, titleCharacters); }

// An absent text stays absent and doesn't become an empty one.
std::optional<QString> cutOptional(const std::optional<QString> &text,
                                   QString (*cutter)(const QString &))
{
    return text ? std::optional<QString>(cutter(*text)) : std::nullopt;
}

SiteSearchPage::Section sectionOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    QString url = SiteJSON::text(object, u"url"_s);
    // A section without its own address falls back to the page's.
    if (url.size() > urlCharacters)
        url.clear();
    return {url, title(SiteJSON::text(object, u"title"_s)),
            cutExcerpt(SiteJSON::text(object, u"excerpt"_s)), SiteJSON::flag(object, u"anchor"_s)};
}

SiteSearchPage pageOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    SiteSearchPage page;
    page.url = SiteJSON::text(object, u"url"_s);
    page.title = title(SiteJSON::text(object, u"title"_s));
    page.excerpt = cutExcerpt(SiteJSON::text(object, u"excerpt"_s));
    page.sections = SiteJSON::listOf(SiteJSON::required(object, u"sections"_s), &sectionOf);
    // The bare name is the bound of 8 from SiteSearchBounds, not the page's own list.
    if (page.sections.size() > sections)
        page.sections.resize(sections);
    return page;
}

PublicScenarioSearch::Item itemOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    PublicScenarioSearch::Item item;
    item.url = SiteJSON::text(object, u"url"_s);
    // Without a meta object the field stays empty; with one that has no title, meta is set and
    // only its title is empty.
    if (const JSONValue *meta = SiteJSON::optional(object, u"meta"_s))
        item.meta = PublicScenarioSearch::Item::Meta{
            cutOptional(SiteJSON::optionalText(SiteJSON::objectOf(*meta), u"title"_s), &title)};
    item.excerpt = cutOptional(SiteJSON::optionalText(object, u"excerpt"_s), &cutExcerpt);
    return item;
}

} // namespace

QString SiteSearchBounds::cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // With a limit of 300, a high surrogate at index 299 would lose its partner at 300, so 299
    // units are kept. The test for zero keeps at() from reading before the start.
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString SiteSearchBounds::cutExcerpt(const QString &text)
{
    if (text.size() <= excerptCharacters)
        return text;
    // Text within the bound was returned untouched, so the steps below act only on an end made by
    // this cut.
    QString kept = cut(text, excerptCharacters);
    // A tag or an entity cut in two would read as text.
    const qsizetype open = kept.lastIndexOf(u'<');
    // An end such as "word <mar" has no ">" after its last "<" and is cut back to "word ".
    if (open >= 0 && kept.indexOf(u'>', open) < 0)
        kept.truncate(open);
    const qsizetype amp = kept.lastIndexOf(u'&');
    // An ampersand without ";" counts as a broken entity only within the last 12 units; further
    // back it is taken as ordinary text and kept.
    if (amp >= 0 && kept.indexOf(u';', amp) < 0 && kept.size() - amp <= 12)
        kept.truncate(amp);
    return kept;
}

SiteSearchPageBatch SiteSearchPageBatch::fromJSON(QByteArrayView bytes)
{
    const JSONObject object = SiteJSON::parseObject(bytes);
    SiteSearchPageBatch batch;
    batch.count = SiteJSON::integer(object, u"count"_s);
    batch.pages = SiteJSON::listOf(SiteJSON::required(object, u"pages"_s), &pageOf);
    // The count keeps the removed pages, which suits the model: it steps through raw index
    // offsets, where those hits still have their place.
    batch.pages.removeIf(
        [](const SiteSearchPage &page) { return page.url.size() > urlCharacters; });
    return batch;
}

PublicScenarioSearch PublicScenarioSearch::fromJSON(QByteArrayView bytes)
{
    const JSONObject object = SiteJSON::parseObject(bytes);
    PublicScenarioSearch search;
    search.results = SiteJSON::listOf(SiteJSON::required(object, u"results"_s), &itemOf);
    // Removal comes before the limit of 100, so items with overlong addresses don't use up places
    // of usable ones.
    search.results.removeIf(
        [](const PublicScenarioSearch::Item &item) { return item.url.size() > urlCharacters; });
    if (search.results.size() > scenarioItems)
        search.results.resize(scenarioItems);
    search.count = SiteJSON::integer(object, u"count"_s);
    return search;
}

} // namespace lumetra
