/*
 * Checks how the search model turns typing, category changes and requests for more rows into
 * engine calls, and what it then shows. The fixture runs the model on a fake engine that logs its
 * calls as "text@offset" and can be told to fail or to hold its answers back. Answers arrive
 * through the event loop, so a test changes the model, waits for the done status or for
 * loadingMore to fall, and then reads rows and texts. Expected texts are French unless an L10n
 * scope switches the language.
 */
#include "site/search/SiteSearchModel.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/search/SiteSearchEngine.h"
#include "support/QtPrinting.h"
#include "support/site/search/FakeSiteSearchEngine.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::FakeSiteSearchEngine;
using Kind = SiteSearchModel::Status::Kind;

class SiteSearchModelTest : public ::testing::Test
{
protected:
    // Relies on setQuery leaving the done status at once; otherwise waitDone could accept the
    // status of the previous search. The query passed in should therefore differ from the current
    // one.
    void searchFor(const QString &query)
    {
        model.setQuery(query);
        waitDone();
    }
    // The macro keeps the event loop running while it polls, which lets the debounce and the
    // engine's answers go ahead.
    void waitDone() { QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == Kind::done, 5000); }

    // Declared before the model that is built on it, so it is destroyed after the model.
    FakeSiteSearchEngine engine;
    SiteSearchModel model{engine};
};

TEST_F(SiteSearchModelTest, ShortQueriesInviteAndTypingIsDebounced)
{
    engine.addHits(u"help.php"_s, 3);
    model.setQuery(u"a"_s);
    EXPECT_EQ(model.status().kind, Kind::invitation);
    EXPECT_EQ(model.statusText(),
              u"Saisissez au moins deux caractères pour lancer la recherche."_s);
    // The event loop does not run between these three changes, so just the last text may reach the
    // engine.
    model.setQuery(u"ab"_s);
    model.setQuery(u"abc"_s);
    model.setQuery(u"abcd"_s);
    EXPECT_EQ(model.status().kind, Kind::searching);
    EXPECT_EQ(model.statusText(), u"Recherche en cours…"_s);
    // This wait is shorter than the debounce delay: the status already says searching, but no call
    // has gone out.
    QTest::qWait(100);
    EXPECT_TRUE(engine.pageCalls.isEmpty());
    waitDone();
    EXPECT_EQ(engine.pageCalls, QStringList{u"abcd@0"_s});
    EXPECT_EQ(engine.scenarioCalls, QStringList{u"abcd@0"_s});
    EXPECT_EQ(model.results().size(), 3);
    EXPECT_EQ(model.statusText(), u"3 résultats"_s);

    // A trailing space changes the query, so the same search text runs again.
    searchFor(u"abcd "_s);
    EXPECT_EQ(engine.pageCalls, (QStringList{u"abcd@0"_s, u"abcd@0"_s}));

    // Clearing the query drops the rows at once, with no wait needed.
    model.setQuery(QString());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.status().kind, Kind::invitation);
}

TEST_F(SiteSearchModelTest, TheSearchTextIsTrimmedAndCutTo200Characters)
{
    // Trimming comes before the cut. Cutting first would spend three of the 200 characters on the
    // leading white space and leave 197 letters.
    model.setQuery(u"  \n"_s + QString(250, u'é') + u"  "_s);
    EXPECT_EQ(model.trimmedQuery(), QString(200, u'é'));
    // The two-character minimum applies to the trimmed text, here a single letter.
    model.setQuery(u" x \t"_s);
    EXPECT_EQ(model.status().kind, Kind::invitation);
}

TEST_F(SiteSearchModelTest, SameCategoryDoesNothingAndScenariosNeverAskThePages)
{
    engine.addHits(u"help.php"_s, 2);
    engine.scenarioTotal = 30;
    searchFor(u"mot"_s);
    // 12 scenario rows (the off-site one is skipped) before the two pages.
    ASSERT_EQ(model.results().size(), 14);
    EXPECT_EQ(model.results().first().title, u"Page sans titre"_s);
    EXPECT_EQ(model.results().first().category, u"Scénarios partagés"_s);
    EXPECT_EQ(model.results().last().category, u"Aide"_s);
    // The total is 30 scenarios plus 2 pages, not the 14 rows shown; the scenarios still to come
    // are why more can be loaded.
    EXPECT_EQ(model.status(), SiteSearchModel::Status::done(32, false));
    EXPECT_TRUE(model.canLoadMore());

    // This is already the current category. A new search would have moved the status away from
    // done.
    model.setCategory(SiteSearchCategory::all);
    EXPECT_EQ(model.status().kind, Kind::done);

    // Forget the calls of the first search, so that the check below covers the category change
    // alone.
    engine.pageCalls.clear();
    model.setCategory(SiteSearchCategory::scenarios);
    waitDone();
    EXPECT_TRUE(engine.pageCalls.isEmpty());
    EXPECT_EQ(model.status(), SiteSearchModel::Status::done(30, false));
    EXPECT_EQ(model.statusText(), u"30 résultats"_s);
}

TEST_F(SiteSearchModelTest, RareCategoriesReadBatchesUntilTheIndexEnds)
{
    // The index holds 35 hits, with models at positions 20 to 22 and 33 to 34. Batches start at 0,
    // 12 and 24: the first brings no match, the second three and the third two. Five rows do not
    // fill a screen of twelve, so reading goes on to the end.
    engine.addHits(u"index.php"_s, 20);
    engine.addHits(u"models.php"_s, 3);
    engine.addHits(u"index.php"_s, 10);
    engine.addHits(u"models.php"_s, 2);
    model.setCategory(SiteSearchCategory::models);
    searchFor(u"mot"_s);
    EXPECT_EQ(engine.pageCalls, (QStringList{u"mot@0"_s, u"mot@12"_s, u"mot@24"_s}));
    EXPECT_TRUE(engine.scenarioCalls.isEmpty());
    EXPECT_EQ(model.results().size(), 5);
    EXPECT_FALSE(model.hasMorePages());
    EXPECT_FALSE(model.canLoadMore());
    EXPECT_EQ(model.statusText(), u"5 résultats"_s);
}

TEST_F(SiteSearchModelTest, LoadMoreShowsTheNextTwelveOnce)
{
    engine.addHits(u"help.php"_s, 30);
    searchFor(u"mot"_s);
    EXPECT_EQ(model.results().size(), 12);
    EXPECT_TRUE(model.hasMorePages());
    EXPECT_TRUE(model.canLoadMore());
    // With pages left to read the total is unknown, so the text gives a lower bound.
    EXPECT_EQ(model.statusText(), u"Au moins 12 résultats"_s);

    engine.pageCalls.clear();
    // Holding the answers keeps the first request in flight, so the second loadMore meets it and
    // must add no call.
    engine.holdAnswers();
    model.loadMore();
    model.loadMore();
    EXPECT_TRUE(model.loadingMore());
    // The status stays done while more rows load, which is why the waits below poll loadingMore
    // instead.
    EXPECT_EQ(model.status().kind, Kind::done);
    engine.release();
    QTRY_VERIFY(!model.loadingMore());
    EXPECT_EQ(engine.pageCalls, QStringList{u"mot@12"_s});
    EXPECT_EQ(engine.scenarioCalls.last(), u"mot@12"_s);
    EXPECT_EQ(model.results().size(), 24);
    // The last batch holds 6 hits, 24 + 6 = 30, and the count becomes exact.
    model.loadMore();
    QTRY_VERIFY(!model.loadingMore());
    EXPECT_EQ(model.results().size(), 30);
    EXPECT_FALSE(model.canLoadMore());
    EXPECT_EQ(model.statusText(), u"30 résultats"_s);
    model.loadMore();
    EXPECT_FALSE(model.loadingMore());
}

TEST_F(SiteSearchModelTest, FailuresShowWhatWasFoundAsPartial)
{
    const QString note =
        u"Une partie de la recherche est indisponible ; les résultats disponibles sont affichés."_s;
    engine.addHits(u"help.php"_s, 2);
    engine.scenarioTotal = 1;
    engine.pagesFail = true;
    searchFor(u"mot"_s);
    EXPECT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.statusText(), u"1 résultat — "_s + note);

    // Nothing found with a part out of reach says so; with every part out of reach, it says the
    // site's search is.
    const QString unavailable = u"La recherche du site est indisponible pour le moment."_s;
    struct Case
    {
        SiteSearchCategory category;
        bool pagesFail;
        bool scenariosFail;
        QString text;
    };
    engine.scenarioTotal = 0;
    const Case cases[] = {
        {SiteSearchCategory::all, true, true, unavailable},
        {SiteSearchCategory::all, true, false, note},
        {SiteSearchCategory::all, false, true, note},
        {SiteSearchCategory::help, true, false, unavailable},
        {SiteSearchCategory::scenarios, false, true, unavailable},
    };
    // With no hits left, a source that answers brings no rows, and the text depends on the
    // failures alone.
    engine.hits.clear();
    for (const Case &c : cases) {
        // Packs the case into one number: category value 2 with just the pages failing gives 2 * 4
        // + 2 = 10.
        SCOPED_TRACE(int(c.category) * 4 + c.pagesFail * 2 + c.scenariosFail);
        engine.pagesFail = c.pagesFail;
        engine.scenariosFail = c.scenariosFail;
        model.setCategory(c.category);
        // Alternating two words makes the query change on every pass, so each case runs a new
        // search under its own flags.
        searchFor(model.query() == u"mots"_s ? u"motus"_s : u"mots"_s);
        EXPECT_TRUE(model.results().isEmpty());
        EXPECT_EQ(model.statusText(), c.text);
    }
    {
        // The text is built when asked for, so the same failed search reads in English without
        // running again.
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(model.statusText(), u"The site search is unavailable for the moment."_s);
    }
    model.setCategory(SiteSearchCategory::all);

    engine.pagesFail = engine.scenariosFail = false;
    engine.hits.clear();
    engine.scenarioTotal = 0;
    searchFor(u"rien"_s);
    EXPECT_EQ(model.statusText(), u"Aucun résultat pour « rien »."_s);
    {
        L10n::Scope english(u"en"_s);
        EXPECT_EQ(model.statusText(), u"No results for “rien”."_s);
    }
}

TEST_F(SiteSearchModelTest, AFailedLoadMoreKeepsTheScenarioCount)
{
    engine.scenarioTotal = 20;
    searchFor(u"mot"_s);
    EXPECT_EQ(model.scenarioCount(), 20);
    engine.scenariosFail = true;
    // The first batch succeeded and reported 20; the failed second one marks the status partial
    // but must not erase that total.
    model.loadMore();
    QTRY_VERIFY(!model.loadingMore());
    EXPECT_EQ(model.scenarioCount(), 20);
    EXPECT_TRUE(model.status().partial);

    model.setCategory(SiteSearchCategory::help);
    waitDone();
    // Scenarios still fail here, and a new search starts its count afresh, so the old 20 must not
    // come back.
    model.setCategory(SiteSearchCategory::all);
    waitDone();
    EXPECT_EQ(model.scenarioCount(), 0);
}

TEST_F(SiteSearchModelTest, ASupersededSearchNeverWritesItsRows)
{
    engine.addHits(u"help.php"_s, 5);
    engine.holdAnswers();
    model.setQuery(u"premier"_s);
    // Wait until the first search has reached the engine. Without this the debounce would swallow
    // it, and no late answer would compete with the second search.
    QTRY_COMPARE(engine.pageCalls.size(), 1);
    model.setQuery(u"second"_s);
    QTRY_COMPARE(engine.pageCalls.size(), 2);
    engine.release();
    waitDone();
    EXPECT_EQ(model.results().size(), 5);
    for (const SiteSearchResult &row : model.results())
        EXPECT_TRUE(row.url.query().endsWith(u"highlight=second"_s));
}

TEST_F(SiteSearchModelTest, CountsAreWrittenInTheInterfaceLocale)
{
    engine.scenarioTotal = 1234;
    searchFor(u"mot"_s);
    // French groups digits with a narrow no-break space, U+202F. The scenario source reports its
    // total, so the text is exact even with rows still to load.
    EXPECT_EQ(model.statusText(), u"1\u202F234 résultats"_s);
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(model.statusText(), u"1,234 results"_s);
}

} // namespace
} // namespace lumetra
