/*
 * Checks how a proposed scenario is compared with the current one on screen, from the filtering of
 * moments up to the dialog that applies the proposal. A ProposalDiff of the two fixtures feeds a
 * summary for each side and the list of changes, and ProposalReview joins them with one filter
 * toggle and a callback that runs on apply. The widgets are never shown; the tests click buttons
 * and read labels directly. Texts are expected in French except where a test opens an English L10n
 * scope.
 */
#include "assistant/panel/views/ProposalReview.h"

#include "assistant/panel/views/ChangeTag.h"
#include "assistant/panel/views/ScenarioSummary.h"
#include "model/L10n.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

Scenario parse(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// Two moments; the second has three activities.
const char *const currentJSON = R"({"meta":{"name":"Photosynthèse","description":"Une séance"},
  "sessions":[
    {"id":"M1","title":"Accueil","activities":[{"id":"A1","title":"Lire","type":"read","duration":15}]},
    {"id":"M2","title":"Expérience","activities":[
        {"id":"A2","title":"Observer","type":"investigate","duration":30},
        {"id":"A3","title":"Noter","type":"produce","duration":10},
        {"id":"A4","title":"Partager","type":"discuss","duration":5}]}]})";

// M2's second activity retitled and a moment added; M1 untouched.
const char *const proposedJSON = R"({"meta":{"name":"Photosynthèse","description":"Une séance"},
  "sessions":[
    {"id":"M1","title":"Accueil","activities":[{"id":"A1","title":"Lire","type":"read","duration":15}]},
    {"id":"M2","title":"Expérience","activities":[
        {"id":"A2","title":"Observer","type":"investigate","duration":30},
        {"id":"A3","title":"Noter au propre","type":"produce","duration":10},
        {"id":"A4","title":"Partager","type":"discuss","duration":5}]},
    {"id":"M3","title":"Bilan","activities":[
        {"id":"A5","title":"Quiz","type":"practice","duration":10},
        {"id":"A6","title":"Retour","type":"discuss","duration":5}]}]})";

using Kind = ProposalDiff::Kind;
using Visible = ScenarioSummary::VisibleMoment;

} // namespace

TEST(ScenarioSummary, ShowsOnlyWhatChangesWhenAsked)
{
    const Scenario proposed = parse(proposedJSON);
    ProposalDiff::Side side;
    // Written by hand instead of computed by ProposalDiff, so that the filter is tested alone. A3
    // lies inside M2, which has to be listed as touched to appear; M3 is itself marked as added
    // and appears without being listed.
    side.kinds = {{u"A3"_s, Kind::modified}, {u"M3"_s, Kind::added}};
    side.touchedMoments = {u"M2"_s};
    struct Case
    {
        const char *name;
        std::optional<ProposalDiff::Side> changes;
        bool onlyChanges;
        QList<Visible> expected;
    };
    // An expected entry holds the moment's index, the indexes of its visible activities and the
    // number hidden. With the filter on, M2 becomes {1, {1}, 2}: A3 is shown, A2 and A4 are
    // counted. M1 drops out entirely. Without change data the filter leaves nothing to show, while
    // with the filter off the change data makes no difference.
    const Case cases[] = {
        {"everything", side, false, {{0, {0}, 0}, {1, {0, 1, 2}, 0}, {2, {0, 1}, 0}}},
        // A touched moment shows its changed activity and counts the others as hidden; an added
        // moment shows all of its activities.
        {"only changes", side, true, {{1, {1}, 2}, {2, {0, 1}, 0}}},
        {"no change data", std::nullopt, true, {}},
        {"no change data, in full",
         std::nullopt,
         false,
         {{0, {0}, 0}, {1, {0, 1, 2}, 0}, {2, {0, 1}, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScenarioSummary::visibleMoments(proposed, c.changes, c.onlyChanges), c.expected);
    }
}

TEST(ScenarioSummary, MarksChangedRecordsAndSaysWhenNothingChangesOnItsSide)
{
    const Scenario current = parse(currentJSON);
    const Scenario proposed = parse(proposedJSON);
    // Here the kinds come from a real comparison, which must mark the same records as the
    // handwritten side in the test above.
    const ProposalDiff diff(current, proposed);
    ScenarioSummary side(u"Proposition"_s, proposed, diff.proposed, true);
    EXPECT_EQ(side.drawnKinds().value(u"M3"_s), Kind::added);
    EXPECT_EQ(side.drawnKinds().value(u"A3"_s), Kind::modified);
    EXPECT_FALSE(side.drawnKinds().contains(u"M1"_s));
    EXPECT_EQ(side.noChangeLabel(), nullptr);
    // The label is found by its object name. Its 2 stands for A2 and A4; the activity of M1 is not
    // counted, because that moment is left out as a whole.
    const auto hidden = side.findChild<QLabel *>(u"hidden"_s);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->text(), u"2 activité(s) inchangée(s) masquée(s)"_s);

    // An empty Side means a comparison that found nothing on this side, and the summary must say
    // so instead of staying blank. Turning the filter off removes that message and brings both
    // moments back.
    ScenarioSummary unchanged(u"Version actuelle"_s, current, ProposalDiff::Side{}, true);
    ASSERT_NE(unchanged.noChangeLabel(), nullptr);
    EXPECT_TRUE(unchanged.shown().isEmpty());
    unchanged.setOnlyChanges(false);
    EXPECT_EQ(unchanged.noChangeLabel(), nullptr);
    EXPECT_EQ(unchanged.shown().size(), 2);
}

TEST(ScenarioSummary, JSONDisclosureHoldsTheSortedDocumentOnlyWhileOpen)
{
    const Scenario scenario =
        parse(R"({"sessions":[],"meta":{"name":"a/b","url":"https://x.fr/y"}})");
    ScenarioSummary summary(u"Proposition"_s, scenario, std::nullopt, false);
    EXPECT_EQ(summary.jsonView(), nullptr);
    // The view exists only between opening and closing, so its pointer has to be fetched again
    // after a click and must not be kept across one.
    summary.jsonToggle()->click();
    ASSERT_NE(summary.jsonView(), nullptr);
    const QString json = summary.jsonView()->toPlainText();
    // Slashes must stay unescaped, so that addresses remain readable. The order of keys proves the
    // sorting, since the input puts sessions before meta.
    EXPECT_TRUE(json.contains(u"\"https://x.fr/y\""_s)) << json.toStdString();
    EXPECT_LT(json.indexOf(u"\"meta\""_s), json.indexOf(u"\"sessions\""_s));
    summary.jsonToggle()->click();
    EXPECT_EQ(summary.jsonView(), nullptr);
}

TEST(ProposalReview, AnIdenticalProposalHasNothingToApplyAndShowsBothVersionsWhole)
{
    const Scenario current = parse(currentJSON);
    int applied = 0;
    // The third argument decides whether the scenario counts as changed since the request; false
    // means no stale note.
    ProposalReview review(current, current, false, ProposalDiff(current, current),
                          [&] { ++applied; });
    EXPECT_TRUE(review.subtitle()->text().contains(u"rien à appliquer"_s));
    EXPECT_EQ(review.changeList(), nullptr);
    EXPECT_EQ(review.onlyChangesToggle(), nullptr);
    // With no changes the filter has to start off, or both sides would come up empty.
    EXPECT_FALSE(review.currentSummary()->onlyChanges());
    EXPECT_EQ(review.proposedSummary()->shown().size(), 2);
    EXPECT_FALSE(review.applyButton()->isEnabled());
    EXPECT_EQ(review.staleNote(), nullptr);
    // QAbstractButton::click() does nothing on a disabled button, so the callback must not run.
    review.applyButton()->click();
    EXPECT_EQ(applied, 0);
}

TEST(ProposalReview, ListsChangesFiltersBothSidesAndApplies)
{
    const Scenario current = parse(currentJSON);
    const Scenario proposed = parse(proposedJSON);
    const ProposalDiff diff(current, proposed);
    // Without this guard an empty diff would let the comparison of line counts below pass as 0
    // against 0.
    ASSERT_FALSE(diff.lines.isEmpty());
    int applied = 0;
    ProposalReview review(current, proposed, true, diff, [&] { ++applied; });
    ASSERT_NE(review.changeList(), nullptr);
    EXPECT_EQ(review.changeList()->lineTexts().size(), diff.lines.size());
    EXPECT_EQ(review.changeList()->countLabel()->text(),
              u"%1 modification(s) proposée(s)"_s.arg(diff.lines.size()));
    EXPECT_FALSE(review.changeList()->scrolls());
    ASSERT_NE(review.staleNote(), nullptr);
    EXPECT_TRUE(review.staleNote()->text().contains(u"la proposition l’emporte"_s));

    // When there are changes the filter starts on, and the one toggle drives both summaries.
    // Unchecking it brings M1 back, which makes three moments on the proposed side.
    ASSERT_TRUE(review.onlyChangesToggle()->isChecked());
    EXPECT_TRUE(review.proposedSummary()->onlyChanges());
    EXPECT_TRUE(review.currentSummary()->onlyChanges());
    review.onlyChangesToggle()->setChecked(false);
    EXPECT_FALSE(review.proposedSummary()->onlyChanges());
    EXPECT_EQ(review.proposedSummary()->shown().size(), 3);

    // Closing must not count as applying, and the apply button has to keep working after it. The
    // click on apply then runs the callback exactly once.
    review.closeButton()->click();
    EXPECT_EQ(applied, 0);
    ASSERT_TRUE(review.applyButton()->isEnabled());
    EXPECT_TRUE(review.applyButton()->isDefault());
    review.applyButton()->click();
    EXPECT_EQ(applied, 1);
}

TEST(ProposalChangeList, ScrollsFromNineLines)
{
    // Eight lines are the last number shown without scrolling, so these two values pin both sides
    // of the limit.
    for (qsizetype count : {8, 9}) {
        SCOPED_TRACE(count);
        QList<ProposalDiff::Line> lines;
        for (int i = 0; i < count; ++i)
            lines.append({i, Kind::added, u"Ligne %1"_s.arg(i)});
        ProposalChangeList list(lines);
        EXPECT_EQ(list.scrolls(), count >= 9);
    }
}

TEST(ChangeTag, NamesTheKindInUpperCaseAndHighlightWrapsOnlyChanges)
{
    EXPECT_EQ(ChangeTag(Kind::added).text(), u"AJOUTÉ"_s);
    EXPECT_EQ(ChangeTag(Kind::removed).text(), u"SUPPRIMÉ"_s);
    EXPECT_EQ(ChangeTag(Kind::modified).text(), u"MODIFIÉ"_s);
    QWidget plain;
    // With no kind the same pointer comes back and no wrapper is made, so the widget can live on
    // the stack.
    EXPECT_EQ(changeHighlight(&plain, std::nullopt), &plain);
    auto *content = new QWidget;
    // With a kind the result is a different widget, a ChangeHighlight that gives access to the
    // content. The unique_ptr deletes it when the test ends.
    std::unique_ptr<QWidget> marked(changeHighlight(content, Kind::removed));
    EXPECT_EQ(qobject_cast<ChangeHighlight *>(marked.get())->content(), content);
}

TEST(ProposalReview, SpeaksEnglishThroughItsTable)
{
    // Has to come before the review, which takes its texts from the language in force, and lives
    // until the end of the test so that both expectations are read in English.
    L10n::Scope english(u"en"_s);
    const Scenario current = parse(currentJSON);
    const Scenario proposed = parse(proposedJSON);
    ProposalReview review(current, proposed, true, ProposalDiff(current, proposed), [] {});
    EXPECT_EQ(review.staleNote()->text(),
              u"The scenario was changed since the request. Your changes made in the meantime will "
              u"be merged with the proposal; where both differ, the proposal wins."_s);
    EXPECT_EQ(review.applyButton()->text(), u"Apply"_s);
}
