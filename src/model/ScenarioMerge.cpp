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
    auto x = a.begin(), y = b.begin();
    while (x != a.end() || y != b.end()) {
        int order;
        if (x == a.end())
            order = 1;
        else if (y == b.end())
            order = -1;
        else
            order = QStringView(x->first).compare(QStringView(y->first));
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
    static const JSONArray none;
    const JSONValue *v = object.find(key);
    return v && v->isArray() ? *v->array() : none;
}

} // namespace

namespace ScenarioMerge {

Scenario merge(const Scenario &base, const Scenario &local, const Scenario &remote,
               bool keepLocalViewState)
{
    if (local.fields == remote.fields || remote.fields == base.fields)
        return local;
    if (local.fields == base.fields && !keepLocalViewState)
        return remote;
    const Merger merger(keepLocalViewState);
    JSONObject root = merger.object(base.fields, local.fields, remote.fields, Merger::Path(),
                                    nullptr, {u"sessions"_s});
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
            if (!moment)
                continue;
            for (const QString &key : viewStateMomentKeys()) {
                if (moment->contains(key)) {
                    list.mutableAt(i).mutableObject()->remove(key);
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
            if (old == oldActivities.constEnd())
                return u"activity:"_s + id + u':';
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
    static const QSet<QString> momentIgnored{u"notesExpanded"_s, u"activities"_s};
    for (const JSONValue &moment : newMoments) {
        const QString id = Merger::idOf(moment);
        const auto old = oldByID.constFind(canonicalKey(id));
        if (old == oldByID.constEnd())
            return u"moment:"_s + id + u':';
        if (const auto key = changedKey(*old, moment.toObject(), momentIgnored))
            return u"moment:"_s + id + u':' + *key;
    }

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
    QSet<QString> keep;
    keep.reserve(keepIds.size());
    for (const QString &id : keepIds)
        keep.insert(canonicalKey(id));
    return orderCanonical(canonical(baseIds), canonical(localIds), canonical(remoteIds), keep);
}

QStringList orderCanonical(const QStringList &base, const QStringList &local,
                           const QStringList &remote, const QSet<QString> &keepIds)
{

    // Each kept id gets a slot; the result is a linked list over the slots.
    QHash<QString, int> slot;
    slot.reserve(keepIds.size());
    std::vector<QString> names;
    names.reserve(size_t(keepIds.size()));
    for (const QString &id : keepIds) {
        slot.insert(id, int(names.size()));
        names.push_back(id);
    }
    const size_t count = names.size();
    std::vector<int> next(count, -1);
    std::vector<char> placed(count, 0);
    int head = -1, tail = -1;
    const auto insertAfter = [&](int anchor, int s) {
        placed[size_t(s)] = 1;
        if (anchor < 0) {
            next[size_t(s)] = head;
            head = s;
        } else {
            next[size_t(s)] = next[size_t(anchor)];
            next[size_t(anchor)] = s;
        }
        if (next[size_t(s)] < 0)
            tail = s;
    };

    // A side kept the base order when the ids it shares with base stand in the same order.
    const auto setOf = [](const QStringList &list) {
        QSet<QString> set;
        set.reserve(list.size());
        for (const QString &id : list)
            set.insert(id);
        return set;
    };
    const QSet<QString> inBase = setOf(base);
    const auto keptBaseOrder = [&](const QStringList &side) {
        if (side == base)
            return true;
        const QSet<QString> inSide = setOf(side);
        auto s = side.begin(), b = base.begin();
        for (;;) {
            while (s != side.end() && !inBase.contains(*s))
                ++s;
            while (b != base.end() && !inSide.contains(*b))
                ++b;
            if (s == side.end() || b == base.end())
                return s == side.end() && b == base.end();
            if (*s++ != *b++)
                return false;
        }
    };
    const bool localKept = keptBaseOrder(local);
    const bool remoteKept = keptBaseOrder(remote);
    const bool remoteLeads = localKept && !remoteKept;
    const QStringList &primary = remoteLeads ? remote : local;
    const QStringList &secondary = remoteLeads ? local : remote;

    size_t placedCount = 0;
    for (const QString &id : primary) {
        const int s = slot.value(id, -1);
        if (s >= 0 && !placed[size_t(s)]) {
            insertAfter(tail, s);
            ++placedCount;
        }
    }
    // The usual case of a list that only one side touched, or none: nothing left to place.
    if (placedCount == count) {
        QStringList out;
        out.reserve(qsizetype(count));
        for (int s = head; s >= 0; s = next[size_t(s)])
            out.append(names[size_t(s)]);
        return out;
    }
    // The nearest predecessor already placed is the last placed id met in the walk.
    for (const QStringList *list : {&secondary, &base}) {
        int anchor = -1;
        for (const QString &id : *list) {
            const int s = slot.value(id, -1);
            if (s < 0)
                continue;
            if (!placed[size_t(s)])
                insertAfter(anchor, s);
            anchor = s;
        }
    }
    std::vector<int> missing;
    for (size_t s = 0; s < count; ++s) {
        if (!placed[s])
            missing.push_back(int(s));
    }
    std::sort(missing.begin(), missing.end(),
              [&](int a, int b) { return codePointLess(names[size_t(a)], names[size_t(b)]); });
    for (int s : missing)
        insertAfter(tail, s);

    QStringList out;
    out.reserve(qsizetype(count));
    for (int s = head; s >= 0; s = next[size_t(s)])
        out.append(names[size_t(s)]);
    return out;
}

} // namespace ScenarioMerge

} // namespace lumetra
