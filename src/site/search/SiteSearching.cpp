#include "site/search/SiteSearching.h"

#include "site/account/SiteJSON.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

SiteSearchPage::Section sectionOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    return {SiteJSON::text(object, u"url"_s), SiteJSON::text(object, u"title"_s),
            SiteJSON::text(object, u"excerpt"_s), SiteJSON::flag(object, u"anchor"_s)};
}

SiteSearchPage pageOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    SiteSearchPage page;
    page.url = SiteJSON::text(object, u"url"_s);
    page.title = SiteJSON::text(object, u"title"_s);
    page.excerpt = SiteJSON::text(object, u"excerpt"_s);
    page.sections = SiteJSON::listOf(SiteJSON::required(object, u"sections"_s), &sectionOf);
    return page;
}

PublicScenarioSearch::Item itemOf(const JSONValue &value)
{
    const JSONObject &object = SiteJSON::objectOf(value);
    PublicScenarioSearch::Item item;
    item.url = SiteJSON::text(object, u"url"_s);
    if (const JSONValue *meta = SiteJSON::optional(object, u"meta"_s))
        item.meta = PublicScenarioSearch::Item::Meta{
            SiteJSON::optionalText(SiteJSON::objectOf(*meta), u"title"_s)};
    item.excerpt = SiteJSON::optionalText(object, u"excerpt"_s);
    return item;
}

} // namespace

SiteSearchPageBatch SiteSearchPageBatch::fromJSON(QByteArrayView bytes)
{
    const JSONObject object = SiteJSON::parseObject(bytes);
    SiteSearchPageBatch batch;
    batch.count = SiteJSON::integer(object, u"count"_s);
    batch.pages = SiteJSON::listOf(SiteJSON::required(object, u"pages"_s), &pageOf);
    return batch;
}

PublicScenarioSearch PublicScenarioSearch::fromJSON(QByteArrayView bytes)
{
    const JSONObject object = SiteJSON::parseObject(bytes);
    PublicScenarioSearch search;
    search.results = SiteJSON::listOf(SiteJSON::required(object, u"results"_s), &itemOf);
    search.count = SiteJSON::integer(object, u"count"_s);
    return search;
}

} // namespace lumetra
