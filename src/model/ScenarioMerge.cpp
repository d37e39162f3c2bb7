#include "model/ScenarioMerge.h"

#include "model/JSONValue.h"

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

} // namespace

namespace ScenarioMerge {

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
    const QStringList base = canonical(baseIds);
    const QStringList local = canonical(localIds);
    const QStringList remote = canonical(remoteIds);

    // Each kept id gets a slot; the result is a linked list over the slots.
    QHash<QString, int> slot;
    slot.reserve(keepIds.size());
    std::vector<QString> names;
    names.reserve(size_t(keepIds.size()));
    for (const QString &id : keepIds) {
        const QString key = canonicalKey(id);
        if (!slot.contains(key)) {
            slot.insert(key, int(names.size()));
            names.push_back(key);
        }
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

    const auto keptBaseOrder = [&](const QStringList &side) {
        return relative(side, base) == relative(base, side);
    };
    const bool localKept = keptBaseOrder(local);
    const bool remoteKept = keptBaseOrder(remote);
    const bool remoteLeads = localKept && !remoteKept;
    const QStringList &primary = remoteLeads ? remote : local;
    const QStringList &secondary = remoteLeads ? local : remote;

    for (const QString &id : primary) {
        const int s = slot.value(id, -1);
        if (s >= 0 && !placed[size_t(s)])
            insertAfter(tail, s);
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
