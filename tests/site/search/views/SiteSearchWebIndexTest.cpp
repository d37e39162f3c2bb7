/*
 * Runs the site search against a local double of the site, with a real web engine page executing
 * the page index and real network requests for the public scenarios. The fixture points the
 * settings at the double, then builds the index and the engine that borrows it; the page itself is
 * created by the first search and may be dropped and created again later. Most tests call the
 * engine directly and run its coroutines to their end with runTask. Others put the model and the
 * widgets on top, to check what the user sees, how long the window stalls and how much memory a
 * search takes.
 */
#include "site/search/views/SiteSearchWebIndex.h"

#include "model/L10n.h"
#include "platform/CancelToken.h"
#include "site/account/SiteOAuthConfiguration.h"
#include "site/search/SiteSearchModel.h"
#include "site/search/views/SiteSearchBar.h"
#include "site/search/views/SiteSearchResults.h"
#include "support/ProcStatus.h"
#include "support/RunTask.h"
#include "support/SiteDouble.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSslKey>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::runTask;
using test::SiteDouble;

// The web engine keeps its own trust store: it learns the double's certificate by its key, before
// its first page, and only in this process.
void trustTheDouble(const SiteDouble &site)
{
    // A function-local static runs its initializer once per process, so later calls cost nothing
    // and the key of the first call stays in force.
    static const bool once = [&] {
        const QList<QSslCertificate> certificates =
            QSslCertificate::fromPath(site.serverCertificatePath());
        // Chromium identifies the exempted certificate by the base64 of the SHA-256 of its DER
        // public key, not by a hash of the whole certificate.
        const QByteArray key = QCryptographicHash::hash(certificates.value(0).publicKey().toDer(),
                                                        QCryptographicHash::Sha256)
                                   .toBase64();
        // The web engine reads this variable when it starts, so setting it after the first page
        // would have no effect.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--ignore-certificate-errors-spki-list=" + key);
        return true;
    }();
    Q_UNUSED(once);
}

// The longest stretch of this thread's own processor time between two turns of its event loop:
// a measure of how long the window stood still that other processes on the machine do not lengthen.
class StallProbe
{
public:
    StallProbe()
    {
        // The baseline is taken before the timer starts; otherwise the first tick would count all
        // the processor time the thread had used until then.
        m_last = cpuMs();
        m_tick.setInterval(5);
        // While a slot or a paint keeps the thread busy, the 5 ms timer cannot fire. The next tick
        // then sees the whole stretch: 80 ms of work between two ticks raises longestMs to at
        // least 80. Time spent waiting adds nothing. The connection ends with m_tick, a member, so
        // the lambda cannot outlive the probe.
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const double now = cpuMs();
            longestMs = std::max(longestMs, now - m_last);
            m_last = now;
        });
        m_tick.start();
    }

    // Updated only by a tick, so the event loop must turn once more after the last piece of work
    // before this is read.
    double longestMs = 0;

private:
    static double cpuMs()
    {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        // Seconds and nanoseconds are joined as milliseconds: 1 s and 25,000,000 ns give 1025.0.
        return double(spent.tv_sec) * 1000.0 + double(spent.tv_nsec) / 1e6;
    }

    QTimer m_tick;
    double m_last = 0;
};

// The double's page index and public search, with the double as the configured site.
class SiteSearchWeb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SiteDouble &site = SiteDouble::shared();
        // Has to come before any test can create a page, since the trust is read at the engine's
        // start.
        trustTheDouble(site);
        // The double is shared by all the tests; the reset comes first so that it does not undo
        // the index root set next.
        site.reset();
        site.command(u"pageIndex"_s, {{u"root"_s, QStringLiteral(LUMETRA_SITE_INDEX)}});
        // Stored before SiteSearch::site() is called below, so that the index and the engine are
        // built for the double's address.
        QSettings().setValue(QString::fromLatin1(SiteOAuthConfiguration::issuerSettingKey),
                             site.issuer().toString());
        m_index = std::make_unique<SiteSearchWebIndex>(SiteSearch::site());
        m_engine = std::make_unique<SiteSearchEngine>(
            SiteSearch::site(), NetworkSession{&m_network, nullptr, 1.0}, m_index.get());
    }
    // The settings outlive the fixture, so the double's address is removed before another test can
    // read it.
    void TearDown() override { QSettings().clear(); }

    // The engine holds plain pointers to the network manager and the index. Being declared last,
    // it is destroyed first.
    QNetworkAccessManager m_network;
    std::unique_ptr<SiteSearchWebIndex> m_index;
    std::unique_ptr<SiteSearchEngine> m_engine;
};

TEST_F(SiteSearchWeb, SearchesTheRealIndexInBothLanguages)
{
    const SiteSearchPageBatch french = runTask(m_engine->pages(u"séquence"_s, 0));
    EXPECT_EQ(french.count, 19);
    EXPECT_EQ(french.pages.size(), 12);
    // The offset counts hits, not pages: 12 skips the first batch and leaves 19 - 12 = 7. The
    // count stays the total in both batches.
    const SiteSearchPageBatch rest = runTask(m_engine->pages(u"séquence"_s, 12));
    EXPECT_EQ(rest.count, 19);
    EXPECT_EQ(rest.pages.size(), 7);
    const QList<SiteSearchPage> all = french.pages + rest.pages;
    const auto help = std::find_if(all.begin(), all.end(),
                                   [](const SiteSearchPage &p) { return p.url == u"/help.php"_s; });
    ASSERT_NE(help, all.end());
    EXPECT_EQ(help->title, u"Aide de Lumetra"_s);
    EXPECT_TRUE(help->excerpt.contains(u"<mark>"_s));
    ASSERT_FALSE(help->sections.isEmpty());
    // A section is flagged as an anchor exactly when its address has a fragment.
    for (const SiteSearchPage::Section &section : help->sections)
        EXPECT_EQ(section.anchor, section.url.contains(u'#'));

    // An offset beyond the 19 hits gives an empty batch, not an error.
    EXPECT_TRUE(runTask(m_engine->pages(u"séquence"_s, 40)).pages.isEmpty());

    // The language holds until the end of the test. The same engine must now answer from the
    // English pages, although it has already searched the French ones.
    L10n::Scope english(u"en"_s);
    const SiteSearchPageBatch inEnglish = runTask(m_engine->pages(u"sequence"_s, 0));
    EXPECT_EQ(inEnglish.count, 3);
    for (const SiteSearchPage &page : inEnglish.pages)
        EXPECT_FALSE(page.title.contains(u"Aide"_s));
}

// The query is data: quotes, backslashes and a script end tag reach the index unchanged.
TEST_F(SiteSearchWeb, QueryReachesTheScriptAsData)
{
    // The argument becomes part of script source, so a raw end tag or U+2028, which older
    // JavaScript treats as a line end inside a string, must not appear in it.
    const QString argument =
        SiteSearchWebIndex::scriptArgument(u"\"');}</script>\\ \u2028x"_s, 0, 12, u"fr"_s, 1);
    EXPECT_FALSE(argument.contains(u"</script>"_s));
    EXPECT_FALSE(argument.contains(QChar(0x2028)));
    // Every query contains "séquence", so a hit shows that the script still ran. The first two
    // would set window.hacked if part of the query were executed.
    for (const QString &query :
         {u"séquence\"); window.hacked = 1; (\""_s,
          u"séquence'</script><script>window.hacked=1</script>"_s, u"séquence\\\\\\\"\\"_s}) {
        SCOPED_TRACE(query.toStdString());
        const SiteSearchPageBatch batch = runTask(m_engine->pages(query, 0));
        EXPECT_GE(batch.count, 1);
    }
    QVariant hacked;
    bool done = false;
    // Asked on the same page that ran the searches. The result comes through a callback, hence the
    // flag to wait on; typeof answers "undefined" even for a name that was never set.
    m_index->page()->runJavaScript(u"typeof window.hacked"_s, [&](const QVariant &v) {
        hacked = v;
        done = true;
    });
    QTRY_VERIFY(done);
    EXPECT_EQ(hacked.toString(), u"undefined"_s);
}

TEST_F(SiteSearchWeb, TwoSearchesWaitForOneLoad)
{
    std::optional<SiteSearchPageBatch> first, second;
    // The coroutine reaches the engine through the lambda's captures, so the lambda has to stay
    // alive until both tasks finish. That is why it is a named local and not called in place.
    auto one = [&](std::optional<SiteSearchPageBatch> &into) -> QCoro::Task<void> {
        into = co_await m_engine->pages(u"modèles"_s, 0);
    };
    QCoro::Task<void> a = one(first);
    QCoro::Task<void> b = one(second);
    // QCoro tasks start running at the call, so both searches are already under way here: the page
    // exists, but its load has not finished.
    EXPECT_TRUE(m_index->hasPage());
    EXPECT_FALSE(m_index->loaded());
    QTRY_VERIFY_WITH_TIMEOUT(first && second, 20000);
    EXPECT_EQ(*first, *second);
    EXPECT_GE(first->count, 1);
}

TEST_F(SiteSearchWeb, AMissingIndexFailsAndIsRetried)
{
    SiteDouble::shared().command(u"pageIndex"_s, {{u"root"_s, u"/nonexistent"_s}});
    EXPECT_THROW(runTask(m_engine->pages(u"séquence"_s, 0)), SiteSearchFailure);
    // A failed load drops the page instead of keeping a broken one, which is what lets the next
    // search load the restored index without any reset.
    EXPECT_FALSE(m_index->hasPage());
    SiteDouble::shared().command(u"pageIndex"_s, {{u"root"_s, QStringLiteral(LUMETRA_SITE_INDEX)}});
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
}

TEST_F(SiteSearchWeb, ARendererCrashResetsThePageSoTheNextSearchReloads)
{
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
    QWebEnginePage *page = m_index->page();
    const qint64 renderer = page->renderProcessPid();
    // Stops the test when there is no renderer: kill() with pid 0 would signal the test's own
    // process group.
    ASSERT_GT(renderer, 0);
    // Connected before the kill, so the signal cannot be missed.
    QSignalSpy dropped(m_index.get(), &SiteSearchWebIndex::pageDropped);
    ::kill(pid_t(renderer), SIGKILL);
    // The death of the renderer is noticed through the event loop, some time after the kill.
    QTRY_COMPARE_WITH_TIMEOUT(dropped.size(), 1, 10000);
    EXPECT_FALSE(m_index->loaded());
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
    EXPECT_TRUE(m_index->loaded());
}

// The page keeps the document it was given: other addresses, frames and windows are refused
// before any request leaves.
TEST_F(SiteSearchWeb, ThePageNeverLeavesItsDocument)
{
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
    // Called after the page has loaded, so that the list read below holds only what the script
    // causes and not the requests of the load.
    SiteDouble::shared().requests(true);
    QWebEnginePage *page = m_index->page();
    const QString other = SiteSearch::site().toString() + u"help.php"_s;
    bool done = false;
    // Tries three ways out: a frame, a new window and a change of address. arg() fills in all
    // three "%1" at once, and the final "true" gives the callback a plain value.
    page->runJavaScript(u"const f = document.createElement('iframe'); f.src = '%1';"
                        "document.body.appendChild(f); window.open('%1');"
                        "location.href = '%1'; true"_s.arg(other),
                        [&](const QVariant &) { done = true; });
    QTRY_VERIFY(done);
    // Navigation starts after the script returns, so a request needs some time to show up before
    // the log is read.
    QTest::qWait(300);
    EXPECT_EQ(page->url(), SiteSearch::site());
    EXPECT_TRUE(m_index->loaded());
    EXPECT_EQ(m_index->page(), page);
    for (const JSONObject &request : SiteDouble::shared().requests())
        ADD_FAILURE() << request.value(u"path"_s).toString().toStdString();
    // The refusals must not harm the page: the same search still finds its 19 hits.
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
}

TEST_F(SiteSearchWeb, ThePageIsLetGoWhenIdle)
{
    // Set before the first search, so the page goes 50 ms after it falls idle. The page is created
    // on demand, so none exists before that search and another is made for the last one.
    m_index->setIdleInterval(50);
    EXPECT_FALSE(m_index->hasPage());
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
    EXPECT_TRUE(m_index->hasPage());
    QTRY_VERIFY(!m_index->hasPage());
    EXPECT_EQ(runTask(m_engine->pages(u"séquence"_s, 0)).count, 19);
}

TEST_F(SiteSearchWeb, PublicScenarioSearch)
{
    SiteDouble &site = SiteDouble::shared();
    const qint64 owner = site.addUser(u"ana"_s, u"ana@example.org"_s);
    site.command(
        u"createDesign"_s,
        {{u"owner"_s, owner}, {u"title"_s, u"Séquence « eau » & pluie"_s}, {u"public"_s, true}});
    // Called after the user and the design are created, so the log read later holds the search
    // request alone.
    site.requests(true);
    const PublicScenarioSearch found = runTask(m_engine->scenarios(u"eau » &"_s, 0));
    EXPECT_EQ(found.count, 1);
    ASSERT_EQ(found.results.size(), 1);
    EXPECT_EQ(found.results[0].meta->title, u"Séquence « eau » & pluie"_s);
    const QList<JSONObject> sent = site.requests();
    ASSERT_EQ(sent.size(), 1);
    // The double reports the query as decoded pairs. An unescaped "&" would have split "eau » &"
    // into two parameters; here it arrives as one value.
    EXPECT_EQ(sent[0].value(u"query"_s), JSONValue(JSONArray{JSONArray{u"q"_s, u"eau » &"_s},
                                                             JSONArray{u"offset"_s, u"0"_s}}));
    EXPECT_EQ(sent[0].value(u"headers"_s).toObject().value(u"accept"_s),
              JSONValue(u"application/json"_s));
}

TEST_F(SiteSearchWeb, PublicScenarioRepliesThatAreRefused)
{
    SiteDouble &site = SiteDouble::shared();
    const QString endpoint = u"search_public_designs.php"_s;
    site.fault(endpoint, {{u"kind"_s, u"contentType"_s}, {u"contentType"_s, u"text/html"_s}});
    EXPECT_THROW(runTask(m_engine->scenarios(u"eau"_s, 0)), SiteSearchFailure);
    // Parameters after the media type are allowed: with a charset the reply counts as JSON and is
    // read normally.
    site.fault(endpoint, {{u"kind"_s, u"contentType"_s},
                          {u"contentType"_s, u"application/json; charset=utf-8"_s}});
    EXPECT_EQ(runTask(m_engine->scenarios(u"eau"_s, 0)).count, 0);
    site.fault(endpoint, {{u"kind"_s, u"redirect"_s}});
    EXPECT_THROW(runTask(m_engine->scenarios(u"eau"_s, 0)), SiteSearchFailure);
    site.fault(endpoint, {{u"kind"_s, u"reply"_s}, {u"status"_s, 500}});
    EXPECT_THROW(runTask(m_engine->scenarios(u"eau"_s, 0)), SiteSearchFailure);
    // The status and type are fine but the body has nothing beside the empty list. This is
    // reported as a UserError, unlike the refusals above.
    site.fault(endpoint,
               {{u"kind"_s, u"reply"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"results\": []}"_s}});
    EXPECT_THROW(runTask(m_engine->scenarios(u"eau"_s, 0)), UserError);
}

// The bar and the results over the real index, as a person would use them.
TEST_F(SiteSearchWeb, TheBarAndResultsSearchTheSiteEndToEnd)
{
    SiteSearchModel model(*m_engine);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new SiteSearchBar(model, &window);
    auto *results = new SiteSearchResults(model, &window);
    QList<QUrl> opened;
    results->setOpener([&](const QUrl &url) { opened.append(url); });
    layout->addWidget(bar);
    layout->addWidget(results, 1);
    window.resize(260, 700);
    window.show();
    // Loading more is tracked apart from the status kind, so both must be checked or the wait
    // could end before the second batch arrives.
    const auto settled = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == SiteSearchModel::Status::Kind::done &&
                                     !model.loadingMore(),
                                 20000);
    };

    bar->field()->setFocus();
    bar->field()->setText(u"séquence"_s);
    settled();
    EXPECT_EQ(results->statusLabel()->text(), u"Au moins 12 résultats"_s);
    EXPECT_EQ(results->rows().size(), 12);
    ASSERT_TRUE(results->loadMoreButton()->isVisible());
    QTest::mouseClick(results->loadMoreButton(), Qt::LeftButton);
    settled();
    EXPECT_EQ(results->rows().size(), 19);
    // With the second batch in, nothing remains to load, and the lower bound "at least 12" turns
    // into the exact 19.
    EXPECT_EQ(results->statusLabel()->text(), u"19 résultats"_s);
    EXPECT_FALSE(results->loadMoreButton()->isVisible());

    // The chips stand in the order of the category values, so the enum value serves as the index.
    QTest::mouseClick(bar->chips()[int(SiteSearchCategory::references)], Qt::LeftButton);
    settled();
    QStringList categories;
    for (SiteSearchResultRow *row : results->rows())
        categories.append(row->result().category);
    // Sorted because the test checks which categories appear, not the order of their rows.
    categories.sort();
    EXPECT_EQ(categories, (QStringList{u"AIAS"_s, u"Compétences"_s, u"Taxonomie de Bloom"_s}));
    SiteSearchResultRow *aias = nullptr;
    for (SiteSearchResultRow *row : results->rows())
        if (row->result().category == u"AIAS"_s)
            aias = row;
    ASSERT_TRUE(aias);
    EXPECT_EQ(aias->result().title, u"Échelle AIAS"_s);
    QTest::mouseClick(aias, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The highlight parameter goes before the fragment, since whatever follows "#" is not part of
    // the query. "é" is encoded as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
              SiteSearch::site().toString() + u"help.php?highlight=s%C3%A9quence#aias"_s);

    L10n::Scope english(u"en"_s);
    // Back to the first chip, which covers everything; otherwise the English search would stay
    // limited to the references.
    QTest::mouseClick(bar->chips()[0], Qt::LeftButton);
    bar->field()->setText(u"sequence"_s);
    settled();
    EXPECT_EQ(results->statusLabel()->text(), u"3 results"_s);
    QStringList titles;
    for (SiteSearchResultRow *row : results->rows())
        titles.append(row->result().title);
    EXPECT_TRUE(titles.contains(u"Templates"_s)) << titles.join(u", "_s).toStdString();
}

// An index whose 12 hits each bring a title and an excerpt word of 500,000 characters and 40 long
// sections: the rows show cut fields, the window never stands still long and memory stays low.
TEST_F(SiteSearchWeb, HugeHitsAreCutBeforeTheyReachTheWindow)
{
    // Replaces the root chosen in SetUp. This works because no page has been loaded yet.
    SiteDouble::shared().command(u"pageIndex"_s,
                                 {{u"root"_s, QStringLiteral(LUMETRA_HUGE_SITE_INDEX)}});
    SiteSearchModel model(*m_engine);
    SiteSearchResults results(model);
    results.resize(260, 700);
    results.show();
    const auto settled = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == SiteSearchModel::Status::Kind::done, 30000);
    };
    // The page and the index module load first, outside the measure.
    model.setQuery(u"absent"_s);
    settled();

    // On Linux, writing 5 here resets the process's peak resident size, so that VmHWM covers only
    // what follows. Where the write is not possible, the memory check at the end is skipped.
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    // The write is buffered; closing flushes it, so the reset takes place before the memory is
    // read.
    clearRefs.close();
    const long before = test::statusKilobytes("VmRSS:");
    StallProbe probe;
    model.setQuery(u"séquence"_s);
    settled();
    // Forces the rows to be laid out and painted inside the measure.
    results.grab();
    // Gives the probe's 5 ms timer a turn, without which the stretch just spent on painting would
    // not be recorded.
    QTest::qWait(20);
    const double longest = probe.longestMs;

    ASSERT_EQ(results.rows().size(), 12) << model.statusText().toStdString();
    for (SiteSearchResultRow *row : results.rows()) {
        // The 500,000 characters must be cut in the data itself, not merely hidden by the two-line
        // display.
        EXPECT_LE(row->result().title.size(), SiteSearchBounds::titleCharacters);
        EXPECT_LE(row->result().excerpt.size(), SiteSearchBounds::excerptCharacters);
        EXPECT_TRUE(row->result().title.startsWith(u"séquence"_s));
        EXPECT_EQ(row->titleLineCount(), 2);
    }
    EXPECT_LT(longest, 100.0);
    if (peakReset && before > 0) {
        // Both values are in kilobytes, so the limit is 100 MB above the level before the search.
        // From 300,000 kB, a peak of 380,000 is 80,000 more and passes, as the limit is 102,400.
        EXPECT_LT(test::statusKilobytes("VmHWM:") - before, 100 * 1024);
    }
}

TEST_F(SiteSearchWeb, OfflineAndFailingSearchesSayWhatIsMissing)
{
    SiteDouble &site = SiteDouble::shared();
    const qint64 owner = site.addUser(u"ana"_s, u"ana@example.org"_s);
    site.command(u"createDesign"_s,
                 {{u"owner"_s, owner}, {u"title"_s, u"Séquence publique"_s}, {u"public"_s, true}});
    // Only the page index is broken; the scenario search still works. The search therefore ends as
    // done, with the one scenario found and a note that part is unavailable.
    site.command(u"pageIndex"_s, {{u"root"_s, u"/nonexistent"_s}});
    SiteSearchModel model(*m_engine);
    model.setQuery(u"séquence"_s);
    QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == SiteSearchModel::Status::Kind::done, 20000);
    const QString note =
        u"Une partie de la recherche est indisponible ; les résultats disponibles sont affichés."_s;
    EXPECT_EQ(model.statusText(), u"1 résultat — "_s + note);

    // Nothing listens on the site's port: both halves fail.
    QUrl closed = SiteSearch::site();
    closed.setPort(1);
    // A separate index is needed because the fixture's is bound to the double. Index, engine and
    // model each refer to the one before, so this order also has them destroyed safely in reverse.
    SiteSearchWebIndex index(closed);
    SiteSearchEngine offline(closed, NetworkSession{&m_network, nullptr, 1.0}, &index);
    SiteSearchModel nowhere(offline);
    nowhere.setQuery(u"séquence"_s);
    // A complete failure also ends as done, not in a state of its own; the text and the empty list
    // tell it apart.
    QTRY_VERIFY_WITH_TIMEOUT(nowhere.status().kind == SiteSearchModel::Status::Kind::done, 20000);
    EXPECT_EQ(nowhere.statusText(), u"La recherche du site est indisponible pour le moment."_s);
    EXPECT_TRUE(nowhere.results().isEmpty());
}

} // namespace
} // namespace lumetra
