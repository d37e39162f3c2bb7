/*
 * Exercises the layer between an open document and its views: edits go in as functions from one
 * scenario to the next, and come out as undo steps and typed signals. The tests check when edits
 * merge into one step, what a read-only binding still accepts, and which signals each kind of
 * change raises. A long random run then proves that the signals are enough to keep a copy of the
 * scenario exact. Whether edits merge depends on turns of the event loop, so the places where a
 * test spins are part of what it checks.
 */
#include "editor/ScenarioBinding.h"

#include "editor/OpenDocument.h"
#include "editor/ScenarioRules.h"
#include "support/editor/EditorDocuments.h"
#include "support/model/PlanScenario.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

namespace E = ScenarioEdits;

// Every typed signal of the binding, as words in the order they came.
class Recorder
{
public:
    // The connections have no receiver object, so they last as long as the binding and keep
    // pointing at this recorder. It must stay where it is, and the binding must not signal after
    // the recorder is gone.
    explicit Recorder(ScenarioBinding &binding)
    {
        QObject::connect(&binding, &ScenarioBinding::metaChanged, [this] { add(u"meta"_s); });
        QObject::connect(&binding, &ScenarioBinding::viewStateChanged, [this] { add(u"view"_s); });
        QObject::connect(&binding, &ScenarioBinding::momentListChanged,
                         [this] { add(u"moments"_s); });
        QObject::connect(&binding, &ScenarioBinding::momentChanged,
                         [this](const QString &id) { add(u"moment "_s + id); });
        QObject::connect(&binding, &ScenarioBinding::activityListChanged,
                         [this](const QString &id) { add(u"activities "_s + id); });
        QObject::connect(&binding, &ScenarioBinding::activityChanged,
                         [this](const QString &moment, const QString &activity) {
                             add(u"activity "_s + moment + u'/' + activity);
                         });
        QObject::connect(&binding, &ScenarioBinding::changed,
                         [this](const ScenarioChanges &) { add(u"changed"_s); });
    }
    // Hands over the words and leaves the list empty, so each check sees only the signals since
    // the one before.
    QStringList take() { return std::exchange(m_words, {}); }

private:
    void add(const QString &word) { m_words.append(word); }
    QStringList m_words;
};

// The binding is given a pointer to the document, so the document has to be declared first: it is
// then built before the binding and destroyed after it.
class ScenarioBindingTest : public ::testing::Test
{
protected:
    OpenDocument document{ScenarioDocument(test::planScenario(), true, false), QString()};
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
};

} // namespace

TEST_F(ScenarioBindingTest, AnEditIsOneUndoStep)
{
    // apply() returns whether the edit took effect; the refused edit at the end of this test
    // returns false and leaves the count at 1. A1 is the first activity of the first moment, which
    // is why it is read back at (0, 0).
    EXPECT_TRUE(binding.apply(
        [](const Scenario &s) { return E::setActivityField(s, u"A1"_s, u"title"_s, u"x"_s); }));
    EXPECT_EQ(binding.undoStack()->count(), 1);
    EXPECT_TRUE(document.isEdited());
    EXPECT_EQ(binding.scenario().activity(0, 0)->fields.value(u"title"_s), JSONValue(u"x"_s));
    binding.undoStack()->undo();
    EXPECT_EQ(binding.scenario(), test::planScenario());
    binding.undoStack()->redo();
    EXPECT_EQ(binding.scenario().activity(0, 0)->fields.value(u"title"_s), JSONValue(u"x"_s));

    // An edit that changes nothing leaves no step.
    EXPECT_FALSE(binding.apply([](const Scenario &s) { return E::deleteMoment(s, u"nope"_s); }));
    EXPECT_EQ(binding.undoStack()->count(), 1);
}

TEST_F(ScenarioBindingTest, KeystrokesOfOneTurnMergeIntoOneStep)
{
    // Three edits without a turn of the event loop in between make one step. The spin ends that
    // turn, so the fourth edit starts a second step, and one undo leads back to "Bil", the last of
    // the merged three.
    for (const QString &title : {u"B"_s, u"Bi"_s, u"Bil"_s})
        binding.apply([&](const Scenario &s) { return E::setName(s, title); });
    EXPECT_EQ(binding.undoStack()->count(), 1);
    spin(5);
    binding.apply([](const Scenario &s) { return E::setName(s, u"Bila"_s); });
    EXPECT_EQ(binding.undoStack()->count(), 2);
    binding.undoStack()->undo();
    EXPECT_EQ(binding.scenario().name(), u"Bil"_s);
}

TEST_F(ScenarioBindingTest, ReadOnlyRefusesContentAndLetsViewStateThrough)
{
    Recorder recorder(binding);
    QList<bool> flags;
    QObject::connect(&binding, &ScenarioBinding::readOnlyChanged,
                     [&](bool readOnly) { flags.append(readOnly); });
    binding.setReadOnly(true);
    // Setting the same value again must not signal, so the list of flags holds a single entry.
    binding.setReadOnly(true);
    EXPECT_EQ(flags, QList<bool>{true});
    EXPECT_FALSE(binding.apply([](const Scenario &s) { return E::setName(s, u"Autre"_s); }));
    EXPECT_FALSE(binding.replace(Scenario::blank()));
    EXPECT_EQ(binding.scenario(), test::planScenario());
    EXPECT_EQ(binding.undoStack()->count(), 0);
    EXPECT_TRUE(recorder.take().isEmpty());

    // This root field is view state: the edit passes although the binding is read-only, and it is
    // reported as "view" instead of "meta".
    EXPECT_TRUE(binding.apply(
        [](const Scenario &s) { return E::setRootField(s, u"allNotesExpanded"_s, true); }));
    EXPECT_EQ(recorder.take(), (QStringList{u"view"_s, u"changed"_s}));
}

TEST_F(ScenarioBindingTest, EachSignalFiresForItsChangeOnlyAndAgainOnUndo)
{
    struct Case
    {
        const char *name;
        ScenarioBinding::Edit edit;
        QStringList words;
    };
    // The words are the specific signals expected for each edit; "changed" is added below because
    // it follows each of them. The layout row matters most: boardLayout is stored in the meta
    // record but must be reported as view state only.
    const Case cases[] = {
        {"title", [](auto &s) { return E::setName(s, u"Autre"_s); }, {u"meta"_s}},
        {"layout", [](auto &s) { return E::setMeta(s, u"boardLayout"_s, u"grid"_s); }, {u"view"_s}},
        {"moment",
         [](auto &s) { return E::setMomentField(s, u"M2"_s, u"title"_s, u"F"_s); },
         {u"moment M2"_s}},
        {"activity", [](auto &s) { return E::setDuration(s, u"A2"_s, 15); }, {u"activity M1/A2"_s}},
        {"moment list", [](auto &s) { return E::moveMoment(s, u"M2"_s, 0); }, {u"moments"_s}},
        {"activity list",
         [](auto &s) { return E::duplicateActivity(s, u"A3"_s); },
         {u"activities M2"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document and binding for each row, so no edit or undo step of an earlier row can
        // influence the signals of the next.
        OpenDocument doc(ScenarioDocument(test::planScenario(), true, false), QString());
        ScenarioBinding b(&doc, &ScenarioRules::undoMerge, &ScenarioRules::sameContent);
        Recorder recorder(b);
        ASSERT_TRUE(b.apply(c.edit));
        const QStringList expected = c.words + QStringList{u"changed"_s};
        EXPECT_EQ(recorder.take(), expected);
        // Undoing a change must raise the same signals in the same order as making it, since a
        // view has to refresh the same parts.
        b.undoStack()->undo();
        EXPECT_EQ(recorder.take(), expected);
        // Flags of the document are not scenario changes.
        ScenarioDocument flags = doc.document();
        flags.startWithAI = true;
        doc.setFlags(flags);
        EXPECT_TRUE(recorder.take().isEmpty());
    }
}

// A view that keeps a copy of every record and refreshes only what the signals name ends up
// equal to one rebuilt from scratch, whatever the edits, undos and redos.
TEST_F(ScenarioBindingTest, RefreshingOnlyWhatTheSignalsNameKeepsAViewExact)
{
    // The view's copy, split the way the signals are: one record for meta, the order of the
    // moments, and for each moment its own fields and the order of its activities. Activity
    // records are keyed by their id alone, so one that moves to another moment keeps its entry.
    struct Mirror
    {
        JSONObject meta;
        QStringList moments;
        QHash<QString, JSONObject> momentFields;
        QHash<QString, QStringList> activityIds;
        QHash<QString, JSONObject> activities;
    };
    // Dereferences the index unchecked, so the id must belong to a moment of the given scenario.
    const auto momentOf = [](const Scenario &s, const QString &id) {
        return *s.moment(*E::momentIndex(s, id));
    };
    const auto refreshMoment = [&](Mirror &m, const Scenario &s, const QString &id) {
        JSONObject fields = momentOf(s, id).fields;
        // The activities are stored inside the moment's fields but have signals of their own. Left
        // in, this copy would go stale at each activity edit, which raises no momentChanged, and
        // the comparison would fail for no good reason.
        fields.remove(u"activities"_s);
        m.momentFields[id] = fields;
    };
    // Reads the records along with the order, as an added activity is announced only through its
    // list. Records of removed activities stay in the hash; they do no harm, because the
    // comparison looks up listed ids only.
    const auto refreshActivities = [&](Mirror &m, const Scenario &s, const QString &id) {
        QStringList ids;
        for (const Activity &activity : momentOf(s, id).activities()) {
            ids.append(activity.id());
            m.activities[activity.id()] = activity.fields;
        }
        m.activityIds[id] = ids;
    };
    // The reference for the comparison: reads everything from the scenario and relies on no
    // signal.
    const auto rebuild = [&](const Scenario &s) {
        Mirror m;
        m.meta = s.meta();
        for (const Moment &moment : s.moments()) {
            m.moments.append(moment.id());
            refreshMoment(m, s, moment.id());
            refreshActivities(m, s, moment.id());
        }
        return m;
    };

    // What the view shows: the records of the moments and activities in the lists.
    const auto shown = [](const Mirror &m) {
        // A listed id without a record yields an empty object here, so a missed refresh shows up
        // as a difference in the text instead of a crash.
        QByteArrayList out{JSONValue(m.meta).toJson()};
        for (const QString &id : m.moments) {
            out.append(JSONValue(m.momentFields.value(id)).toJson());
            for (const QString &activity : m.activityIds.value(id))
                out.append(JSONValue(m.activities.value(activity)).toJson());
        }
        return out.join('\n').toStdString();
    };
    Mirror mirror = rebuild(binding.scenario());
    QObject::connect(&binding, &ScenarioBinding::metaChanged,
                     [&] { mirror.meta = binding.scenario().meta(); });
    QObject::connect(&binding, &ScenarioBinding::momentListChanged, [&] {
        // A list change rebuilds the rows: known moments keep their row, new ones are read.
        const Scenario s = binding.scenario();
        Mirror next;
        next.meta = mirror.meta;
        next.activities = mirror.activities;
        for (const Moment &moment : s.moments()) {
            const QString id = moment.id();
            next.moments.append(id);
            // Known moments are deliberately not read again. If their fields or activities changed
            // in the same step, the binding has to say so with further signals, and this is where
            // a missing one would be noticed.
            if (mirror.momentFields.contains(id)) {
                next.momentFields[id] = mirror.momentFields[id];
                next.activityIds[id] = mirror.activityIds[id];
            } else {
                refreshMoment(next, s, id);
                refreshActivities(next, s, id);
            }
        }
        mirror = next;
    });
    QObject::connect(&binding, &ScenarioBinding::momentChanged,
                     [&](const QString &id) { refreshMoment(mirror, binding.scenario(), id); });
    QObject::connect(&binding, &ScenarioBinding::activityListChanged,
                     [&](const QString &id) { refreshActivities(mirror, binding.scenario(), id); });
    // Looks the moment up from the activity instead of using the one in the signal. The lookup is
    // dereferenced unchecked, so the signal may only name activities that are in the scenario at
    // that time.
    QObject::connect(&binding, &ScenarioBinding::activityChanged,
                     [&](const QString &, const QString &activity) {
                         const Scenario s = binding.scenario();
                         const QString moment = *E::momentOfActivity(s, activity);
                         const qsizetype index = E::momentIndex(s, moment).value();
                         for (const Activity &a : s.moment(index)->activities()) {
                             if (a.id() == activity)
                                 mirror.activities[activity] = a.fields;
                         }
                     });

    // A fixed seed gives the same choices on each run, so a failing step number can be reproduced.
    QRandomGenerator random(20261226);
    const auto pick = [&](const QStringList &ids) {
        // With nothing to pick from, the id is empty, so edits aimed at a missing record are tried
        // as well.
        return ids.isEmpty() ? QString() : ids[random.bounded(int(ids.size()))];
    };
    for (int step = 0; step < 400; ++step) {
        // The ids are collected anew at each step, because the previous edit, undo or redo may
        // have added or removed records.
        const Scenario s = binding.scenario();
        QStringList moments;
        QStringList activities;
        for (const Moment &moment : s.moments()) {
            moments.append(moment.id());
            for (const Activity &activity : moment.activities())
                activities.append(activity.id());
        }
        const QString m = pick(moments);
        const QString a = pick(activities);
        const int n = random.bounded(4);
        // Draws 0 to 11: 0 to 9 are edits, 10 is undo and 11 falls to the default, redo.
        switch (random.bounded(12)) {
        case 0:
            binding.apply([&](auto &x) { return E::setName(x, u"T%1"_s.arg(n)); });
            break;
        case 1:
            binding.apply([&](auto &x) { return E::addMoment(x, Moment::blank(), n); });
            break;
        case 2:
            binding.apply([&](auto &x) { return E::duplicateMoment(x, m); });
            break;
        case 3:
            binding.apply([&](auto &x) { return E::moveMoment(x, m, n); });
            break;
        case 4:
            binding.apply([&](auto &x) { return E::deleteMoment(x, m); });
            break;
        case 5:
            binding.apply(
                [&](auto &x) { return E::setMomentField(x, m, u"title"_s, u"t%1"_s.arg(n)); });
            break;
        case 6:
            binding.apply([&](auto &x) { return E::addActivity(x, m, Activity::blank(), n); });
            break;
        case 7:
            binding.apply([&](auto &x) { return E::moveActivity(x, a, m, n); });
            break;
        case 8:
            binding.apply([&](auto &x) { return E::deleteActivity(x, a); });
            break;
        case 9:
            // With n from 0 to 3 the duration is 0, 7.5, 15 or 22.5, so zero and fractions are
            // covered too.
            binding.apply([&](auto &x) { return E::setDuration(x, a, n * 7.5); });
            break;
        case 10:
            binding.undoStack()->undo();
            break;
        default:
            binding.undoStack()->redo();
            break;
        }
        // The event loop turns only after steps 0, 3, 6 and so on. Edits between two turns can
        // merge, so an undo may have to report several changes at once.
        if (step % 3 == 0)
            spin(1);
        // Compared after each step, so the message names the first step at which the view went
        // wrong.
        ASSERT_EQ(shown(mirror), shown(rebuild(binding.scenario()))) << "step " << step;
    }
}

namespace {

// Regression: a typed title made one undo step per character once the event loop turned.
TEST_F(ScenarioBindingTest, ATypingBurstIsOneUndoStep)
{
    // The pause must lie between the two waits used here: longer than the 5 ms between keystrokes,
    // shorter than the 80 ms that are meant to end the burst.
    binding.undo().setBurstPause(40);
    const auto type = [&](const QString &field, const QString &name) {
        binding.applyTyping(field, [&](const Scenario &s) { return E::setName(s, name); });
        spin(5); // a turn of the event loop between keystrokes
    };
    type(u"title"_s, u"PlanA"_s);
    type(u"title"_s, u"PlanAB"_s);
    type(u"title"_s, u"PlanABC"_s);
    EXPECT_EQ(binding.undoStack()->count(), 1);

    // A pause ends the burst; so do the field's end, another field and any other edit.
    spin(80);
    type(u"title"_s, u"PlanABCD"_s);
    EXPECT_EQ(binding.undoStack()->count(), 2);
    binding.endTypingBurst();
    type(u"title"_s, u"PlanABCDE"_s);
    EXPECT_EQ(binding.undoStack()->count(), 3);
    type(u"other"_s, u"PlanABCDEF"_s);
    EXPECT_EQ(binding.undoStack()->count(), 4);
    // From 4 steps, this edit makes the fifth. The typing after it goes to the same field as
    // before, yet makes the sixth, because the plain edit closed the burst.
    binding.apply([](const Scenario &s) { return E::setName(s, u"Tout autre"_s); });
    spin(5);
    type(u"other"_s, u"Tout autreG"_s);
    EXPECT_EQ(binding.undoStack()->count(), 6);

    // An undo in the middle of a burst ends it: what is typed next is its own step.
    binding.undoStack()->undo();
    EXPECT_EQ(binding.scenario().name(), u"Tout autre"_s);
    type(u"other"_s, u"Tout autreH"_s);
    // The undo went back to index 5. The new text replaces the undone step, so the count is 6
    // again; had it merged into the step below, the index would have stayed at 5.
    EXPECT_EQ(binding.undoStack()->count(), 6);
    EXPECT_EQ(binding.undoStack()->index(), 6);
    binding.undoStack()->undo();
    EXPECT_EQ(binding.scenario().name(), u"Tout autre"_s);

    // Undo walks back burst by burst to the start.
    while (binding.undoStack()->canUndo())
        binding.undoStack()->undo();
    EXPECT_EQ(binding.scenario(), test::planScenario());
}

} // namespace
