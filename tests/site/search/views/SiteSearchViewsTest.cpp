/*
 * Drives the search bar and the result list through real key and mouse events while a fake engine
 * supplies the hits. Both widgets share one model: typing or clicking in the bar changes the
 * model's query or category, the model asks the engine, and the result list redraws from the
 * model's status and hits. Since answers arrive later, the tests wait on the model's status before
 * they read the widgets, or hold the answers back to look at the state in between. One further
 * test measures a single row without model or engine.
 */
#include "model/L10n.h"
#include "site/search/SiteSearchModel.h"
#include "site/search/views/SiteSearchBar.h"
#include "site/search/views/SiteSearchResults.h"
#include "style/IconButton.h"
#include "style/Spinner.h"
#include "style/StudioStyle.h"
#include "support/QtPrinting.h"
#include "support/site/search/FakeSiteSearchEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::FakeSiteSearchEngine;
using Kind = SiteSearchModel::Status::Kind;

// The bar over the results, as the sidebar stacks them, with a focus target outside the bar.
class SiteSearchViews : public ::testing::Test
{
protected:
    SiteSearchViews()
    {
        // The layout, the bar, the results and the extra field are all children of the window,
        // which deletes them; the fixture's raw pointers only borrow them.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        bar = new SiteSearchBar(model, &window);
        results = new SiteSearchResults(model, &window);
        results->setOpener([this](const QUrl &url) { opened.append(url); });
        elsewhere = new QLineEdit(&window);
        layout->addWidget(bar);
        layout->addWidget(results, 1);
        layout->addWidget(elsewhere);
        window.resize(260, 560);
        window.show();
        window.activateWindow();
        // A widget reports focus only inside the active window, so activation has to finish before
        // a test checks hasFocus().
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Each test thus starts with the bar unfocused and the query empty, the state in which the
        // chips are hidden.
        elsewhere->setFocus();
    }

    void typeAndWait(const QString &text)
    {
        // Keys are sent to the field one by one, as a user would type them, so the query passes
        // through its prefixes before the wait for the finished search.
        bar->field()->setFocus();
        QTest::keyClicks(bar->field(), text);
        QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == Kind::done, 5000);
    }

    // Declaration order matters: the model is built on the engine, and the window, with the
    // widgets that refer to the model, is destroyed before both.
    FakeSiteSearchEngine engine;
    SiteSearchModel model{engine};
    QWidget window;
    SiteSearchBar *bar = nullptr;
    SiteSearchResults *results = nullptr;
    QLineEdit *elsewhere = nullptr;
    QList<QUrl> opened;
};

TEST_F(SiteSearchViews, TheChipsShowWithFocusOrAQuery)
{
    EXPECT_FALSE(bar->chipsRow()->isVisible());
    EXPECT_FALSE(bar->clearButton()->isVisible());
    bar->focusField();
    EXPECT_TRUE(bar->chipsRow()->isVisible());
    QTest::keyClicks(bar->field(), u"a"_s);
    EXPECT_TRUE(bar->clearButton()->isVisible());
    // Focus is gone but the query is still "a", so one of the two conditions holds and the chips
    // stay.
    elsewhere->setFocus();
    EXPECT_TRUE(bar->chipsRow()->isVisible());
    // The query is cleared on the model, not in the field: the bar has to follow changes it did
    // not start. With neither focus nor query, chips and clear button both go.
    model.setQuery(QString());
    EXPECT_EQ(bar->field()->text(), QString());
    EXPECT_FALSE(bar->chipsRow()->isVisible());
    EXPECT_FALSE(bar->clearButton()->isVisible());
}

TEST_F(SiteSearchViews, EscapeClearsAndLeavesTheFieldEvenWhenEmpty)
{
    typeAndWait(u"mot"_s);
    // Counted once the first search is done. The same count at the end shows that neither Return
    // nor the two Escapes started another search.
    const qsizetype calls = engine.pageCalls.size();
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(bar->field()->hasFocus());
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_EQ(model.query(), QString());
    EXPECT_FALSE(bar->field()->hasFocus());

    bar->focusField();
    // This event is sent by hand because keyClick gives no access to it afterwards. An ignored key
    // would travel on to the parent widget, so the field must accept Escape even when it has
    // nothing to clear.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar->field(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(bar->field()->hasFocus());
    EXPECT_EQ(model.status().kind, Kind::invitation);
    // Leaves time for a delayed search to reach the engine before the calls are counted.
    QTest::qWait(250);
    EXPECT_EQ(engine.pageCalls.size(), calls);
}

TEST_F(SiteSearchViews, TheClearButtonEmptiesTheQuery)
{
    typeAndWait(u"mot"_s);
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(model.query(), QString());
    // Clearing also gives up the focus; if the field kept it, the chips would still show on the
    // next line.
    EXPECT_FALSE(bar->field()->hasFocus());
    EXPECT_FALSE(bar->chipsRow()->isVisible());
}

TEST_F(SiteSearchViews, ChoosingAChipMovesTheSelection)
{
    engine.addHits(u"help.php"_s, 2);
    typeAndWait(u"mot"_s);
    ASSERT_EQ(bar->chips().size(), 8);
    SiteSearchChip *all = bar->chips()[0];
    SiteSearchChip *help = bar->chips()[1];
    EXPECT_EQ(help->text(), u"Aide"_s);
    EXPECT_TRUE(all->selected() && all->isChecked());

    const qsizetype calls = engine.pageCalls.size();
    // A checkable button flips its state when clicked. Clicking the chip that is already selected
    // must leave it checked and must not search again.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_TRUE(all->isChecked());
    EXPECT_EQ(model.status().kind, Kind::done);
    QTest::qWait(250);
    EXPECT_EQ(engine.pageCalls.size(), calls);

    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(model.category(), SiteSearchCategory::help);
    EXPECT_TRUE(help->selected() && help->isChecked());
    EXPECT_FALSE(all->selected() || all->isChecked());
    // Read right after the click: the status has already left done, so the old results do not pass
    // for those of the new category.
    EXPECT_EQ(model.status().kind, Kind::searching);
}

TEST_F(SiteSearchViews, RowsShowTheirLinesAndOpenTheirAddress)
{
    // The empty excerpt must take no line at all. The second hit is long enough to reach both
    // limits, two title lines and three excerpt lines.
    engine.hits.append({u"/help.php"_s, u"Court"_s, u""_s, {}, std::nullopt});
    engine.hits.append(
        {u"/models.php"_s,
         QString(u"Un titre très long qui ne tient pas "_s).repeated(6),
         QString(u"un extrait <mark>mot</mark> &amp; bien plus long "_s).repeated(12),
         {},
         std::nullopt});
    typeAndWait(u"mot"_s);
    const QList<SiteSearchResultRow *> rows = results->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->excerptLineCount(), 0);
    EXPECT_EQ(rows[0]->titleLineCount(), 1);
    EXPECT_EQ(rows[1]->titleLineCount(), 2);
    EXPECT_EQ(rows[1]->excerptLineCount(), 3);
    // The mark tags are dropped from the text and "&amp;" is decoded to "&".
    EXPECT_TRUE(rows[1]->excerptText().startsWith(u"un extrait mot & bien"_s));
    EXPECT_LT(rows[0]->height(), rows[1]->height());
    // The address is resolved against the site, and the query is added as the highlight parameter.
    EXPECT_EQ(rows[0]->toolTip(), u"https://lumetra.eu/help.php?highlight=mot"_s);

    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), u"/models.php"_s);
    // Return opens the focused row just as a click does; the keys go to the first row so that the
    // two addresses differ.
    rows[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows[0], Qt::Key_Return);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].path(), u"/help.php"_s);
}

// However long its fields, a row lays out only the lines it shows.
TEST(SiteSearchRow, LaysOutOnlyWhatItShows)
{
    SiteSearchResult result;
    result.category = u"Aide"_s;
    // No space anywhere, so the title can only wrap by breaking inside the word.
    result.title = QString(2'000'000, u't');
    result.excerpt = u"<mark>mot</mark> "_s + QString(2'000'000, u'e');
    result.url = QUrl(u"https://lumetra.eu/help.php"_s);
    SiteSearchResultRow row(result);
    row.resize(240, row.heightForWidth(240));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10; ++i) {
        // The width changes from 240 to 249, so a height remembered for one width cannot answer
        // the next. Ten rounds of measuring and painting share 500 ms, about 50 ms each.
        row.heightForWidth(240 + i);
        row.grab();
    }
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(row.titleLineCount(), 2);
    EXPECT_EQ(row.excerptLineCount(), 3);
}

TEST_F(SiteSearchViews, RowsAreKeptByIdAndTheLoadMoreButtonFollowsTheModel)
{
    engine.addHits(u"help.php"_s, 20);
    // Holding the answers before typing freezes the search midway, so that the spinner and the "in
    // progress" text can be checked without a race.
    engine.holdAnswers();
    bar->field()->setFocus();
    QTest::keyClicks(bar->field(), u"mot"_s);
    QTRY_COMPARE(engine.pageCalls.size(), 1);
    EXPECT_TRUE(results->statusSpinner()->isVisible());
    EXPECT_EQ(results->statusLabel()->text(), u"Recherche en cours…"_s);
    EXPECT_FALSE(results->loadMoreButton()->isVisible());
    engine.release();
    QTRY_VERIFY(model.status().kind == Kind::done);
    EXPECT_FALSE(results->statusSpinner()->isVisible());
    // 20 hits exist and a page brings 12, so the count is a lower bound while more can be loaded.
    EXPECT_EQ(results->statusLabel()->text(), u"Au moins 12 résultats"_s);
    ASSERT_TRUE(results->loadMoreButton()->isVisible());
    const QList<SiteSearchResultRow *> first = results->rows();

    engine.holdAnswers();
    QTest::mouseClick(results->loadMoreButton(), Qt::LeftButton);
    EXPECT_FALSE(results->loadMoreButton()->isEnabled());
    EXPECT_TRUE(results->loadMoreSpinner()->isVisible());
    engine.release();
    QTRY_VERIFY(!model.loadingMore());
    EXPECT_FALSE(results->loadMoreButton()->isVisible());
    const QList<SiteSearchResultRow *> all = results->rows();
    ASSERT_EQ(all.size(), 20);
    // Pointers are compared: the first 12 rows must be the same widgets as before, with the 8 new
    // ones added after them.
    EXPECT_EQ(all.mid(0, 12), first);
}

// Pictures of the bar and its results for a person to look at, in both appearances; only when
// asked.
TEST_F(SiteSearchViews, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    engine.scenarioTotal = 1;
    engine.hits.append({u"/help.php#aias"_s,
                        u"Aide de Lumetra"_s,
                        u"L’<mark>échelle</mark> AIAS situe l’usage de l’IA dans une "
                        u"<mark>séquence</mark> &amp; ses évaluations, du niveau 1 au niveau 5."_s,
                        {},
                        std::nullopt});
    engine.hits.append({u"/models.php"_s,
                        u"Modèles de séquence prêts à adapter pour la classe"_s,
                        u"Des modèles de <mark>séquence</mark> prêts à adapter."_s,
                        {},
                        std::nullopt});
    engine.addHits(u"bloom.php"_s, 11);
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*app, dark);
        // Both rounds search for the same word. Without this reset the second setText would change
        // nothing, and the wait could end on the first round's result.
        model.setQuery(QString());
        bar->field()->setFocus();
        bar->field()->setText(u"séquence"_s);
        QTRY_VERIFY_WITH_TIMEOUT(model.status().kind == Kind::done, 5000);
        QTest::qWait(50);
        window.grab().save(QString::fromLocal8Bit(folder) + u"/site-search-"_s +
                           (dark ? u"dark"_s : u"light"_s) + u".png"_s);
    }
    // The palette belongs to the whole application, so the light one is put back for the tests
    // that follow.
    StudioStyle::applyPalette(*app, false);
}

} // namespace
} // namespace lumetra
