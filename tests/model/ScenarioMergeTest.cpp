/*
 * Checks the three-way merge of scenarios, the removal of panel state, and the search for the
 * place an edit touched. Scenarios are written as single-quoted JSON, parsed by the helpers, and
 * compared as text or as values. Tables give exact results for chosen conflicts, while a seeded
 * random run checks rules that must hold for arbitrary edits: no record appears twice, none is
 * invented, and an untouched activity stays in its moment. In each merge the first scenario is the
 * common ancestor, followed by the local side and the remote side.
 */
#include "model/ScenarioMerge.h"

#include <gtest/gtest.h>
#include <optional>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// JSON written with single quotes for readability.
JSONValue json(const char *text)
{
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return JSONValue::parse(bytes);
}

Scenario scenario(const char *text) { return Scenario(json(text).toObject()); }

// Comparing text rather than values makes a failed check print both scenarios in full.
QString show(const Scenario &s) { return QString::fromUtf8(JSONValue(s.fields).toJson({false})); }

// One row of the merge table: three inputs and the expected result, in the single-quoted form that
// json() reads.
struct MergeCase
{
    const char *name;
    const char *base, *local, *remote;
    // When true, panel state such as boardLayout and notesExpanded is taken from local, whatever
    // remote did to it.
    bool keepLocalViewState;
    const char *merged;
};

// Two moments, M1 holding x and y, M2 holding z.
const char *const twoMoments = "{'meta':{'name':'S'},'sessions':["
                               "{'id':'M1','title':'Un','activities':[{'id':'x','title':'X','"
                               "duration':10},{'id':'y','title':'Y'}]},"
                               "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}";

} // namespace

// An activity's place and its fields are merged separately: in the first row x follows local into
// M2 and also takes remote's title "X2". If both sides moved it, local's moment wins. A deletion
// holds only against a side that left the record alone: x stays deleted while its duration is
// still 10, but returns when remote set it to 15 or moved it to M2.
TEST(ScenarioMerge, MergeTable)
{
    // A deleted moment returns when remote retitled it or added to it, but only with what remote
    // changed: M1 comes back holding w, without x and y. Unfolding its notes does not count as a
    // change. For order, an added record follows its predecessor: with remote's order C, A, B and
    // local's X placed after C, the result is C, X, A, B. When both sides append after the same
    // moment, remote's addition comes first.
    const MergeCase cases[] = {
        {"activity moved locally, retitled remotely", twoMoments,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'},{'id':'x','title':'X','"
         "duration':10}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title':"
         "'X2','duration':10},{'id':'y','title':'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         false,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'},{'id':'x','title':'X2','"
         "duration':10}]}]}"},
        {"both moved: local's moment wins",
         "{'sessions':[{'id':'M1','activities':[{'id':'x'}]},{'id':'M2','activities':[]},{'id':'M3'"
         ",'activities':[]}]}",
         "{'sessions':[{'id':'M1','activities':[]},{'id':'M2','activities':[{'id':'x'}]},{'id':'M3'"
         ",'activities':[]}]}",
         "{'sessions':[{'id':'M1','activities':[]},{'id':'M2','activities':[]},{'id':'M3','"
         "activities':[{'id':'x'}]}]}",
         false,
         "{'sessions':[{'id':'M1','activities':[]},{'id':'M2','activities':[{'id':'x'}]},{'id':'M3'"
         ",'activities':[]}]}"},
        {"only remote moved", twoMoments,
         "{'meta':{'name':'S2'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title'"
         ":'X','duration':10},{'id':'y','title':'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'x','title':'X','duration':10},{'id':'z','"
         "title':'Z'}]}]}",
         false,
         "{'meta':{'name':'S2'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title'"
         ":'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'x','title':'X','duration':10},{'id':'z','"
         "title':'Z'}]}]}"},
        {"deleted locally, untouched remotely", twoMoments,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title':"
         "'X','duration':10},{'id':'y','title':'Y'}]},"
         "{'id':'M2','title':'Deux2','activities':[{'id':'z','title':'Z'}]}]}",
         false,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux2','activities':[{'id':'z','title':'Z'}]}]}"},
        {"deleted locally, changed remotely: the change survives", twoMoments,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title':"
         "'X','duration':15},{'id':'y','title':'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         false,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title':"
         "'X','duration':15},{'id':'y','title':'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}"},
        {"deleted locally, moved remotely: the move survives", twoMoments,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'},{'id':'x','title':'X','"
         "duration':10}]}]}",
         false,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'y','title':"
         "'Y'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'},{'id':'x','title':'X','"
         "duration':10}]}]}"},
        {"moment deleted locally comes back with the activity added remotely", twoMoments,
         "{'meta':{'name':'S'},'sessions':[{'id':'M2','title':'Deux','activities':[{'id':'z','"
         "title':'Z'}]}]}",
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'x','title':"
         "'X','duration':10},{'id':'y','title':'Y'},{'id':'w','title':'W'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}",
         false,
         "{'meta':{'name':'S'},'sessions':[{'id':'M1','title':'Un','activities':[{'id':'w','title':"
         "'W'}]},"
         "{'id':'M2','title':'Deux','activities':[{'id':'z','title':'Z'}]}]}"},
        {"moment deleted locally, notes only unfolded remotely",
         "{'sessions':[{'id':'M1','notesExpanded':false,'activities':[]},{'id':'M2','activities':[]"
         "}]}",
         "{'sessions':[{'id':'M2','activities':[]}],'x':1}",
         "{'sessions':[{'id':'M1','notesExpanded':true,'activities':[]},{'id':'M2','activities':[]}"
         "]}",
         false, "{'sessions':[{'id':'M2','activities':[]}],'x':1}"},
        {"moment deleted locally, retitled remotely: it stays with remote's fields",
         "{'sessions':[{'id':'M1','title':'A','activities':[{'id':'x'}]},{'id':'M2','activities':[]"
         "}]}",
         "{'sessions':[{'id':'M2','activities':[]}]}",
         "{'sessions':[{'id':'M1','title':'B','activities':[{'id':'x'}]},{'id':'M2','activities':[]"
         "}]}",
         false,
         "{'sessions':[{'id':'M1','title':'B','activities':[]},{'id':'M2','activities':[]}]}"},
        {"moments appended on both sides", "{'sessions':[{'id':'A','activities':[]}]}",
         "{'sessions':[{'id':'A','activities':[]},{'id':'Ml','activities':[]}]}",
         "{'sessions':[{'id':'A','activities':[]},{'id':'Mr','activities':[]}]}", false,
         "{'sessions':[{'id':'A','activities':[]},{'id':'Mr','activities':[]},{'id':'Ml','"
         "activities':[]}]}"},
        {"remote reordered, local appended", "{'sessions':[{'id':'A'},{'id':'B'},{'id':'C'}]}",
         "{'sessions':[{'id':'A'},{'id':'B'},{'id':'C'},{'id':'X'}]}",
         "{'sessions':[{'id':'C'},{'id':'A'},{'id':'B'}]}", false,
         "{'sessions':[{'id':'C','activities':[]},{'id':'X','activities':[]},{'id':'A','activities'"
         ":[]},{'id':'B','activities':[]}]}"},
        {"activities inserted in one moment on both sides",
         "{'sessions':[{'id':'M','activities':[{'id':'a'},{'id':'b'}]}]}",
         "{'sessions':[{'id':'M','activities':[{'id':'a'},{'id':'l'},{'id':'b'}]}]}",
         "{'sessions':[{'id':'M','activities':[{'id':'a'},{'id':'b'},{'id':'r'}]}]}", false,
         "{'sessions':[{'id':'M','activities':[{'id':'a'},{'id':'l'},{'id':'b'},{'id':'r'}]}]}"},
        {"sessions written even when no input held it", "{'a':1}", "{'a':2}", "{'a':1,'b':1}",
         false, "{'a':2,'b':1,'sessions':[]}"},
        {"local equals remote: local unchanged, sessions not rebuilt", "{'a':1}", "{'a':2}",
         "{'a':2}", false, "{'a':2}"},
        {"remote equals base: local unchanged", "{'a':1}", "{'a':2,'sessions':3}", "{'a':1}", false,
         "{'a':2,'sessions':3}"},
        {"local equals base: remote", "{'a':1}", "{'a':1}", "{'a':3,'topPanelCollapsed':true}",
         false, "{'a':3,'topPanelCollapsed':true}"},
        {"sync keeps the local panel state",
         "{'topPanelCollapsed':true,'meta':{'boardLayout':'list'},'sessions':[{'id':'M','"
         "notesExpanded':false,'activities':[]}]}",
         "{'meta':{'boardLayout':'list'},'sessions':[{'id':'M','notesExpanded':false,'activities':["
         "]}]}",
         "{'topPanelCollapsed':true,'meta':{'boardLayout':'grid','name':'N'},'sessions':[{'id':'M',"
         "'notesExpanded':true,'title':'T','activities':[]}]}",
         true,
         "{'meta':{'boardLayout':'list','name':'N'},'sessions':[{'id':'M','notesExpanded':false,'"
         "title':'T','activities':[]}]}"},
        {"sync with no local content change still keeps the layout",
         "{'meta':{'boardLayout':'list'},'sessions':[]}",
         "{'meta':{'boardLayout':'columns'},'sessions':[]}",
         "{'meta':{'boardLayout':'grid','name':'N'},'sessions':[]}", true,
         "{'meta':{'boardLayout':'columns','name':'N'},'sessions':[]}"},
        // The id stands at another index in each record, and remote spells one decomposed.
        {"ids match in any canonical form",
         "{'sessions':[{'id':'M1','activities':[{'duration':1,'id':'caf\u00e9','title':'A'},"
         "{'id':'b','title':'B'}]}]}",
         "{'sessions':[{'id':'M1','activities':[{'duration':1,'id':'caf\u00e9','title':'A2'},"
         "{'id':'b','title':'B'}]}]}",
         "{'sessions':[{'id':'M1','activities':[{'duration':5,'id':'cafe\u0301','title':'A'},"
         "{'id':'b','title':'B2'}]}]}",
         false,
         "{'sessions':[{'id':'M1','activities':[{'duration':5,'id':'caf\u00e9','title':'A2'},"
         "{'id':'b','title':'B2'}]}]}"},
        {"repeated and missing ids collapse into the first", "{'sessions':[]}",
         "{'sessions':[{'title':'a','activities':[{'title':'p'},{'title':'q'}]},{'title':'b','"
         "activities':[{'title':'r'}]}]}",
         "{'sessions':[],'n':1}", false,
         "{'n':1,'sessions':[{'title':'a','activities':[{'title':'p'}]}]}"},
    };
    // Three shortcuts return a side as it stands: remote when local equals base, and local when it
    // equals remote or when remote equals base. That is why 'sessions':3 survives in one row and
    // no sessions key appears in another. A real merge does write the array, and gives moments an
    // activities array as well. Records without an id share one identity, so of two such moments
    // only the first, with its first activity, is kept.
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // With the flag set, a panel key missing from local is missing from the result too:
        // topPanelCollapsed stays away although base and remote both have it. Ids are matched by
        // canonical equivalence, so remote's decomposed "café" is the same activity, and the
        // result keeps the composed spelling that base and local use.
        const Scenario merged = ScenarioMerge::merge(scenario(c.base), scenario(c.local),
                                                     scenario(c.remote), c.keepLocalViewState);
        // The expected text takes the same route through parser and writer, so only content can
        // make the two differ.
        EXPECT_EQ(show(merged), show(scenario(c.merged)));
    }
}

TEST(ScenarioMerge, UndoRevertsOnlyTheUndoneEdit)
{
    // The edit changed "name"; a later edit changed "description"; undo merges with
    // base = after the edit, local = now, remote = before the edit.
    const Scenario before = scenario("{'meta':{'name':'A','description':'d'},'sessions':[{'id':'M',"
                                     "'activities':[{'id':'x','title':'t'}]}]}");
    const Scenario after = scenario("{'meta':{'name':'B','description':'d'},'sessions':[{'id':'M','"
                                    "activities':[{'id':'x','title':'t'}]}]}");
    const Scenario now = scenario("{'meta':{'name':'B','description':'e'},'sessions':[{'id':'M','"
                                  "activities':[{'id':'x','title':'t'},{'id':'y'}]}]}");
    // For the name, local still equals base (B), so remote's A is taken. For the description,
    // remote equals base (d), so the later e stays. The activity y is unknown to base and remote,
    // so it counts as a local addition and is kept too.
    EXPECT_EQ(show(ScenarioMerge::merge(after, now, before, false)),
              show(scenario("{'meta':{'name':'A','description':'e'},'sessions':[{'id':'M','"
                            "activities':[{'id':'x','title':'t'},{'id':'y'}]}]}")));
}

TEST(ScenarioMerge, EverySurvivingRecordAppearsOnceInOneMoment)
{
    // Moments and activities shuffled, moved, deleted and added on both sides.
    const Scenario base = scenario("{'sessions':[{'id':'A','activities':[{'id':'a1'},{'id':'a2'}]},"
                                   "{'id':'B','activities':[{'id':'b1'}]},{'id':'C','activities':[{"
                                   "'id':'c1'},{'id':'c2'}]}]}");
    // Local drops B, moves a1 into C, deletes c1 and adds n1.
    const Scenario local =
        scenario("{'sessions':[{'id':'C','activities':[{'id':'a1'},{'id':'c2'}]},"
                 "{'id':'A','activities':[{'id':'a2'},{'id':'n1'}]}]}");
    // Remote drops C, moves c1 and a1 into B, changes a2 and adds D with n2. C is still in the
    // result, as the home of a1.
    const Scenario remote = scenario(
        "{'sessions':[{'id':'B','activities':[{'id':'b1'},{'id':'c1'},{'id':'a1'}]},"
        "{'id':'A','activities':[{'id':'a2','t':1}]},{'id':'D','activities':[{'id':'n2'}]}]}");
    // No input holds panel state, so both settings must give the same layout.
    for (bool keep : {false, true}) {
        const Scenario merged = ScenarioMerge::merge(base, local, remote, keep);
        QStringList layout;
        // Declared outside the moment loop, so an activity that turns up in two different moments
        // is caught as well as one repeated within a moment.
        QSet<QString> seen;
        for (const Moment &m : merged.moments()) {
            ASSERT_TRUE(m.fields.value(u"activities"_s).isArray());
            QStringList ids;
            for (const Activity &a : m.activities()) {
                EXPECT_FALSE(seen.contains(a.id())) << a.id().toStdString();
                seen.insert(a.id());
                ids.append(a.id());
            }
            // One string for each moment, such as "A:a2,n1", checks the order of moments, the
            // order of activities and their grouping in a single comparison.
            layout.append(m.id() + u':' + ids.join(u','));
        }
        // Both sides reordered the moments, so local's order leads and remote's B goes first
        // (no predecessor). a1, moved on both sides, follows local into C; c1, deleted locally
        // but moved remotely, brings B back; b1 and c2, deleted on one side and untouched on the
        // other, are gone.
        EXPECT_EQ(layout, (QStringList{u"B:c1"_s, u"C:a1"_s, u"A:a2,n1"_s, u"D:n2"_s}));
    }
}

TEST(ScenarioMerge, WithoutViewStateRemovesOnlyPanelKeys)
{
    // Panel keys sit at three levels: the root, meta, and each moment. The same notesExpanded key
    // inside an activity is ordinary data and must stay, and so must the 4, which is a session
    // entry but not an object.
    const Scenario s = scenario(
        "{'allNotesExpanded':true,'intentionsCollapsed':false,'topPanelCollapsed':true,'other':1,"
        "'meta':{'boardLayout':'grid','name':'N'},'sessions':[{'id':'M','notesExpanded':true,'"
        "notes':'n',"
        "'activities':[{'id':'x','notesExpanded':true}]},4]}");
    EXPECT_EQ(show(ScenarioMerge::withoutViewState(s)),
              show(scenario("{'other':1,'meta':{'name':'N'},'sessions':[{'id':'M','notes':'n',"
                            "'activities':[{'id':'x','notesExpanded':true}]},4]}")));
    // Values of an unexpected type pass through unchanged: meta is a string here and the only
    // session is a number.
    const Scenario odd = scenario("{'meta':'text','sessions':[3]}");
    EXPECT_EQ(ScenarioMerge::withoutViewState(odd), odd);
}

namespace {

// One row of the focus table: two states of a scenario and the place expected to have changed
// between them.
struct FocusCase
{
    const char *name;
    const char *from, *to;
    // Written as kind:id:key. The key is empty for a newly added record, and the id is empty for
    // the scenario itself, as in "scenario::description". No value means that there is nothing to
    // focus.
    std::optional<QString> focus;
};

} // namespace

TEST(ScenarioMerge, ChangedFocusTable)
{
    // The common starting point; the rows, except the last, change it in one or two places.
    const char *const start =
        "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
        "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
        "description':'d'}]}]}";
    // Activities are reported before meta: with y added and the name changed, the answer is y.
    // When title and description of x both change, description is reported, although title is
    // written first in the text. Deletions, panel state and unknown root keys give no focus.
    const FocusCase cases[] = {
        {"activity title", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'u','"
         "description':'d'}]}]}",
         u"activity:x:title"_s},
        {"first key of two", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'u','"
         "description':'e'}]}]}",
         u"activity:x:description"_s},
        {"new activity before a meta change", start,
         "{'meta':{'name':'P','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'},{'id':'y'}]}]}",
         u"activity:y:"_s},
        {"moment objectives", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'p','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'}]}]}",
         u"moment:M:objectives"_s},
        {"notes unfolded only", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':true,'activities':[{'id':'x','title':'t','"
         "description':'d'}]}]}",
         std::nullopt},
        {"new moment", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'}]},{'id':'K'}]}",
         u"moment:K:"_s},
        {"meta description", start,
         "{'meta':{'name':'N','description':'e','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'}]}]}",
         u"scenario::description"_s},
        {"board layout only", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'grid'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'}]}]}",
         std::nullopt},
        {"activity deleted", start,
         "{'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[]}]}",
         std::nullopt},
        {"other root key", start,
         "{'x':1,'meta':{'name':'N','description':'d','boardLayout':'list'},'sessions':["
         "{'id':'M','objectives':'o','notesExpanded':false,'activities':[{'id':'x','title':'t','"
         "description':'d'}]}]}",
         std::nullopt},
        {"same scenario", start, start, std::nullopt},
    };
    for (const FocusCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScenarioMerge::changedFocus(scenario(c.from), scenario(c.to)), c.focus);
    }
}

namespace {

// A small linear congruential generator. Having its own arithmetic, it gives the same sequence for
// a seed on every platform, so a failing seed can be replayed.
class Lcg
{
public:
    explicit Lcg(quint64 seed)
        : m_state(seed * 2654435761ULL + 1)
    {
    }
    // Returns a number from 0 to n - 1; n must be positive, since 0 would divide by zero. The
    // state wraps modulo 2^64. The shift drops the low bits, which repeat with short periods in
    // such a generator.
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }

private:
    quint64 m_state;
};

// Builds six moments, m0 to m5, whose activities have ids such as "a2-0", unique across the
// scenario. The random checks rely on that uniqueness.
Scenario randomBase(Lcg &random)
{
    JSONArray sessions;
    for (int m = 0; m < 6; ++m) {
        JSONArray activities;
        // The bound is drawn again at each check. It lies between 1 and 5, so a = 0 always passes
        // and a = 5 never does: a moment gets one to five activities.
        for (int a = 0; a < 1 + random.below(5); ++a) {
            activities.append(JSONValue(JSONObject{
                {u"id"_s, u"a%1-%2"_s.arg(m).arg(a)}, {u"title"_s, u"t"_s}, {u"duration"_s, 10}}));
        }
        sessions.append(JSONValue(JSONObject{{u"id"_s, u"m%1"_s.arg(m)},
                                             {u"title"_s, u"M"_s},
                                             {u"activities"_s, JSONValue(activities)}}));
    }
    return Scenario(JSONObject{{u"sessions"_s, JSONValue(sessions)}});
}

// Field edits, moves, deletions, additions and a reordering, at random.
Scenario randomEdit(const Scenario &base, Lcg &random, const QString &tag)
{
    // A copy of base's moments, so base stays intact for the other side's edit and for the merge.
    QList<Moment> moments = base.moments();
    QList<Activity> loose;
    for (Moment &moment : moments) {
        QList<Activity> activities = moment.activities();
        // Runs backwards so that removing an entry does not shift those still to be visited.
        for (qsizetype i = activities.size() - 1; i >= 0; --i) {
            // Four of the eight outcomes change the activity, so about half are left untouched,
            // which the final check needs.
            switch (random.below(8)) {
            case 0:
                activities.removeAt(i);
                break;
            case 1:
                // Set aside until the moments have been edited, so a moved activity cannot be
                // visited again in a later moment. It may still land back in the moment it came
                // from.
                loose.append(activities.takeAt(i));
                break;
            case 2:
                activities[i].fields.insert(u"title"_s, tag);
                break;
            case 3:
                activities[i].fields.insert(u"duration"_s, random.below(50));
                break;
            default:
                break;
            }
        }
        if (random.below(4) == 0) {
            Activity added;
            // The tag differs between the two sides and base ids start with "a", so an added id
            // cannot match one from base or from the other side.
            added.fields.insert(u"id"_s, QString(tag + QString::number(random.below(1000))));
            // The + 1 allows insertion at the end, and makes the argument 1 rather than 0 when the
            // list is empty.
            activities.insert(random.below(int(activities.size()) + 1), added);
        }
        if (random.below(5) == 0)
            moment.fields.insert(u"title"_s, tag);
        // The edits were made on a separate list, so they are lost unless it is written back.
        moment.setActivities(activities);
    }
    // Removing a moment also removes the activities still in it, but not the loose ones taken out
    // earlier.
    if (random.below(3) == 0 && !moments.isEmpty())
        moments.removeAt(random.below(int(moments.size())));
    if (random.below(3) == 0 && moments.size() > 1)
        moments.move(0, moments.size() - 1);
    // Done last, so that loose activities go only into moments that survived. With none left they
    // are dropped, which amounts to deleting them.
    for (const Activity &a : loose) {
        if (moments.isEmpty())
            break;
        Moment &target = moments[random.below(int(moments.size()))];
        QList<Activity> activities = target.activities();
        activities.append(a);
        target.setActivities(activities);
    }
    // Starting from base keeps the root fields outside the sessions as they were.
    Scenario side = base;
    side.setMoments(moments);
    return side;
}

// Being a set, it hides repeated ids; it serves only to tell which ids existed at all.
QSet<QString> activityIDs(const Scenario &s)
{
    QSet<QString> ids;
    for (const Moment &m : s.moments()) {
        for (const Activity &a : m.activities())
            ids.insert(a.id());
    }
    return ids;
}

} // namespace

TEST(ScenarioMerge, RandomEditsKeepEveryRecordOnce)
{
    for (quint64 seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        // Base and both edits draw from this one generator, so their order is part of what a seed
        // means. Swapping the calls would produce different scenarios for the same number.
        Lcg random(seed);
        const Scenario base = randomBase(random);
        const Scenario local = randomEdit(base, random, u"L"_s);
        const Scenario remote = randomEdit(base, random, u"R"_s);
        // Even seeds keep local's view state and odd ones do not, so both modes get a hundred
        // runs.
        const Scenario merged = ScenarioMerge::merge(base, local, remote, seed % 2 == 0);

        QSet<QString> moments, activities;
        // Records where each activity ended up. The set of activities cannot serve later, because
        // subtract() below modifies it in place.
        QHash<QString, QString> momentOf;
        for (const Moment &m : merged.moments()) {
            EXPECT_FALSE(moments.contains(m.id()));
            moments.insert(m.id());
            ASSERT_TRUE(m.fields.value(u"activities"_s).isArray());
            for (const Activity &a : m.activities()) {
                EXPECT_FALSE(activities.contains(a.id())) << a.id().toStdString();
                activities.insert(a.id());
                momentOf.insert(a.id(), m.id());
            }
        }
        // Nothing invented, and what neither side touched stays where it was.
        EXPECT_TRUE(
            activities.subtract(activityIDs(base) | activityIDs(local) | activityIDs(remote))
                .isEmpty());
        for (const Moment &m : base.moments()) {
            for (const Activity &a : m.activities()) {
                // Finds the activity by id and returns its moment's id with the record itself, or
                // nothing if this side deleted it.
                const auto where = [&](const Scenario &s) {
                    for (const Moment &sm : s.moments()) {
                        for (const Activity &sa : sm.activities()) {
                            if (sa.id() == a.id())
                                return std::optional<std::pair<QString, Activity>>({sm.id(), sa});
                        }
                    }
                    return std::optional<std::pair<QString, Activity>>();
                };
                const auto l = where(local), r = where(remote);
                // Untouched means that both sides still have the activity, in its original moment
                // and with equal fields. Its position within the moment is not compared.
                if (l && r && l->first == m.id() && r->first == m.id() && l->second == a &&
                    r->second == a) {
                    // value() gives an empty string for an id that was not recorded, so an
                    // activity lost in the merge fails here as well as one that was moved.
                    EXPECT_EQ(momentOf.value(a.id()), m.id()) << a.id().toStdString();
                }
            }
        }
        // Two equal sides must give that side back, and a local side without edits must give
        // remote, each compared as a whole value.
        EXPECT_EQ(ScenarioMerge::merge(base, local, local, true), local);
        EXPECT_EQ(ScenarioMerge::merge(base, base, remote, false), remote);
    }
}
