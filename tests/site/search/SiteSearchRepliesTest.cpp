// What the site's search replies may bring is bounded at decoding, whatever the page's script or
// the public endpoint sent: fields are cut, further sections and items left out, and a page batch
// too long to be genuine is refused before it is read.
#include "model/JSONValue.h"
#include "site/search/SiteSearchEngine.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using namespace SiteSearchBounds;

// A page index that hands over a given text as its script's result.
class CannedIndex : public SiteSearchPageIndex
{
public:
    QString text;
    QCoro::Task<std::optional<QString>> search(QString, int, int) override { co_return text; }
};

QByteArray json(const JSONObject &object) { return JSONValue(object).toJson(); }

JSONObject section(const QString &url, const QString &title, const QString &excerpt)
{
    return {{u"url"_s, url}, {u"title"_s, title}, {u"excerpt"_s, excerpt}, {u"anchor"_s, true}};
}

TEST(SiteSearchReplies, PageFieldsAreCutAndOverlongAddressesLeftOut)
{
    const QString longTitle = QString(400, u't');
    // The cut falls inside the opening of a mark, then inside an entity.
    const QString openMark = QString(excerptCharacters - 3, u'e') + u"<mark>mot</mark>";
    const QString openEntity = QString(excerptCharacters - 2, u'e') + u"&amp; suite";
    // The cut falls between the two halves of an emoji.
    const QString emoji = QString(titleCharacters - 1, u'a') + u"😀";
    std::vector<JSONValue> parts;
    for (int i = 0; i < 40; ++i)
        parts.push_back(section(u"/help.php#s%1"_s.arg(i), longTitle, openMark));
    parts[1] = section(QString(urlCharacters + 1, u'u'), u"Loin"_s, u"x"_s);
    const JSONArray pages{
        JSONObject{{u"url"_s, u"/help.php"_s},
                   {u"title"_s, longTitle},
                   {u"excerpt"_s, openMark},
                   {u"sections"_s, JSONArray(parts)}},
        JSONObject{{u"url"_s, u"/models.php"_s},
                   {u"title"_s, emoji},
                   {u"excerpt"_s, openEntity},
                   {u"sections"_s, JSONArray()}},
        JSONObject{{u"url"_s, QString(u"/"_s + QString(urlCharacters, u'u'))},
                   {u"title"_s, u"Trop loin"_s},
                   {u"excerpt"_s, u""_s},
                   {u"sections"_s, JSONArray()}},
    };
    const SiteSearchPageBatch batch =
        SiteSearchPageBatch::fromJSON(json(JSONObject{{u"count"_s, 3}, {u"pages"_s, pages}}));
    EXPECT_EQ(batch.count, 3);
    ASSERT_EQ(batch.pages.size(), 2);
    const SiteSearchPage &help = batch.pages[0];
    EXPECT_EQ(help.title, QString(titleCharacters, u't'));
    EXPECT_EQ(help.excerpt, QString(excerptCharacters - 3, u'e'));
    ASSERT_EQ(help.sections.size(), SiteSearchBounds::sections);
    EXPECT_EQ(help.sections[0].title.size(), titleCharacters);
    EXPECT_EQ(help.sections[0].excerpt, help.excerpt);
    // A section whose address is too long falls back to its page's.
    EXPECT_TRUE(help.sections[1].url.isEmpty());
    const SiteSearchPage &models = batch.pages[1];
    EXPECT_EQ(models.title, QString(titleCharacters - 1, u'a'));
    EXPECT_EQ(models.excerpt, QString(excerptCharacters - 2, u'e'));
}

TEST(SiteSearchReplies, ScenarioItemsAreCutAndCounted)
{
    std::vector<JSONValue> items;
    for (int i = 0; i < 150; ++i)
        items.push_back(JSONObject{{u"url"_s, u"view.php?id=%1"_s.arg(i)},
                                   {u"meta"_s, JSONObject{{u"title"_s, QString(5000, u't')}}},
                                   {u"excerpt"_s, QString(5000, u'e')}});
    items[0] = JSONObject{{u"url"_s, QString(urlCharacters + 1, u'u')}};
    const PublicScenarioSearch reply = PublicScenarioSearch::fromJSON(
        json(JSONObject{{u"results"_s, JSONArray(items)}, {u"count"_s, 150}}));
    EXPECT_EQ(reply.count, 150);
    ASSERT_EQ(reply.results.size(), scenarioItems);
    EXPECT_EQ(reply.results[0].url, u"view.php?id=1"_s);
    EXPECT_EQ(reply.results[0].meta->title->size(), titleCharacters);
    EXPECT_EQ(reply.results[0].excerpt->size(), excerptCharacters);
}

TEST(SiteSearchReplies, ABatchLongerThanAnyGenuineOneIsRefusedUnread)
{
    CannedIndex index;
    SiteSearchEngine engine(QUrl(u"https://lumetra.test/"_s), NetworkSession{}, &index);
    const QString page = u"{\"count\":1,\"pages\":[{\"url\":\"/help.php\",\"title\":\"%1\","
                         u"\"excerpt\":\"\",\"sections\":[]}]}"_s;
    index.text = page.arg(QString(100, u't'));
    EXPECT_EQ(test::runTask(engine.pages(u"mot"_s, 0)).pages.size(), 1);
    index.text = page.arg(QString(batchCharacters, u't'));
    EXPECT_THROW(test::runTask(engine.pages(u"mot"_s, 0)), SiteSearchFailure);
}

} // namespace
} // namespace lumetra
