/*
 * Merges two edited copies of a scenario against their common base, strips panel state, finds the
 * first field an edit changed, and orders id lists that two sides changed. The merge settles the
 * cases where a side is unchanged by itself and leaves the rest to Merger. Ids are matched by
 * their canonicalKey form, while results of the focus search keep the spelling found in the
 * scenario. Ordering runs in layers: ids are made canonical, then numbered, then IdOrder links the
 * numbers into one list. IdOrder keeps its tables between calls and tells calls apart by an epoch,
 * so nothing is cleared.
 */
#include "model/ScenarioMerge.h"

#include "model/JSONValue.h"
#include "model/Merger.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Unicode code point order of the canonical texts (UTF-16 order differs above the surrogates).
bool codePointLess(const QString &a, const QString &b)
{
    // U+1F600 is stored as D83D DE00, so by UTF-16 units it would sort before U+FF01; as code
    // points it sorts after it.
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QStringList canonical(const QStringList &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const QString &id : list)
        out.append(canonicalKey(id));
    return out;
}

// The first key, in ascending order, whose values differ or that only one map holds.
std::optional<QString> changedKey(const JSONObject &a, const JSONObject &b,
                                  const QSet<QString> &ignoring)
{
    // Both maps are walked side by side, which relies on their iterating in ascending key order,
    // the same order as the comparison below.
    auto x = a.begin(), y = b.begin();
    while (x != a.end() || y != b.end()) {
        int order;
        if (x == a.end())
            order = 1;
        else if (y == b.end())
            order = -1;
        else
            order = QStringView(x->first).compare(QStringView(y->first));
        // The smaller key is the one to judge, and only the map holding it advances. For keys a, c
        // against a, b, c the second round compares c with b, gets a positive order and reports b
        // as held by one map alone.
        const QString &key = order <= 0 ? x->first : y->first;
        const bool differs = order != 0 || !(x->second == y->second);
        if (order <= 0)
            ++x;
        if (order >= 0)
            ++y;
        if (differs && !ignoring.contains(key))
            return key;
    }
    return std::nullopt;
}

const JSONArray &arrayAt(const JSONObject &object, const QString &key)
{
    // A missing key or a value that is not an array reads as this empty array, so callers can loop
    // without a check.
    static const JSONArray none;
    const JSONValue *v = object.find(key);
    return v && v->isArray() ? *v->array() : none;
}

} // namespace

namespace ScenarioMerge {

Scenario merge(const Scenario &base, const Scenario &local, const Scenario &remote,
               bool keepLocalViewState)
{
    // Also taken when both sides made the same edit. It comes before the next test, so a local
    // copy is returned untouched whenever remote brings nothing new.
    if (local.fields == remote.fields || remote.fields == base.fields)
        return local;
    // Taking remote whole would also take its panel state, so with keepLocalViewState this case
    // has to go through the Merger.
    if (local.fields == base.fields && !keepLocalViewState)
        return remote;
    const Merger merger(keepLocalViewState);
    JSONObject root = merger.object(base.fields, local.fields, remote.fields, Merger::Path(),
                                    nullptr, {u"sessions"_s});
    // The moments are matched by id rather than by the generic rules, so their list is set
    // separately from the other root fields.
    root.insert(u"sessions"_s, JSONValue(merger.sessions(base, local, remote)));
    return Scenario(std::move(root));
}

Scenario withoutViewState(const Scenario &scenario)
{
    JSONObject fields = scenario.fields;
    for (const QString &key : viewStateKeys())
        fields.remove(key);
    if (const JSONValue *meta = fields.find(u"meta"_s); meta && meta->isObject()) {
        JSONObject m = *meta->object();
        bool changed = false;
        // remove stands to the left of ||, so it runs for each key even after changed has become
        // true.
        for (const QString &key : viewStateMetaKeys())
            changed = m.remove(key) || changed;
        if (changed)
            fields.insert(u"meta"_s, JSONValue(std::move(m)));
    }
    if (const JSONValue *sessions = fields.find(u"sessions"_s); sessions && sessions->isArray()) {
        JSONArray list = *sessions->array();
        bool changed = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JSONObject *moment = list.at(i).object();
            // Entries that are not objects stay in the list as they are.
            if (!moment)
                continue;
            for (const QString &key : viewStateMomentKeys()) {
                if (moment->contains(key)) {
                    list.mutableAt(i).mutableObject()->remove(key);
                    // The pointer is fetched again because mutable access may have given the
                    // object new storage.
                    moment = list.at(i).object();
                    changed = true;
                }
            }
        }
        if (changed)
            fields.insert(u"sessions"_s, JSONValue(std::move(list)));
    }
    return Scenario(std::move(fields));
}

std::optional<QString> changedFocus(const Scenario &from, const Scenario &to)
{
    if (from.fields == to.fields)
        return std::nullopt;
    const JSONArray &oldMoments = arrayAt(from.fields, u"sessions"_s);
    const JSONArray &newMoments = arrayAt(to.fields, u"sessions"_s);

    // Activities of all moments go into one table, so an activity moved to another moment meets
    // its old self and does not count as new. When an id repeats, its first occurrence is the one
    // compared.
    QHash<QString, JSONObject> oldActivities;
    for (const JSONValue &moment : oldMoments) {
        for (const JSONValue &activity : arrayAt(moment.toObject(), u"activities"_s)) {
            const QString id = canonicalKey(Merger::idOf(activity));
            if (!oldActivities.contains(id))
                oldActivities.insert(id, activity.toObject());
        }
    }
    for (const JSONValue &moment : newMoments) {
        for (const JSONValue &activity : arrayAt(moment.toObject(), u"activities"_s)) {
            const QString id = Merger::idOf(activity);
            const auto old = oldActivities.constFind(canonicalKey(id));
            // An id unknown to the old scenario is a new record; the text ends in a colon with no
            // key, such as "activity:A:".
            if (old == oldActivities.constEnd())
                return u"activity:"_s + id + u':';
            // Nothing is ignored here, so a difference in any field of the activity counts, and
            // the lowest differing key is reported.
            if (const auto key = changedKey(*old, activity.toObject(), {}))
                return u"activity:"_s + id + u':' + *key;
        }
    }

    QHash<QString, JSONObject> oldByID;
    for (const JSONValue &moment : oldMoments) {
        const QString id = canonicalKey(Merger::idOf(moment));
        if (!oldByID.contains(id))
            oldByID.insert(id, moment.toObject());
    }
    // Activities were compared above; what is left of a difference in that list is a deletion, a
    // move or a new order, none of which gives a focus.
    static const QSet<QString> momentIgnored{u"notesExpanded"_s, u"activities"_s};
    for (const JSONValue &moment : newMoments) {
        const QString id = Merger::idOf(moment);
        const auto old = oldByID.constFind(canonicalKey(id));
        if (old == oldByID.constEnd())
            return u"moment:"_s + id + u':';
        if (const auto key = changedKey(*old, moment.toObject(), momentIgnored))
            return u"moment:"_s + id + u':' + *key;
    }

    // Root fields other than the moments and meta are not compared, so a change to one of them
    // alone gives no focus.
    if (const auto key = changedKey(from.meta(), to.meta(), viewStateMetaKeys()))
        return u"scenario::"_s + *key;
    return std::nullopt;
}

const QSet<QString> &viewStateKeys()
{
    static const QSet<QString> keys{u"allNotesExpanded"_s, u"intentionsCollapsed"_s,
                                    u"topPanelCollapsed"_s};
    return keys;
}

const QSet<QString> &viewStateMetaKeys()
{
    static const QSet<QString> keys{u"boardLayout"_s};
    return keys;
}

const QSet<QString> &viewStateMomentKeys()
{
    static const QSet<QString> keys{u"notesExpanded"_s};
    return keys;
}

// Matching is by canonical form, but the ids come back as list spells them, and repeated ids stay
// repeated.
QStringList relative(const QStringList &list, const QStringList &other)
{
    QSet<QString> in;
    in.reserve(other.size());
    for (const QString &id : other)
        in.insert(canonicalKey(id));
    QStringList out;
    for (const QString &id : list) {
        if (in.contains(canonicalKey(id)))
            out.append(id);
    }
    return out;
}

QStringList order(const QStringList &baseIds, const QStringList &localIds,
                  const QStringList &remoteIds, const QSet<QString> &keepIds)
{
    // Spellings with the same canonical form fall together here, so each id is placed once.
    QSet<QString> keep;
    keep.reserve(keepIds.size());
    for (const QString &id : keepIds)
        keep.insert(canonicalKey(id));
    return orderCanonical(canonical(baseIds), canonical(localIds), canonical(remoteIds), keep);
}

QStringList orderCanonical(const QStringList &base, const QStringList &local,
                           const QStringList &remote, const QSet<QString> &keepIds)
{
    // Ids get dense numbers from 0 in the order they are first met. The order in which the set
    // yields keep does not reach the result, since ids found in no list are sorted by name.
    QHash<QString, int> numbers;
    std::vector<QString> names;
    const auto number = [&](const QString &id) {
        const auto it = numbers.constFind(id);
        if (it != numbers.constEnd())
            return *it;
        const int n = int(names.size());
        numbers.insert(id, n);
        names.push_back(id);
        return n;
    };
    std::vector<int> keep;
    keep.reserve(size_t(keepIds.size()));
    for (const QString &id : keepIds)
        keep.push_back(number(id));
    const auto numbered = [&](const QStringList &list) {
        std::vector<int> out;
        out.reserve(size_t(list.size()));
        for (const QString &id : list)
            out.push_back(number(id));
        return out;
    };
    const std::vector<int> b = numbered(base), l = numbered(local), r = numbered(remote);
    // Built only after all lists are numbered: the bound must exceed every number used, and names
    // must no longer grow while references into it are handed out.
    IdOrder order(names.size());
    const std::vector<int> merged =
        order(b, l, r, keep, [&names](int n) -> const QString & { return names[size_t(n)]; });
    QStringList out;
    out.reserve(qsizetype(merged.size()));
    for (int n : merged)
        out.append(names[size_t(n)]);
    return out;
}

// Table entries start at 0 and the epochs are raised before use, so in a new object no number
// counts as marked.
IdOrder::IdOrder(size_t bound)
    : m_keep(bound, 0)
    , m_inBase(bound, 0)
    , m_inSide(bound, 0)
    , m_placed(bound, 0)
    , m_next(bound, -1)
{
}

// A side kept the base order when the ids it shares with base stand in the same order.
bool IdOrder::keptBaseOrder(const std::vector<int> &side, const std::vector<int> &base)
{
    if (side == base)
        return true;
    // This check runs twice per ordering, so it has an epoch of its own; otherwise the marks of
    // local would still count when remote is checked.
    const std::uint32_t mark = ++m_sideEpoch;
    for (int id : side)
        m_inSide[size_t(id)] = mark;
    // Relies on the caller having marked base with the current epoch before this call.
    const std::uint32_t inBase = m_epoch;
    auto s = side.begin(), b = base.begin();
    for (;;) {
        while (s != side.end() && m_inBase[size_t(*s)] != inBase)
            ++s;
        while (b != base.end() && m_inSide[size_t(*b)] != mark)
            ++b;
        // Ids not shared were skipped on both sides. With base 1 2 3, side 1 9 3 passes, as 9 and
        // 2 are skipped; side 3 9 1 fails at once on 3 against 1. Leftovers on one side alone,
        // from a repeated id, also fail.
        if (s == side.end() || b == base.end())
            return s == side.end() && b == base.end();
        if (*s++ != *b++)
            return false;
    }
}

std::vector<int> IdOrder::operator()(const std::vector<int> &base, const std::vector<int> &local,
                                     const std::vector<int> &remote, const std::vector<int> &keep,
                                     const std::function<const QString &(int)> &name)
{
    const std::uint32_t epoch = ++m_epoch;
    for (int id : keep)
        m_keep[size_t(id)] = epoch;
    for (int id : base)
        m_inBase[size_t(id)] = epoch;
    const auto kept = [&](int id) { return m_keep[size_t(id)] == epoch; };
    const auto placed = [&](int id) { return m_placed[size_t(id)] == epoch; };

    // The result is a linked list over the numbers.
    int head = -1, tail = -1;
    // A negative anchor means the front of the list, which also covers the empty list. The new
    // entry takes over the anchor's successor before the anchor is pointed at it, and becomes the
    // tail if there was none. An id must not be placed twice, or the links would break.
    const auto insertAfter = [&](int anchor, int s) {
        m_placed[size_t(s)] = epoch;
        int &next = m_next[size_t(s)];
        if (anchor < 0) {
            next = head;
            head = s;
        } else {
            next = m_next[size_t(anchor)];
            m_next[size_t(anchor)] = s;
        }
        if (next < 0)
            tail = s;
    };
    const auto list = [&] {
        std::vector<int> out;
        out.reserve(keep.size());
        for (int s = head; s >= 0; s = m_next[size_t(s)])
            out.push_back(s);
        return out;
    };

    const bool localKept = keptBaseOrder(local, base);
    const bool remoteKept = keptBaseOrder(remote, base);
    // Remote leads only if it alone reordered; when both sides did, local leads.
    const bool remoteLeads = localKept && !remoteKept;
    const std::vector<int> &primary = remoteLeads ? remote : local;
    const std::vector<int> &secondary = remoteLeads ? local : remote;

    // Compared with the size of keep to see whether all are placed, which is why keep must hold
    // each number once.
    size_t placedCount = 0;
    for (int id : primary) {
        if (kept(id) && !placed(id)) {
            insertAfter(tail, id);
            ++placedCount;
        }
    }
    // The usual case of a list that only one side touched, or none: nothing left to place.
    if (placedCount == keep.size())
        return list();
    // The nearest predecessor already placed is the last placed id met in the walk.
    for (const std::vector<int> *ids : {&secondary, &base}) {
        // Ids ahead of the first kept one go to the front. With keep 1 2 3 4, base 1 2 3, local 3
        // 1 2 and remote 1 4 2 3, local leads with 3 1 2 and 4 follows 1, giving 3 1 4 2.
        int anchor = -1;
        for (int id : *ids) {
            if (!kept(id))
                continue;
            if (!placed(id))
                insertAfter(anchor, id);
            anchor = id;
        }
    }
    std::vector<int> missing;
    for (int id : keep) {
        if (!placed(id))
            missing.push_back(id);
    }
    // Sorting makes the result independent of the order in which keep was passed.
    std::sort(missing.begin(), missing.end(),
              [&](int a, int b) { return codePointLess(name(a), name(b)); });
    for (int id : missing)
        insertAfter(tail, id);
    return list();
}

} // namespace ScenarioMerge

} // namespace lumetra
