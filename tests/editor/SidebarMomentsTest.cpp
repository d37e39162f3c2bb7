/*
 * Drives a list model of a scenario's moments through real edits and checks both the values its
 * rows show and the signals it sends. Edits go through the binding to the document, and the model
 * answers with row changes or a full reset, which the fixture logs in one list. The refresh test
 * drains that list after an edit and again after its undo, so one case can't leak into the next.
 */
#include "editor/SidebarMoments.h"

#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/L10n.h"
#include "support/editor/EditorDocuments.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

namespace E = ScenarioEdits;

// M2 has no title and A2 has no duration, so both fallbacks are covered: M1 must show 30 minutes,
// 20 from A1 plus 10 for A2.
Scenario sample()
{
    return Scenario(JSONValue::parse(QByteArrayView(R"({"meta":{"name":"Plan"},"sessions":[
        {"id":"M1","title":"Accueil","activities":[
            {"id":"A1","title":"Lire","type":"read","duration":20},{"id":"A2","title":"Écrire"}]},
        {"id":"M2","activities":[{"id":"A3","title":"Dire","duration":5}]}]})"))
                        .toObject());
}

class SidebarMomentsTest : public ::testing::Test
{
protected:
    // Declaration order matters: the binding is given the document's address and the model is
    // built on the binding, so each is constructed after, and destroyed before, what it uses.
    OpenDocument document{ScenarioDocument(sample(), true, false), QString()};
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
    SidebarMoments model{binding};
    SidebarMomentsTest()
    {
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             // One signal must cover one row; a range from 0 to 1 fails here,
                             // since only its first row would be logged.
                             EXPECT_EQ(from, to);
                             m_rows.append(QString::number(from.row()));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { m_rows.append(u"reset"_s); });
    }

    QString text(int row, int role = Qt::DisplayRole) const
    {
        return model.index(row).data(role).toString();
    }
    // Rows that changed since the last call, or "reset".
    QStringList take() { return std::exchange(m_rows, {}); }

    QStringList m_rows;
};

} // namespace

TEST_F(SidebarMomentsTest, RowsShowNumberTitleMinutesAndType)
{
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(0), u"Accueil"_s);
    EXPECT_EQ(text(1), L10n::tr(u"Sans titre"_s));
    EXPECT_EQ(text(0, SidebarMoments::IdRole), u"M1"_s);
    EXPECT_EQ(text(1, SidebarMoments::NumberRole), u"2"_s);
    EXPECT_EQ(text(0, SidebarMoments::MinutesRole), L10n::fmt(u"%@ min"_s, u"30"_s));
    EXPECT_EQ(text(0, SidebarMoments::TypeRole), u"read"_s);
    EXPECT_EQ(model.rowOf(u"M2"_s), 1);
    EXPECT_EQ(model.rowOf(u"nope"_s), -1);
}

TEST_F(SidebarMomentsTest, OnlyTheRowWhoseShownValuesChangedIsRefreshed)
{
    struct Case
    {
        const char *name;
        ScenarioBinding::Edit edit;
        QStringList rows;
    };
    // An empty list means the edit touched nothing the row shows, such as notes. Changing A3 from
    // 5 to 50 minutes alters M2's total, so row 1 is expected; moving or deleting a moment is
    // expected as a reset.
    const Case cases[] = {
        {"moment title",
         [](auto &s) { return E::setMomentField(s, u"M2"_s, u"title"_s, u"F"_s); },
         {u"1"_s}},
        {"moment notes",
         [](auto &s) { return E::setMomentField(s, u"M1"_s, u"notes"_s, u"n"_s); },
         {}},
        {"activity title",
         [](auto &s) { return E::setActivityField(s, u"A1"_s, u"title"_s, u"x"_s); },
         {}},
        {"activity duration", [](auto &s) { return E::setDuration(s, u"A3"_s, 50); }, {u"1"_s}},
        {"activity type",
         [](auto &s) { return E::setActivityField(s, u"A2"_s, u"type"_s, u"produce"_s); },
         {}},
        {"activity added",
         [](auto &s) { return E::addActivity(s, u"M1"_s, Activity::blank()); },
         {u"0"_s}},
        {"scenario title", [](auto &s) { return E::setName(s, u"Autre"_s); }, {}},
        {"moment moved", [](auto &s) { return E::moveMoment(s, u"M2"_s, 0); }, {u"reset"_s}},
        {"moment deleted", [](auto &s) { return E::deleteMoment(s, u"M1"_s); }, {u"reset"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(binding.apply(c.edit));
        EXPECT_EQ(take(), c.rows);
        // Undo puts the sample back for the next case, and its own signals are dropped so they
        // don't count there.
        binding.undoStack()->undo();
        take();
        spin(1);
    }
    EXPECT_EQ(binding.scenario(), sample());
    EXPECT_EQ(text(1), L10n::tr(u"Sans titre"_s));
    EXPECT_EQ(text(0, SidebarMoments::MinutesRole), L10n::fmt(u"%@ min"_s, u"30"_s));
}

TEST_F(SidebarMomentsTest, RowsFollowEveryEditAndUndo)
{
    binding.apply([](auto &s) { return E::duplicateMoment(s, u"M1"_s); });
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(1), u"Accueil"_s + L10n::tr(u" — copie"_s));
    EXPECT_EQ(text(2, SidebarMoments::IdRole), u"M2"_s);
    EXPECT_EQ(text(2, SidebarMoments::NumberRole), u"3"_s);
    binding.apply([](auto &s) { return E::setDuration(s, u"A3"_s, 12.5); });
    EXPECT_EQ(text(2, SidebarMoments::MinutesRole), L10n::fmt(u"%@ min"_s, formatMinutes(12.5)));
    // One undo takes back both edits: the copy goes, leaving 2 rows, and A3 returns from 12.5 to 5
    // minutes.
    binding.undoStack()->undo();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(1, SidebarMoments::MinutesRole), L10n::fmt(u"%@ min"_s, u"5"_s));
}
