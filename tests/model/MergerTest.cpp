/*
 * Pins down the three-way merge of JSON values, objects and list items, and the order in which
 * merged ids are listed. Cases are written as JSON text, parsed by small helpers, and compared as
 * values, as written text, or by whether two objects share storage. Local has the last word in
 * most conflicts, but a merge must still carry over what only remote changed. The order is checked
 * first against a table, then on random lists against a plain reference that both the string
 * version and the numbered one must match.
 */
#include "model/Merger.h"

#include "model/ScenarioMerge.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// "" stands for an absent value.
std::optional<JSONValue> json(const char *text)
{
    // Absent is not the same as JSON null: the text null parses to a present value, and one case
    // uses it as its base.
    if (!*text)
        return std::nullopt;
    return JSONValue::parse(QByteArrayView(text));
}

// The pointer leads into the optional, which must outlive the call that uses it. A temporary lasts
// until the end of the full expression, so it may be passed within one statement.
const JSONValue *ptr(const std::optional<JSONValue> &v) { return v ? &*v : nullptr; }

// Comparing written text shows differences in code units that a canonical comparison would miss,
// and "(absent)" cannot be mistaken for any JSON output.
QString show(const std::optional<JSONValue> &v)
{
    return v ? QString::fromUtf8(v->toJson({false})) : u"(absent)"_s;
}

// The four versions are JSON texts. Only tables read through json() without dereferencing the
// result may leave one empty.
struct ValueCase
{
    const char *name;
    const char *base, *local, *remote, *merged;
};

JSONObject object(const char *text) { return JSONValue::parse(QByteArrayView(text)).toObject(); }

} // namespace

// A side equal to the base yields to the other. When both changed and the values cannot be
// combined, local wins, and its deletion counts as a change: base 1, local absent, remote 2 gives
// absent.
TEST(Merger, ValueMergeTable)
{
    // String lists merge as sets: from a,b, local adds c while remote drops a and adds d, which
    // gives b,c,d. Lists whose elements all have distinct ids merge element by element, and at a
    // shared spot remote's addition precedes local's: a,r,l. A missing or repeated id, or a mix of
    // kinds, makes the list one value, so local's replaces it whole. Strings merge by their parts
    // when the edits do not collide.
    const ValueCase cases[] = {
        {"added remotely", "", "", "1", "1"},
        {"added locally", "", "1", "", "1"},
        {"deleted remotely, unchanged locally", "1", "1", "", ""},
        {"deleted on both sides", "1", "", "", ""},
        {"deleted locally, changed remotely", "1", "", "2", ""},
        {"changed locally, deleted remotely", "1", "2", "", "2"},
        {"same key added with different strings", "", "\"a\"", "\"b\"", "\"a\""},
        {"same key added with equal strings", "", "\"a\"", "\"a\"", "\"a\""},
        {"numbers changed on both sides", "1", "3", "4", "3"},
        {"different kinds", "1", "\"1\"", "true", "\"1\""},
        {"null against a number", "null", "1", "2", "1"},
        {"string set", R"(["a","b"])", R"(["a","b","c"])", R"(["b","d"])", R"(["b","c","d"])"},
        {"empty list is both identified and a string list", R"(["a","b"])", "[]", R"(["a"])", "[]"},
        {"identified list element by element", R"([{"id":"x","t":1},{"id":"y","t":1}])",
         R"([{"id":"x","t":2},{"id":"y","t":1}])", R"([{"id":"x","t":1}])",
         R"([{"id":"x","t":2}])"},
        {"identified list with additions on both sides", R"([{"id":"a"}])",
         R"([{"id":"a"},{"id":"l"}])", R"([{"id":"a"},{"id":"r"}])",
         R"([{"id":"a"},{"id":"r"},{"id":"l"}])"},
        {"element without id: local wins", R"([{"id":"x"},{"v":1}])", R"([{"id":"x"},{"v":2}])",
         R"([{"id":"x","t":1},{"v":1}])", R"([{"id":"x"},{"v":2}])"},
        {"repeated id: local wins", R"([{"id":"x"},{"id":"x"}])",
         R"([{"id":"x","a":1},{"id":"x"}])", R"([{"id":"x"},{"id":"x","b":1}])",
         R"([{"id":"x","a":1},{"id":"x"}])"},
        {"mixed lists: local wins", "[1]", "[1,2]", "[0,1]", "[1,2]"},
        {"objects key by key", R"({"a":1,"b":1,"c":1})", R"({"a":2,"b":1,"c":1})",
         R"({"a":1,"b":2})", R"({"a":2,"b":2})"},
        {"objects added on both sides", "", R"({"a":1})", R"({"b":1})", R"({"a":1,"b":1})"},
        {"strings merged as texts", R"("one two three")", R"("ONE two three")",
         R"("one two THREE")", R"("ONE two THREE")"},
        {"colliding texts keep the local one", R"("one")", R"("un")", R"("eins")", R"("un")"},
        {"canonically equal sides", R"("x")", "\"caf\u00e9\"", "\"cafe\u0301\"", "\"caf\u00e9\""},
    };
    const Merger merger;
    const Merger::Path path(u"/x");
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto base = json(c.base), local = json(c.local), remote = json(c.remote);
        const auto merged = merger.value(ptr(base), ptr(local), ptr(remote), path);
        EXPECT_EQ(show(merged), show(json(c.merged)));
    }
}

TEST(Merger, ViewStateStaysLocalOnlyWhenAsked)
{
    const JSONObject base = object(
        R"({"meta":{"name":"A","boardLayout":"list"},"topPanelCollapsed":true,"allNotesExpanded":false})");
    const JSONObject local =
        object(R"({"meta":{"name":"A","boardLayout":"list"},"allNotesExpanded":false})");
    const JSONObject remote = object(
        R"({"meta":{"name":"A","boardLayout":"grid"},"topPanelCollapsed":true,"allNotesExpanded":true})");

    // Remote's only changes are to view state, so with the flag on nothing of it comes through and
    // the result equals local, including the absence of topPanelCollapsed.
    const JSONObject kept = Merger(true).object(base, local, remote, Merger::Path());
    EXPECT_EQ(kept, local);

    // With the flag off the same keys merge like any others: grid and true come from remote
    // because local left them alone, and topPanelCollapsed stays deleted because remote left it
    // alone.
    const JSONObject merged = Merger(false).object(base, local, remote, Merger::Path());
    EXPECT_EQ(merged,
              object(R"({"meta":{"name":"A","boardLayout":"grid"},"allNotesExpanded":true})"));

    // The meta object is merged key by key even when its content changed on one side only.
    const JSONObject remoteNamed =
        object(R"({"meta":{"name":"B","boardLayout":"grid"},"allNotesExpanded":false})");
    const JSONObject localGrid =
        object(R"({"meta":{"name":"A","boardLayout":"columns"},"allNotesExpanded":false})");
    // The first local object serves as the base here. Remote's new name B comes through while its
    // grid yields to local's columns, so taking meta whole from either side would lose one of the
    // two.
    EXPECT_EQ(Merger(true).object(local, localGrid, remoteNamed, Merger::Path()),
              object(R"({"meta":{"name":"B","boardLayout":"columns"},"allNotesExpanded":false})"));
}

TEST(Merger, ExcludedKeysAreLeftOut)
{
    const JSONObject base = object(R"({"a":1,"sessions":[]})");
    // An excluded key is dropped from the result even though all three versions hold it, so a
    // caller that wants sessions there has to add it separately.
    const JSONObject merged = Merger().object(base, object(R"({"a":2,"sessions":[]})"),
                                              object(R"({"a":1,"b":1,"sessions":[1]})"),
                                              Merger::Path(), nullptr, {u"sessions"_s});
    EXPECT_EQ(merged, object(R"({"a":2,"b":1})"));
}

TEST(Merger, ItemsAddedDeletedOrChangedBySide)
{
    const Merger merger(true);
    const Merger::Path path(u"/sessions/m");
    // These keys name the item's view state. Of the two variants below, unfolded differs from the
    // base only in such a key and retitled only in content.
    const Merger::Keys notes{u"notesExpanded"_s};
    const auto base = json(R"({"id":"m","title":"T","notesExpanded":false})");
    const auto unfolded = json(R"({"id":"m","title":"T","notesExpanded":true})");
    const auto retitled = json(R"({"id":"m","title":"U","notesExpanded":false})");

    // Deleted locally: a change of view state alone does not bring it back; a content change does.
    EXPECT_FALSE(merger.item(ptr(base), nullptr, ptr(unfolded), path, notes).has_value());
    // This differs from value(), where a local deletion beats a remote change: here the item comes
    // back so that the new title is not lost.
    EXPECT_EQ(show(merger.item(ptr(base), nullptr, ptr(retitled), path, notes)), show(retitled));
    // The mirror case: remote deleted the item and local merely unfolded it, so the deletion
    // stands.
    EXPECT_FALSE(merger.item(ptr(base), ptr(unfolded), nullptr, path, notes).has_value());
    // Without a base the item is a local addition, so its absence from remote is not read as a
    // deletion.
    EXPECT_EQ(show(merger.item(nullptr, ptr(retitled), nullptr, path, notes)), show(retitled));
    // Both present: no whole-element shortcut, the local view state stays.
    EXPECT_EQ(
        show(merger.item(ptr(base), ptr(base),
                         ptr(json(R"({"id":"m","title":"U","notesExpanded":true})")), path, notes)),
        show(retitled));
}

TEST(Merger, UnchangedSubtreesKeepTheirStorage)
{
    // Both sides start as copies of base and change one top-level key each, so all three still
    // share the storage of big.
    const JSONObject base = object(R"({"big":{"list":[1,2,3],"text":"x"},"a":1,"b":1})");
    JSONObject local = base;
    local.insert(u"a"_s, 2);
    JSONObject remote = base;
    remote.insert(u"b"_s, 2);
    const JSONObject merged = Merger().object(base, local, remote, Merger::Path(u"/x"));
    EXPECT_EQ(merged, object(R"({"big":{"list":[1,2,3],"text":"x"},"a":2,"b":2})"));
    // Equal content would not be enough here: the subtree that neither side touched must be the
    // base's own storage, not a rebuilt copy.
    EXPECT_TRUE(merged.find(u"big"_s)->object()->isSharedWith(*base.find(u"big"_s)->object()));
    // Only local changed: the local map itself comes back.
    EXPECT_TRUE(Merger().object(base, local, base, Merger::Path(u"/x")).isSharedWith(local));
}

TEST(Merger, ARecordOnlyRemoteChangedIsRemotesOwnUnlessLocalIsWrittenOtherwise)
{
    // Read separately, so that no version shares storage with another.
    const auto parsed = [](const char *text) { return object(text); };
    // remotesStorage says whether the result must be remote's own map or a newly built one.
    // Remote's can be handed back only if local matches the base exactly. A decomposed accent or a
    // minus zero in local is not a change that competes with remote's, yet it must survive, which
    // rules the shortcut out.
    struct Case
    {
        const char *name;
        const char *base, *local, *remote, *merged;
        bool remotesStorage;
    };
    const Case cases[] = {
        {"remote changed a field", R"({"a":1,"t":"x","n":{"k":[1,"y"]}})",
         R"({"a":1,"t":"x","n":{"k":[1,"y"]}})", R"({"a":2,"t":"x","n":{"k":[1,"y"]}})",
         R"({"a":2,"n":{"k":[1,"y"]},"t":"x"})", true},
        {"remote added and removed fields", R"({"a":1,"t":"x"})", R"({"a":1,"t":"x"})",
         R"({"b":[],"t":"x"})", R"({"b":[],"t":"x"})", true},
        {"remote changed inside a nested record", R"({"n":{"k":1,"v":"x"}})",
         R"({"n":{"k":1,"v":"x"}})", R"({"n":{"k":2,"v":"x"}})", R"({"n":{"k":2,"v":"x"}})", true},
        // Local's code units stand where remote's are only canonically the same.
        {"local decomposed a text", "{\"a\":1,\"t\":\"\u00e9\"}", "{\"a\":1,\"t\":\"e\u0301\"}",
         "{\"a\":2,\"t\":\"\u00e9\"}", "{\"a\":2,\"t\":\"e\u0301\"}", false},
        {"decomposed deep in a list", "{\"a\":1,\"l\":[\"\u00e9\"]}",
         "{\"a\":1,\"l\":[\"e\u0301\"]}", "{\"a\":2,\"l\":[\"\u00e9\"]}",
         "{\"a\":2,\"l\":[\"e\u0301\"]}", false},
        {"local wrote minus zero", R"({"a":1,"z":0})", R"({"a":1,"z":-0})", R"({"a":2,"z":0})",
         R"({"a":2,"z":-0})", false},
        {"local changed a field too", R"({"a":1,"b":1})", R"({"a":1,"b":2})", R"({"a":2,"b":1})",
         R"({"a":2,"b":2})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Remote is kept in a variable because its storage is compared with the result's
        // afterwards; the other two versions can be temporaries.
        const JSONObject remote = parsed(c.remote);
        const JSONObject merged =
            Merger().object(parsed(c.base), parsed(c.local), remote, Merger::Path(u"/x"));
        // Written text reveals which code units and which zero were kept. The expected text is
        // parsed and written again, so its key order and spacing do not matter.
        EXPECT_EQ(JSONValue(merged).toJson({false}), JSONValue(parsed(c.merged)).toJson({false}));
        EXPECT_EQ(merged.isSharedWith(remote), c.remotesStorage);
    }
}

TEST(Merger, TextFieldsOfARecordCompareCanonically)
{
    // An accented letter may be one code point or a letter plus a combining accent. A side that
    // differs from the base only in that form counts as unchanged: local's recomposed café against
    // remote's thé gives thé, with no conflict. If the wording is the same on both sides, local's
    // form is kept.
    const ValueCase cases[] = {
        {"remote only recomposed", "\"caf\u00e9\"", "\"caf\u00e9\"", "\"cafe\u0301\"",
         "\"caf\u00e9\""},
        {"remote only changed", R"("a")", R"("a")", R"("b")", R"("b")"},
        {"local only recomposed, remote changed", "\"caf\u00e9\"", "\"cafe\u0301\"", "\"th\u00e9\"",
         "\"th\u00e9\""},
        {"remote only recomposed, local changed", "\"caf\u00e9\"", "\"th\u00e9\"", "\"cafe\u0301\"",
         "\"th\u00e9\""},
        {"both changed alike but for the form", R"("x")", "\"caf\u00e9\"", "\"cafe\u0301\"",
         "\"caf\u00e9\""},
        {"both changed apart", R"("one two three")", R"("ONE two three")", R"("one two THREE")",
         R"("ONE two THREE")"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = [](const char *text) {
            // The text must not be empty, since the optional is dereferenced unchecked. The field
            // n is the same in all versions, leaving t as the only difference.
            return JSONObject{{u"t"_s, *json(text)}, {u"n"_s, 1}};
        };
        const JSONObject merged =
            Merger().object(record(c.base), record(c.local), record(c.remote), Merger::Path(u"/x"));
        EXPECT_EQ(JSONValue(merged).toJson({false}), JSONValue(record(c.merged)).toJson({false}));
    }
}

TEST(Merger, ListPredicatesAndIndex)
{
    const auto list = [](const char *text) {
        return JSONValue::parse(QByteArrayView(text)).toArray();
    };
    // An empty list passes. Otherwise each element must be an object with a non-empty string id,
    // and no two ids may be canonically equal, so the composed and decomposed é count as a repeat.
    EXPECT_TRUE(Merger::identified(list("[]")));
    EXPECT_TRUE(Merger::identified(list(R"([{"id":"a"},{"id":"b"}])")));
    EXPECT_FALSE(Merger::identified(list(R"([{"id":""}])")));
    EXPECT_FALSE(Merger::identified(list(R"([{"id":1}])")));
    EXPECT_FALSE(Merger::identified(list("[\"x\"]")));
    EXPECT_FALSE(Merger::identified(list("[{\"id\":\"\u00e9\"},{\"id\":\"e\u0301\"}]")));
    EXPECT_TRUE(Merger::strings(list(R"(["a","b"])")));
    // String lists follow the same rule on repeats: two forms of one text are not distinct
    // members.
    EXPECT_FALSE(Merger::strings(list("[\"\u00e9\",\"e\u0301\"]")));
    EXPECT_FALSE(Merger::strings(list(R"(["a",1])")));
    // The first element with a given id wins, so a maps to n 1 and not 2. The bare 3 has no id and
    // goes under the empty key, which makes two entries in all.
    const auto index = Merger::index(list(R"([{"id":"a","n":1},{"id":"a","n":2},3])"));
    EXPECT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(u"a"_s).toObject().value(u"n"_s), JSONValue(1));
    EXPECT_TRUE(index.contains(QString()));
    // There is one entry per element, empty where the id is missing or not a string, so positions
    // still match the list.
    EXPECT_EQ(Merger::ids(list(R"([{"id":"a"},2,{"id":3}])")), (QStringList{u"a"_s, u""_s, u""_s}));
}

TEST(Merger, PathsCompareWithoutBeingBuilt)
{
    const Merger::Path root;
    const Merger::Path meta = root.child(u"meta");
    const Merger::Path name = meta.child(u"name");
    EXPECT_TRUE(root.isRoot());
    EXPECT_TRUE(meta.equals(u"/meta"));
    EXPECT_FALSE(name.equals(u"/meta"));
    EXPECT_EQ(name.toString(), u"/meta/name"_s);
    EXPECT_TRUE(Merger::Path(u"/meta").equals(u"/meta"));
    // The key itself contains a slash, so the full path ends in /meta without being /meta.
    // Comparing only the tail would wrongly match.
    EXPECT_FALSE(Merger::Path(u"/sessions").child(u"a/meta").equals(u"/meta"));
}

namespace {

// keep holds the ids that the result must contain, whichever lists mention them: listed ids
// outside it are dropped, and kept ids found in no list are still added.
struct OrderCase
{
    const char *name;
    QStringList base, local, remote;
    QStringList keep, merged;
};

} // namespace

TEST(ScenarioMergeOrder, OrderTable)
{
    const QString A = u"A"_s, B = u"B"_s, C = u"C"_s, X = u"X"_s, Y = u"Y"_s, Z = u"Z"_s;
    // In the second case local kept the base order and remote did not, so remote leads with C,A,B.
    // X follows C in local and is therefore put right after C: C,X,A,B. In the first case neither
    // side reordered, so local leads with A,B,X and remote's Y goes right after B, ahead of X.
    const OrderCase cases[] = {
        {"insertions at one spot: the secondary side's first",
         {A, B},
         {A, B, X},
         {A, B, Y},
         {A, B, X, Y},
         {A, B, Y, X}},
        {"remote reordered, local inserted",
         {A, B, C},
         {A, B, C, X},
         {C, A, B},
         {A, B, C, X},
         {C, X, A, B}},
        {"both reordered: local leads", {A, B, C}, {C, B, A}, {B, A, C}, {A, B, C}, {C, B, A}},
        {"deleted ids neither appear nor anchor",
         {A, B, C},
         {A, C},
         {A, B, Y, C},
         {A, C, Y},
         {A, Y, C}},
        {"ids found nowhere come last, sorted", {A}, {A}, {A}, {A, Z, X}, {A, X, Z}},
        {"repeated ids taken once", {A, B}, {A, B, A}, {A, B}, {A, B}, {A, B}},
        {"repeated ids in untouched lists", {A, A}, {A, A}, {A, A}, {A, B}, {A, B}},
        {"base order restores what both sides lost",
         {A, B, C},
         {A, C},
         {A, C},
         {A, B, C},
         {A, B, C}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> keep(c.keep.begin(), c.keep.end());
        EXPECT_EQ(ScenarioMerge::order(c.base, c.local, c.remote, keep), c.merged);
    }
    // The result follows the order of the first argument; the second only selects.
    EXPECT_EQ(ScenarioMerge::relative({A, B, C, X}, {C, A}), (QStringList{A, C}));
}

namespace {

// The ordering rule spelled out on plain lists, as the reference for the numbered one.
QStringList referenceOrder(const QStringList &base, const QStringList &local,
                           const QStringList &remote, const QSet<QString> &keep)
{
    // Compares the ids common to side and base, each in its own list's order, so additions and
    // deletions do not count as reordering. Repeats are not removed: A,B,A against a base of A,B
    // counts as reordered.
    const auto keptBaseOrder = [&base](const QStringList &side) {
        QStringList s, b;
        for (const QString &id : side) {
            if (base.contains(id))
                s.append(id);
        }
        for (const QString &id : base) {
            if (side.contains(id))
                b.append(id);
        }
        return s == b;
    };
    // Remote leads only if it alone reordered; if both sides did, or neither, local does.
    const bool remoteLeads = keptBaseOrder(local) && !keptBaseOrder(remote);
    QStringList out;
    for (const QString &id : remoteLeads ? remote : local) {
        if (keep.contains(id) && !out.contains(id))
            out.append(id);
    }
    // The other side is woven in before the base, so the base only places ids that neither side
    // still has.
    for (const QStringList *list : {remoteLeads ? &local : &remote, &base}) {
        // Starting at -1 puts an id with no kept predecessor at the very front.
        qsizetype after = -1;
        for (const QString &id : *list) {
            // A dropped id must not move the anchor, so the next new id attaches to the last kept
            // one.
            if (!keep.contains(id))
                continue;
            if (!out.contains(id))
                out.insert(after + 1, id);
            // The anchor follows the id's place in out, even if it was there already. With out
            // C,A,B and the list A,B,C,X, it ends on C at 0 and X goes in at 1.
            after = out.indexOf(id);
        }
    }
    QStringList missing;
    for (const QString &id : keep) {
        if (!out.contains(id))
            missing.append(id);
    }
    // A QSet has no defined iteration order, so the leftovers must be sorted to give a repeatable
    // result.
    std::sort(missing.begin(), missing.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return out + missing;
}

} // namespace

TEST(ScenarioMergeOrder, RandomListsOrderLikeTheReference)
{
    // By code point U+FFFD sorts before a supplementary character, by UTF-16 unit after it.
    const QStringList pool{u"a"_s, u"b"_s, u"c"_s, u"d"_s,      u"e"_s,
                           u"f"_s, u"g"_s, u"h"_s, u"\uFFFD"_s, u"\U0001F600"_s};
    // One numbered order for every case, so that what a call leaves behind is exercised too.
    ScenarioMerge::IdOrder numbered(size_t(pool.size()));
    // A fixed seed makes each run draw the same lists, so a failing round can be repeated.
    quint64 state = 7;
    const auto below = [&state](int n) {
        // Unsigned overflow wraps, which the generator relies on. The upper bits are used because
        // the low bits of such a sequence repeat after short periods. The argument n must be
        // positive.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % quint64(n));
    };
    // Fills both forms of one list in step, names for the reference and pool indexes for the
    // numbered order. A list has 0 to 7 entries and may repeat ids.
    const auto randomList = [&](QStringList *names, std::vector<int> *numbers) {
        const int size = below(8);
        for (int i = 0; i < size; ++i) {
            const int n = below(int(pool.size()));
            names->append(pool[n]);
            numbers->push_back(n);
        }
    };
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        QStringList lists[3];
        std::vector<int> numberLists[3];
        for (int i = 0; i < 3; ++i)
            randomList(&lists[i], &numberLists[i]);
        // Sides often keep or reorder the base rather than draw afresh.
        if (below(3) == 0) {
            // Local then has the base order for certain, so any reordering in remote makes remote
            // lead. Both forms must be copied, or the two orders would be given different input.
            lists[1] = lists[0];
            numberLists[1] = numberLists[0];
        }
        QSet<QString> keep;
        std::vector<int> keepNumbers;
        for (int n = 0; n < int(pool.size()); ++n) {
            // Each id is kept with a chance of about two in three, whatever the lists hold, so
            // some kept ids appear in no list and some listed ones are dropped.
            if (below(3) != 0) {
                keep.insert(pool[n]);
                keepNumbers.push_back(n);
            }
        }
        const QStringList expected = referenceOrder(lists[0], lists[1], lists[2], keep);
        EXPECT_EQ(ScenarioMerge::order(lists[0], lists[1], lists[2], keep), expected);
        QStringList got;
        // The callback turns a number back into its id. Its explicit return type makes it return a
        // reference into pool instead of a copy.
        for (int n : numbered(numberLists[0], numberLists[1], numberLists[2], keepNumbers,
                              [&pool](int n) -> const QString & { return pool[n]; }))
            got.append(pool[n]);
        EXPECT_EQ(got, expected);
    }
}
