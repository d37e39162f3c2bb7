#include "model/Merger.h"

#include "model/ScenarioMerge.h"
#include "model/TextMerge.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The same code units, checked inline: most keys and values are equal, and most of those are
// not shared when the versions were read separately.
inline bool sameUnits(QStringView a, QStringView b)
{
    return a.size() == b.size() &&
           (a.utf16() == b.utf16() || a.isEmpty() ||
            std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0);
}

bool equal(const JSONValue *a, const JSONValue *b)
{
    if (!a || !b)
        return a == b;
    if (a == b)
        return true;
    if (a->isString() && b->isString())
        return sameUnits(*a->string(), *b->string()) ||
               TextMerge::sameText(*a->string(), *b->string());
    return *a == *b;
}

// A member by a literal key, without canonicalising the key: a binary search over the sorted
// members with an inline compare, touching few of a cold record's cache lines.
const JSONObject::Member *memberEntry(const JSONObject &object, QStringView key)
{
    const auto less = [](const JSONObject::Member &m, QStringView k) {
        const QStringView name(m.first);
        const qsizetype n = std::min(name.size(), k.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (name[i] != k[i])
                return name[i].unicode() < k[i].unicode();
        }
        return name.size() < k.size();
    };
    const auto it = std::lower_bound(object.begin(), object.end(), key, less);
    if (it != object.end() && QStringView(it->first) == key)
        return it;
    return nullptr;
}

const JSONValue *member(const JSONObject &object, QStringView key)
{
    const JSONObject::Member *entry = memberEntry(object, key);
    return entry ? &entry->second : nullptr;
}

bool sameKey(const QString &a, const QString &b) { return sameUnits(a, b); }

std::optional<JSONValue> copy(const JSONValue *v)
{
    return v ? std::optional<JSONValue>(*v) : std::nullopt;
}

// The very same value (shared storage), not merely an equal one.
bool identical(const JSONValue &a, const JSONValue &b)
{
    // Each payload where it lies: asking for the kind first is a call per value.
    if (const JSONObject *x = a.object()) {
        const JSONObject *y = b.object();
        return y && x->isSharedWith(*y);
    }
    if (const JSONArray *x = a.array()) {
        const JSONArray *y = b.array();
        return y && x->isSharedWith(*y);
    }
    if (const QString *x = a.string()) {
        const QString *y = b.string();
        return y && x->constData() == y->constData() && x->size() == y->size();
    }
    if (a.isNumber()) {
        if (!b.isNumber())
            return false;
        const double x = *a.number(), y = *b.number();
        return x == y && std::signbit(x) == std::signbit(y);
    }
    if (a.isBool())
        return b.isBool() && *a.boolean() == *b.boolean();
    return a.isNull() && b.isNull();
}

// The same written form: unlike equal(), texts canonically equal but of other code units
// differ, and so do 0 and -0.
bool exactly(const JSONValue &a, const JSONValue &b)
{
    if (const QString *x = a.string()) {
        const QString *y = b.string();
        return y && sameUnits(*x, *y);
    }
    if (const JSONObject *x = a.object()) {
        const JSONObject *y = b.object();
        return y && (x->isSharedWith(*y) ||
                     std::equal(x->begin(), x->end(), y->begin(), y->end(),
                                [](const JSONObject::Member &u, const JSONObject::Member &v) {
                                    return sameUnits(u.first, v.first) &&
                                           exactly(u.second, v.second);
                                }));
    }
    if (const JSONArray *x = a.array()) {
        const JSONArray *y = b.array();
        return y && (x->isSharedWith(*y) || std::equal(x->begin(), x->end(), y->begin(), y->end(),
                                                       [](const JSONValue &u, const JSONValue &v) {
                                                           return exactly(u, v);
                                                       }));
    }
    return identical(a, b);
}

bool exactly(const JSONValue *a, const JSONValue *b)
{
    return a && b ? a == b || exactly(*a, *b) : a == b;
}

const JSONObject &emptyObject()
{
    static const JSONObject empty;
    return empty;
}

const JSONArray &emptyArray()
{
    static const JSONArray empty;
    return empty;
}

const Merger::Keys &noKeys()
{
    static const Merger::Keys empty;
    return empty;
}

int compareKeys(const QString &a, const QString &b)
{
    return QStringView(a).compare(QStringView(b));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Path

Merger::Path Merger::Path::child(QStringView segment) const
{
    Path p;
    p.m_parent = this;
    p.m_text = segment;
    return p;
}

bool Merger::Path::equals(QStringView text) const
{
    if (!m_parent)
        return text == m_text;
    if (text.size() < m_text.size() + 1 || !text.endsWith(m_text))
        return false;
    const QStringView rest = text.chopped(m_text.size());
    return rest.endsWith(u'/') && m_parent->equals(rest.chopped(1));
}

QString Merger::Path::toString() const
{
    if (!m_parent)
        return m_text.toString();
    return m_parent->toString() + u'/' + m_text;
}

// ---------------------------------------------------------------------------------------------
// Helpers

QString Merger::idOf(const JSONValue &element)
{
    if (const JSONObject *o = element.object()) {
        if (const JSONValue *id = member(*o, u"id"); id && id->isString())
            return *id->string();
    }
    return QString();
}

bool Merger::identified(const JSONArray &list)
{
    QSet<QString> seen;
    seen.reserve(list.size());
    for (const JSONValue &element : list) {
        const JSONObject *o = element.object();
        const JSONValue *id = o ? o->find(u"id"_s) : nullptr;
        if (!id || !id->isString() || id->string()->isEmpty())
            return false;
        const QString key = canonicalKey(*id->string());
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

bool Merger::strings(const JSONArray &list)
{
    QSet<QString> seen;
    for (const JSONValue &element : list) {
        if (!element.isString())
            return false;
        const QString key = canonicalKey(*element.string());
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

QHash<QString, JSONValue> Merger::index(const JSONArray &list)
{
    QHash<QString, JSONValue> byId;
    byId.reserve(list.size());
    for (const JSONValue &element : list) {
        const QString id = canonicalKey(idOf(element));
        if (!byId.contains(id))
            byId.insert(id, element);
    }
    return byId;
}

QStringList Merger::ids(const JSONArray &list)
{
    QStringList out;
    out.reserve(list.size());
    for (const JSONValue &element : list)
        out.append(idOf(element));
    return out;
}

bool Merger::same(const JSONValue &a, const JSONValue &b, const Keys &ignoring)
{
    if (ignoring.isEmpty() || !a.isObject())
        return a == b;
    if (!b.isObject())
        return false;
    JSONObject x = *a.object();
    JSONObject y = *b.object();
    for (const QString &key : ignoring) {
        x.remove(key);
        y.remove(key);
    }
    return x == y;
}

// ---------------------------------------------------------------------------------------------
// Merges

JSONObject Merger::object(const JSONObject &base, const JSONObject &local, const JSONObject &remote,
                          const Path &path, const Keys *viewState, const Keys &excluding) const
{
    const Keys *keys = viewState;
    if (!keys) {
        if (path.isRoot())
            keys = &ScenarioMerge::viewStateKeys();
        else if (path.equals(u"/meta"))
            keys = &ScenarioMerge::viewStateMetaKeys();
        else
            keys = &noKeys();
    }
    return members(base, local, remote, path, *keys, excluding);
}

JSONObject Merger::members(const JSONObject &base, const JSONObject &local,
                           const JSONObject &remote, const Path &path, const Keys &viewState,
                           const Keys &excluding) const
{
    if (excluding.isEmpty() && (local.isSharedWith(remote) || remote.isSharedWith(base)))
        return local;

    // The keys of the three sorted maps are walked in step. The result is the local map with
    // the keys that resolved otherwise patched in; usually there are none, or a few. When it
    // would be remote's map written alike (remote alone changed it), it is remote's map: no
    // copy to make, and later to free.
    bool asRemote = true;
    auto b = base.begin(), l = local.begin(), r = remote.begin();
    const auto bEnd = base.end(), lEnd = local.end(), rEnd = remote.end();
    QVarLengthArray<std::pair<QString, std::optional<JSONValue>>, 8> patches;
    while (b != bEnd || l != lEnd || r != rEnd) {
        const JSONValue *bv, *lv, *rv;
        const QString *name;
        // Mostly the three maps hold the same keys.
        if (b != bEnd && l != lEnd && r != rEnd && sameKey(l->first, r->first) &&
            sameKey(l->first, b->first)) {
            name = &l->first;
            bv = &(b++)->second;
            lv = &(l++)->second;
            rv = &(r++)->second;
        } else {
            const QString *key = nullptr;
            for (auto *it : {&b, &l, &r}) {
                const auto end = it == &b ? bEnd : it == &l ? lEnd : rEnd;
                if (*it != end && (!key || compareKeys((*it)->first, *key) < 0))
                    key = &(*it)->first;
            }
            const auto at = [key](auto &it, auto end) -> const JSONValue * {
                if (it == end || compareKeys(it->first, *key) != 0)
                    return nullptr;
                return &(it++)->second;
            };
            name = key; // the key stays in its map when the iterators move below
            bv = at(b, bEnd);
            lv = at(l, lEnd);
            rv = at(r, rEnd);
        }

        std::optional<JSONValue> result;
        if (!excluding.isEmpty() && excluding.contains(*name)) {
            result = std::nullopt;
        } else {
            // Local's value stands: mostly so, and then nothing is copied.
            const bool same = asRemote && exactly(lv, rv);
            const QString *lt = lv ? lv->string() : nullptr;
            const QString *rt = rv ? rv->string() : nullptr;
            const QString *bt = bv ? bv->string() : nullptr;
            bool stands =
                same || (m_keepLocalViewState && !viewState.isEmpty() && viewState.contains(*name));
            bool remoteWins = false;
            if (!stands && lt && rt && bt) {
                // Three texts: the code units first, which an edit mostly tells apart by their
                // count alone, and a canonical comparison only where that leaves it open.
                if (sameUnits(*rt, *bt)) {
                    stands = true;
                } else if (sameUnits(*lt, *bt)) { // only remote changed it
                    stands = TextMerge::sameText(*lt, *rt);
                    remoteWins = !stands;
                } else {
                    stands = sameUnits(*lt, *rt) || TextMerge::sameText(*lt, *rt) ||
                             TextMerge::sameText(*rt, *bt);
                }
            } else if (!stands) {
                stands = equal(lv, rv) || equal(rv, bv);
            }
            if (stands) {
                asRemote = same;
                continue;
            }
            result =
                remoteWins ? std::optional<JSONValue>(*rv) : changed(bv, lv, rv, path.child(*name));
        }

        asRemote = asRemote && (result ? rv && identical(*result, *rv) : !rv);
        if (result ? !(lv && identical(*result, *lv)) : lv != nullptr)
            patches.emplace_back(*name, std::move(result));
    }
    if (patches.empty())
        return local;
    if (asRemote)
        return remote;
    JSONObject out = local;
    for (auto &[key, result] : patches) {
        if (result)
            out.insert(key, std::move(*result));
        else
            out.remove(key);
    }
    return out;
}

std::optional<JSONValue> Merger::value(const JSONValue *base, const JSONValue *local,
                                       const JSONValue *remote, const Path &path) const
{
    if (equal(local, remote) || equal(remote, base))
        return copy(local);
    return changed(base, local, remote, path);
}

std::optional<JSONValue> Merger::changed(const JSONValue *base, const JSONValue *local,
                                         const JSONValue *remote, const Path &path) const
{
    if (m_keepLocalViewState && local && remote && local->isObject() && remote->isObject() &&
        path.equals(u"/meta")) {
        const JSONObject &b = base && base->isObject() ? *base->object() : emptyObject();
        return JSONValue(members(b, *local->object(), *remote->object(), path,
                                 ScenarioMerge::viewStateMetaKeys(), noKeys()));
    }
    if (!local)
        return base ? std::nullopt : copy(remote);
    if (equal(base, local))
        return copy(remote);
    if (!remote)
        return *local;

    if (local->isObject() && remote->isObject()) {
        const JSONObject &b = base && base->isObject() ? *base->object() : emptyObject();
        return JSONValue(object(b, *local->object(), *remote->object(), path));
    }
    if (local->isArray() && remote->isArray()) {
        const JSONArray &l = *local->array();
        const JSONArray &r = *remote->array();
        const JSONArray *b = base ? base->array() : nullptr;
        if (identified(l) && identified(r))
            return JSONValue(identifiedArray(b && identified(*b) ? *b : emptyArray(), l, r, path));
        if (strings(l) && strings(r))
            return JSONValue(stringSet(b ? *b : emptyArray(), l, r));
        return *local;
    }
    if (local->isString() && remote->isString() && base && base->isString()) {
        if (auto text = TextMerge::merge(*base->string(), *local->string(), *remote->string()))
            return JSONValue(std::move(*text));
    }
    return *local;
}

std::optional<JSONValue> Merger::item(const JSONValue *base, const JSONValue *local,
                                      const JSONValue *remote, const Path &path,
                                      const Keys &viewState) const
{
    if (!local) {
        if (!remote || !base)
            return copy(remote);
        if (same(*remote, *base, viewState))
            return std::nullopt;
        return *remote;
    }
    if (!remote) {
        if (!base)
            return *local;
        if (same(*local, *base, viewState))
            return std::nullopt;
        return *local;
    }
    if (!local->isObject() || !remote->isObject())
        return value(base, local, remote, path);
    const JSONObject &b = base && base->isObject() ? *base->object() : emptyObject();
    return JSONValue(members(b, *local->object(), *remote->object(), path, viewState, noKeys()));
}

JSONArray Merger::identifiedArray(const JSONArray &base, const JSONArray &local,
                                  const JSONArray &remote, const Path &path) const
{
    const QHash<QString, JSONValue> b = index(base);
    const QHash<QString, JSONValue> l = index(local);
    const QHash<QString, JSONValue> r = index(remote);
    const auto find = [](const QHash<QString, JSONValue> &map, const QString &id) {
        const auto it = map.constFind(id);
        return it == map.constEnd() ? nullptr : &it.value();
    };

    QHash<QString, JSONValue> kept;
    QSet<QString> keep, visited;
    for (const auto *map : {&b, &l, &r}) {
        for (auto it = map->constBegin(); it != map->constEnd(); ++it) {
            const QString &id = it.key();
            if (visited.contains(id))
                continue;
            visited.insert(id);
            if (auto merged =
                    item(find(b, id), find(l, id), find(r, id), path.child(id), noKeys())) {
                kept.insert(id, std::move(*merged));
                keep.insert(id);
            }
        }
    }
    JSONArray out;
    const QStringList order = ScenarioMerge::order(ids(base), ids(local), ids(remote), keep);
    out.reserve(order.size());
    for (const QString &id : order)
        out.append(kept.value(id));
    return out;
}

JSONArray Merger::stringSet(const JSONArray &base, const JSONArray &local, const JSONArray &remote)
{
    const auto keysOf = [](const JSONArray &list) {
        QSet<QString> set;
        set.reserve(list.size());
        for (const JSONValue &v : list)
            set.insert(canonicalKey(v.toString()));
        return set;
    };
    const QSet<QString> l = keysOf(local);
    const QSet<QString> r = keysOf(remote);
    QSet<QString> removed;
    for (const JSONValue &v : base) {
        const QString key = canonicalKey(v.toString());
        if (!l.contains(key) || !r.contains(key))
            removed.insert(key);
    }
    JSONArray out;
    out.reserve(local.size() + remote.size());
    QSet<QString> taken;
    for (const auto *list : {&local, &remote}) {
        for (const JSONValue &v : *list) {
            const QString key = canonicalKey(v.toString());
            if (removed.contains(key) || taken.contains(key))
                continue;
            taken.insert(key);
            out.append(v);
        }
    }
    return out;
}

} // namespace lumetra

// ---------------------------------------------------------------------------------------------
// Moments and activities

namespace lumetra {

namespace {

// Points into the merged scenarios, which outlive the merge, so reading them copies nothing.
struct Placement
{
    const JSONValue *activity = nullptr; // always an object
    int moment = -1;                     // slot of the moment holding it
};

const JSONValue &emptyObjectValue()
{
    static const JSONValue empty{JSONObject()};
    return empty;
}

enum Version { Base, Local, Remote };

// Ids are mostly plain, their own canonical form then: read where they lie, not copied.
bool plainText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x300 || (c.unicode() >= 0x2002 && c.unicode() <= 0x206F);
    });
}

// Records are read from all over the heap and each costs a wait on memory: asking for the
// ones a few steps ahead lets those waits overlap. The merge reads every member.
constexpr size_t prefetchDistance = 6;
constexpr size_t idDistance = 3;

// Records of one list mostly hold the same keys, so a key mostly stands where it stood in the
// record before: looking there first touches one member instead of a search's several.
class Finder
{
public:
    explicit Finder(QStringView key)
        : m_key(key)
    {
    }
    const JSONValue *operator()(const JSONObject &object)
    {
        const JSONObject::Member *begin = object.begin();
        if (m_at < object.size() && sameUnits(begin[m_at].first, m_key))
            return &begin[m_at].second;
        const JSONObject::Member *found = memberEntry(object, m_key);
        if (!found)
            return nullptr;
        m_at = found - begin;
        return &found->second;
    }

private:
    QStringView m_key;
    qsizetype m_at = 0;
};

// Asks for a whole record ahead of reading it, as an address only: its size is guessed from
// the record before, since reading the size would wait for the record itself.
void prefetchRecord(const JSONValue &record, size_t members)
{
    const JSONObject *o = record.object();
    const char *at = o ? reinterpret_cast<const char *>(o->begin()) : nullptr;
    if (!at)
        return;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t end = begin + members * sizeof(JSONObject::Member);
    // The block header, just before the members, holds the size.
    __builtin_prefetch(reinterpret_cast<const void *>(begin - 1));
    for (std::uintptr_t line = begin; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}

// One id with what each version holds under it; the first of a repeated id wins.
template <typename T> struct Slot
{
    QString id;
    std::optional<T> in[3];
};

// Ids to slots. Open addressing that keeps each id's hash, so a probe compares texts only on
// a matching hash (QHash compares the keys of every slot it probes). The ids' texts are
// copied side by side in the order they came: the versions list their records mostly in the
// same order, so comparing reads that copy in sequence rather than each id where it lies.
template <typename T> class SlotTable
{
public:
    explicit SlotTable(qsizetype expected)
    {
        size_t capacity = 16;
        while (capacity < size_t(expected) * 2)
            capacity *= 2;
        m_table.assign(capacity, Entry{});
        m_slots.reserve(size_t(expected));
        m_texts.reserve(m_slots.capacity());
    }
    // An id that outlives the table (one read from a version) is kept as a view on its text,
    // which counts no reference now nor when the table goes.
    int indexOf(const QString &id, bool lasting = false)
    {
        const size_t hash = qHash(id);
        size_t i = probe(id, hash);
        if (m_table[i].slot < 0) {
            m_slots.push_back(
                Slot<T>{lasting ? QString::fromRawData(id.constData(), id.size()) : id, {}});
            m_texts.emplace_back(m_units.size(), id.size());
            m_units.insert(m_units.end(), id.utf16(), id.utf16() + id.size());
            m_table[i] = Entry{hash, int(m_slots.size() - 1)};
            if (m_slots.size() * 2 > m_table.size())
                grow();
            return int(m_slots.size() - 1);
        }
        return m_table[i].slot;
    }
    std::vector<Slot<T>> &entries() { return m_slots; }

private:
    struct Entry
    {
        size_t hash = 0;
        int slot = -1;
    };

    bool sameID(int slot, const QString &id) const
    {
        const auto [at, size] = m_texts[size_t(slot)];
        // An empty id may be the only one, with no units stored to point at.
        return size == size_t(id.size()) &&
               (size == 0 ||
                std::memcmp(m_units.data() + at, id.utf16(), size * sizeof(char16_t)) == 0);
    }
    size_t probe(const QString &id, size_t hash) const
    {
        const size_t mask = m_table.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Entry &e = m_table[i];
            if (e.slot < 0 || (e.hash == hash && sameID(e.slot, id)))
                return i;
        }
    }
    void grow()
    {
        const std::vector<Entry> old = std::move(m_table);
        m_table.assign(old.size() * 2, Entry{});
        const size_t mask = m_table.size() - 1;
        for (const Entry &e : old) {
            if (e.slot < 0)
                continue;
            size_t i = e.hash & mask;
            while (m_table[i].slot >= 0)
                i = (i + 1) & mask;
            m_table[i] = e;
        }
    }

    std::vector<Entry> m_table;
    std::vector<Slot<T>> m_slots;
    std::vector<char16_t> m_units;
    std::vector<std::pair<size_t, size_t>> m_texts; // per slot: where in m_units, how long
};

// Ids are named by their slots below: a moment's by its slot in the moments table, an
// activity's by its slot in the placements table.
struct Sessions
{
    SlotTable<JSONValue> moments; // without "activities"
    SlotTable<Placement> placements;
    std::vector<int> momentIDs[3];
    // Per moment slot and version: the activity ids of the first moment with that id.
    std::vector<std::array<std::optional<std::vector<int>>, 3>> activityOrder;

    Sessions(qsizetype moments, qsizetype activities)
        : moments(moments)
        , placements(activities)
    {
    }

    // A version's moments; its activities wait for activities(), in one run.
    void read(const Scenario &scenario, Version v)
    {
        const JSONValue *sessions = member(scenario.fields, u"sessions");
        const JSONArray *list = sessions ? sessions->array() : nullptr;
        if (!list)
            return;
        momentIDs[v].reserve(list->size());
        m_runs[v].reserve(size_t(list->size()));
        for (const JSONValue &element : *list) {
            JSONObject moment = element.toObject();
            const QString id = canonicalKey(Merger::idOf(element));
            const JSONObject *source = element.object();
            const JSONValue *activities = source ? member(*source, u"activities") : nullptr;
            const JSONArray *items = activities ? activities->array() : nullptr;
            if (activities)
                moment.remove(u"activities"_s);
            const int momentSlot = this->moments.indexOf(id);
            momentIDs[v].push_back(momentSlot);
            Slot<JSONValue> &slot = this->moments.entries()[size_t(momentSlot)];
            const bool first = !slot.in[v];
            if (first)
                slot.in[v] = JSONValue(std::move(moment));
            if (first) {
                if (activityOrder.size() <= size_t(momentSlot))
                    activityOrder.resize(size_t(momentSlot) + 1);
                activityOrder[size_t(momentSlot)][v].emplace().reserve(items ? size_t(items->size())
                                                                             : 0);
            }
            if (items && !items->isEmpty()) {
                m_runs[v].push_back(Run{items->begin(), items->end(), momentSlot, first});
                m_count[v] += size_t(items->size());
            }
        }
    }

    // The activities of the three versions read in step, so that the three copies of an
    // activity, mostly at about the same place in each, are read from memory about together
    // and `whole(slot)` is called for an activity whose three copies are all read, while they
    // are still at hand. Each version keeps its own order: the first of a repeated id wins.
    template <typename Whole> void activities(Whole &&whole)
    {
        Cursor cursors[3];
        size_t longest = 0;
        for (Version v : {Base, Local, Remote}) {
            Cursor &c = cursors[v];
            c.flat.reserve(m_count[v]);
            for (const Run &run : m_runs[v]) {
                std::vector<int> *order =
                    run.first ? &*activityOrder[size_t(run.moment)][v] : nullptr;
                for (const JSONValue *item = run.begin; item != run.end; ++item)
                    c.flat.push_back(Item{item, order, run.moment});
            }
            for (size_t at = 0; at < std::min(c.flat.size(), idDistance); ++at)
                c.ids[at] = c.idAt(at);
            longest = std::max(longest, c.flat.size());
        }
        for (size_t step = 0; step < longest; ++step) {
            for (Version v : {Base, Local, Remote}) {
                Cursor &c = cursors[v];
                // Each version keeps its share of the way, however long it is.
                const size_t until = (step + 1) * c.flat.size() / longest;
                for (; c.at < until; ++c.at) {
                    if (const int slot = next(c, v); slot >= 0)
                        whole(size_t(slot));
                }
            }
        }
    }

private:
    struct Run
    {
        const JSONValue *begin, *end;
        int moment;
        bool first; // the moment's first occurrence in this version
    };
    struct Item
    {
        const JSONValue *record;
        std::vector<int> *order; // the moment's order, when this is its first occurrence
        int moment;
    };
    struct Cursor
    {
        std::vector<Item> flat;
        size_t at = 0;
        // Two stages ahead: a record's block, then, once it has come, the text of its id.
        const QString *ids[idDistance + 1] = {};
        Finder findID{u"id"};
        size_t members = 0; // of the record read last

        const QString *idAt(size_t at)
        {
            const JSONObject *o = flat[at].record->object();
            const JSONValue *id = o ? findID(*o) : nullptr;
            return id ? id->string() : nullptr;
        }
    };

    // Reads the cursor's activity; the slot when this made its three copies complete, else -1.
    int next(Cursor &c, Version v)
    {
        const size_t at = c.at;
        if (at + prefetchDistance < c.flat.size())
            prefetchRecord(*c.flat[at + prefetchDistance].record, c.members);
        if (at + idDistance < c.flat.size()) {
            const QString *ahead = c.idAt(at + idDistance);
            if (ahead)
                __builtin_prefetch(ahead->constData());
            c.ids[(at + idDistance) % (idDistance + 1)] = ahead;
        }
        const QString *id = c.ids[at % (idDistance + 1)];
        const Item &item = c.flat[at];
        if (const JSONObject *o = item.record->object())
            c.members = size_t(o->size());
        static const QString none;
        const bool plain = !id || plainText(*id);
        const int activity = plain ? placements.indexOf(id ? *id : none, true)
                                   : placements.indexOf(canonicalKey(*id));
        if (item.order)
            item.order->push_back(activity);
        Slot<Placement> &p = placements.entries()[size_t(activity)];
        if (p.in[v])
            return -1;
        p.in[v] =
            Placement{item.record->isObject() ? item.record : &emptyObjectValue(), item.moment};
        return p.in[Base] && p.in[Local] && p.in[Remote] ? activity : -1;
    }

    std::vector<Run> m_runs[3];
    size_t m_count[3] = {};
};

template <typename T> const T *get(const std::optional<T> &value)
{
    return value ? &*value : nullptr;
}

qsizetype sessionCount(const Scenario &scenario)
{
    const JSONValue *sessions = member(scenario.fields, u"sessions");
    return sessions && sessions->isArray() ? sessions->array()->size() : 0;
}

} // namespace

JSONArray Merger::sessions(const Scenario &base, const Scenario &local,
                           const Scenario &remote) const
{
    const qsizetype momentCount = sessionCount(local) + 8;
    Sessions all(momentCount, momentCount * 24);
    all.read(base, Base);
    all.read(local, Local);
    all.read(remote, Remote);
    const Path root;
    const Path momentsPath = root.child(u"sessions");
    const Path activitiesPath = root.child(u"activities");

    // Activities, each in one moment; kept[i] belongs to the slot i of the placements table.
    struct Kept
    {
        JSONValue activity;
        int moment = -1;
    };
    std::vector<std::optional<Kept>> kept;
    std::vector<char> done;
    kept.reserve(size_t(momentCount * 24));
    done.reserve(kept.capacity());
    const auto mergeActivity = [&](size_t i) {
        const Slot<Placement> &a = all.placements.entries()[i];
        if (kept.size() <= i) {
            kept.resize(all.placements.entries().size());
            done.resize(kept.size());
        }
        done[i] = 1;
        const Placement *bp = get(a.in[Base]);
        const Placement *lp = get(a.in[Local]);
        const Placement *rp = get(a.in[Remote]);
        if (lp && rp) {
            auto activity = item(bp ? bp->activity : nullptr, lp->activity, rp->activity,
                                 activitiesPath.child(a.id), noKeys());
            int moment;
            if (lp->moment == rp->moment || !bp)
                moment = lp->moment;
            else if (lp->moment == bp->moment)
                moment = rp->moment; // only remote moved it
            else
                moment = lp->moment; // a local move wins
            if (activity)
                kept[i] = Kept{std::move(*activity), moment};
            return;
        }
        const Placement *one = lp ? lp : rp;
        if (!one)
            return;
        if (bp && one->moment == bp->moment && equal(one->activity, bp->activity))
            return; // deleted on the other side, untouched on this one
        kept[i] = Kept{*one->activity, one->moment};
    };
    all.activities(mergeActivity);
    // Those that some version lacks, once every version is read.
    std::vector<Slot<Placement>> &placementSlots = all.placements.entries();
    kept.resize(placementSlots.size());
    done.resize(kept.size());
    for (size_t i = 0; i < placementSlots.size(); ++i) {
        if (!done[i])
            mergeActivity(i);
    }

    // Moments, field by field; merged[i] belongs to the slot i of the moments table.
    std::vector<Slot<JSONValue>> &momentSlots = all.moments.entries();
    std::vector<std::optional<JSONValue>> merged(momentSlots.size());
    for (size_t i = 0; i < momentSlots.size(); ++i) {
        const Slot<JSONValue> &m = momentSlots[i];
        merged[i] = item(get(m.in[Base]), get(m.in[Local]), get(m.in[Remote]),
                         momentsPath.child(m.id), ScenarioMerge::viewStateMomentKeys());
    }

    // A moment deleted on one side comes back when it still holds a surviving activity.
    std::vector<std::vector<int>> byMoment(momentSlots.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i])
            continue;
        const size_t m = size_t(kept[i]->moment);
        if (!merged[m]) {
            const Slot<JSONValue> &slot = momentSlots[m];
            for (Version v : {Local, Remote, Base}) {
                if (slot.in[v]) {
                    merged[m] = *slot.in[v];
                    break;
                }
            }
        }
        byMoment[m].push_back(int(i));
    }

    std::vector<int> keptMoments;
    keptMoments.reserve(momentSlots.size());
    for (size_t m = 0; m < momentSlots.size(); ++m) {
        if (merged[m])
            keptMoments.push_back(int(m));
    }
    ScenarioMerge::IdOrder orderMoments(momentSlots.size());
    const std::vector<int> order = orderMoments(
        all.momentIDs[Base], all.momentIDs[Local], all.momentIDs[Remote], keptMoments,
        [&momentSlots](int m) -> const QString & { return momentSlots[size_t(m)].id; });

    static const std::vector<int> none;
    ScenarioMerge::IdOrder orderActivities(placementSlots.size());
    const auto activityID = [&placementSlots](int a) -> const QString & {
        return placementSlots[size_t(a)].id;
    };
    JSONArray out;
    out.reserve(qsizetype(order.size()));
    for (int m : order) {
        JSONObject moment = std::move(*merged[size_t(m)]->mutableObject());
        JSONArray activities;
        if (!byMoment[size_t(m)].empty()) {
            const auto orderOf = [&all, m](Version v) -> const std::vector<int> & {
                if (size_t(m) >= all.activityOrder.size())
                    return none;
                const auto &o = all.activityOrder[size_t(m)][v];
                return o ? *o : none;
            };
            const std::vector<int> inOrder = orderActivities(
                orderOf(Base), orderOf(Local), orderOf(Remote), byMoment[size_t(m)], activityID);
            activities.reserve(qsizetype(inOrder.size()));
            for (int a : inOrder)
                activities.append(std::move(kept[size_t(a)]->activity));
        }
        moment.insert(u"activities"_s, JSONValue(std::move(activities)));
        out.append(JSONValue(std::move(moment)));
    }
    return out;
}

} // namespace lumetra
