/*
 * Turns two scenarios into display lines and per-side marks, working inwards: scenario fields
 * first, then moments, then the activities of paired moments. The constructor strips view state
 * from both sides, and match() pairs the records; pairs go on to compare(), while unpaired records
 * become additions or removals. changedLabels() decides which fields of a pair count as different
 * and names them. Results accumulate in lines, current and proposed during construction, with
 * removals placed after the proposed records of the same level.
 */
#include "model/ProposalDiff.h"

#include "model/L10n.h"
#include "model/ScenarioMerge.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Ties a JSON key to the French source text shown for it. With translated false the text is shown
// as it stands, without going through L10n::tr.
struct Label
{
    QString key;
    QString french;
    bool translated = true;
};

QList<Label> metaLabels()
{
    return {{u"name"_s, u"titre"_s},
            {u"description"_s, u"description"_s},
            {u"sliders"_s, u"acquis d’apprentissage"_s}};
}

QList<Label> momentLabels()
{
    return {{u"title"_s, u"titre"_s},
            {u"objectives"_s, u"objectifs"_s},
            {u"intentions"_s, u"intentions pédagogiques"_s},
            {u"notes"_s, u"notes"_s}};
}

// "id" is left out, so a caller has to pass it in ignoring, or a changed id would show up as
// otherSettings().
QList<Label> activityLabels()
{
    return {{u"title"_s, u"titre"_s},
            {u"description"_s, u"description"_s},
            {u"instructions"_s, u"consignes"_s},
            {u"duration"_s, u"durée"_s},
            {u"type"_s, u"type d’apprentissage"_s},
            {u"groupMode"_s, u"groupe"_s},
            {u"teachingMode"_s, u"enseignement"_s},
            {u"syncMode"_s, u"rythme"_s},
            {u"locationMode"_s, u"modalité"_s},
            {u"evaluationMode"_s, u"évaluation"_s},
            {u"aias"_s, u"AIAS"_s, false},
            {u"tools"_s, u"compétences"_s},
            {u"notes"_s, u"notes"_s}};
}

// A missing key, an empty text and an empty list all count as absent (at this level only).
const JSONValue *present(const JSONObject &map, const QString &key)
{
    const JSONValue *v = map.find(key);
    if (!v)
        return nullptr;
    if (const QString *s = v->string(); s && s->isEmpty())
        return nullptr;
    if (const JSONArray *a = v->array(); a && a->isEmpty())
        return nullptr;
    return v;
}

// With a side absent, comparing the pointers gives true just when the other side is there. So
// missing "notes" against "" is no change, while missing "notes" against "x" is one.
bool differs(const JSONObject &a, const JSONObject &b, const QString &key)
{
    const JSONValue *x = present(a, key);
    const JSONValue *y = present(b, key);
    if (!x || !y)
        return x != y;
    return !(*x == *y);
}

// Walks the members of both objects, because a key that was added or dropped exists on one side
// only.
bool changedKey(const JSONObject &a, const JSONObject &b, const QSet<QString> &ignoring)
{
    for (const JSONObject *map : {&a, &b}) {
        for (const auto &member : *map) {
            if (!ignoring.contains(member.first) && differs(a, b, member.first))
                return true;
        }
    }
    return false;
}

QString otherSettings() { return L10n::tr(u"autres réglages"_s); }

QStringList changedLabels(const JSONObject &a, const JSONObject &b, const QList<Label> &labels,
                          const QSet<QString> &ignoring)
{
    QStringList out;
    // Labelled keys join the ignored ones as they are handled, so the final changedKey() sees only
    // unlabelled keys and adds one entry for all of them: a new title plus two unknown keys gives
    // "titre, autres réglages".
    QSet<QString> rest = ignoring;
    for (const Label &label : labels) {
        rest.insert(label.key);
        if (!ignoring.contains(label.key) && differs(a, b, label.key))
            out.append(label.translated ? L10n::tr(label.french) : label.french);
    }
    if (changedKey(a, b, rest))
        out.append(otherSettings());
    return out;
}

QStringList idsOf(const QList<Moment> &moments)
{
    QStringList ids;
    for (const Moment &m : moments)
        ids.append(m.id());
    return ids;
}

QStringList idsOf(const QList<Activity> &activities)
{
    QStringList ids;
    for (const Activity &a : activities)
        ids.append(a.id());
    return ids;
}

// Proposed position -> current position (-1 for an addition): by id first, then by position
// for a record whose id changed but that kept its place.
std::vector<qsizetype> match(const QStringList &current, const QStringList &proposed)
{
    QHash<QString, qsizetype> firstInCurrent;
    for (qsizetype c = 0; c < current.size(); ++c) {
        const QString id = canonicalKey(current[c]);
        if (!firstInCurrent.contains(id))
            firstInCurrent.insert(id, c);
    }
    QSet<QString> inProposed;
    for (const QString &id : proposed)
        inProposed.insert(canonicalKey(id));

    std::vector<qsizetype> pairs(size_t(proposed.size()), -1);
    // Each current position is handed out once, and firstInCurrent knows only the first place of a
    // repeated id, so a second proposed record with the same id stays at -1.
    std::vector<char> taken(size_t(current.size()), 0);
    for (qsizetype p = 0; p < proposed.size(); ++p) {
        const qsizetype c = firstInCurrent.value(canonicalKey(proposed[p]), -1);
        if (c >= 0 && !taken[size_t(c)]) {
            pairs[size_t(p)] = c;
            taken[size_t(c)] = 1;
        }
    }
    for (qsizetype p = 0; p < proposed.size(); ++p) {
        // The fallback needs an id new to current and, at the same position, a free record whose
        // id left the proposal. [a, b, c] against [a, x, c] pairs x with b; against [a, x, b, c] x
        // is an addition, since b is still there. The size test has to precede the two reads at p.
        if (pairs[size_t(p)] >= 0 || firstInCurrent.contains(canonicalKey(proposed[p])) ||
            current.size() <= p || taken[size_t(p)] ||
            inProposed.contains(canonicalKey(current[p]))) {
            continue;
        }
        pairs[size_t(p)] = p;
        taken[size_t(p)] = 1;
    }
    return pairs;
}

// Inverts match(): a current position still 0 here has no partner, which the callers report as
// removed.
std::vector<char> takenOf(const std::vector<qsizetype> &pairs, qsizetype currentCount)
{
    std::vector<char> taken(size_t(currentCount), 0);
    for (qsizetype c : pairs) {
        if (c >= 0)
            taken[size_t(c)] = 1;
    }
    return taken;
}

// Additions are skipped and gaps are fine, so only an inversion counts: [0, -1, 2] is in order,
// [1, 0] is not.
bool reordered(const std::vector<qsizetype> &pairs)
{
    qsizetype last = -1;
    for (qsizetype c : pairs) {
        if (c < 0)
            continue;
        if (c < last)
            return true;
        last = c;
    }
    return false;
}

QString nameOf(const Moment &moment, qsizetype index)
{
    const QString title = moment[u"title"_s].trimmed();
    if (!title.isEmpty())
        return ProposalDiff::quoted(title);
    return L10n::fmt(u"Moment %lld"_s, qint64(index + 1));
}

// Takes the first of the three fields with text left after trimming, else the number. index is
// zero-based, so 2 gives "Activité 3".
QString nameOf(const Activity &activity, qsizetype index)
{
    for (const QString &key : {u"title"_s, u"description"_s, u"instructions"_s}) {
        const QString text = activity[key].trimmed();
        if (!text.isEmpty())
            return ProposalDiff::quoted(text);
    }
    return L10n::fmt(u"Activité %lld"_s, qint64(index + 1));
}

// LF, VT, FF and CR form the range; next line, line separator and paragraph separator follow. CR
// LF counts as two breaks, with an empty line between them that shortened() skips.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString ProposalDiff::shortened(const QString &text, qsizetype limit)
{
    QString line = text;
    qsizetype start = 0;
    // Runs one step past the text so that its end closes the last line as a break would. An empty
    // stretch only moves start.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start) {
            line = text.mid(start, i - start);
            break;
        }
        start = i + 1;
    }
    // Characters are user-perceived characters, so an accent or an emoji is never cut apart.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype count = 0;
    qsizetype cut = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        // cut remembers the end of the character at limit, but the text is shortened only once
        // another follows. With limit 3, "abc" comes back whole and "abcd" becomes "abc…".
        if (++count == limit)
            cut = at;
        if (count > limit)
            return line.left(cut).trimmed() + u'…';
    }
    return line;
}

QString ProposalDiff::quoted(const QString &text)
{
    const QString shown = shortened(text, 60);
    if (L10n::language() == u"en"_s)
        return u'“' + shown + u'”';
    return u"« "_s + shown + u" »"_s;
}

void ProposalDiff::add(Kind kind, QString text)
{
    lines.append(Line{int(lines.size()), kind, std::move(text)});
}

ProposalDiff::ProposalDiff(const Scenario &currentScenario, const Scenario &proposedScenario)
{
    const Scenario cur = ScenarioMerge::withoutViewState(currentScenario);
    const Scenario pro = ScenarioMerge::withoutViewState(proposedScenario);
    if (cur.fields == pro.fields)
        return;

    QStringList labels = changedLabels(cur.meta(), pro.meta(), metaLabels(), {});
    // Root keys other than these two have no names of their own, so they share one entry with
    // unlabelled meta keys. meta was compared above and sessions is handled below.
    if (changedKey(cur.fields, pro.fields, {u"meta"_s, u"sessions"_s}) &&
        !labels.contains(otherSettings()))
        labels.append(otherSettings());
    if (!labels.isEmpty())
        add(Kind::modified, L10n::fmt(u"Scénario · %@"_s, labels.join(u", "_s)));

    const QList<Moment> curMoments = cur.moments();
    const QList<Moment> proMoments = pro.moments();
    const std::vector<qsizetype> pairs = match(idsOf(curMoments), idsOf(proMoments));
    if (reordered(pairs))
        add(Kind::modified, L10n::tr(u"Ordre des moments modifié"_s));

    for (qsizetype p = 0; p < proMoments.size(); ++p) {
        const qsizetype c = pairs[size_t(p)];
        if (c >= 0) {
            compare(curMoments[c], proMoments[p], p);
        } else {
            // An added moment gets one line; its activities are not listed or marked one by one.
            proposed.kinds.insert(proMoments[p].id(), Kind::added);
            add(Kind::added, L10n::fmt(u"Moment ajouté · %@"_s, nameOf(proMoments[p], p)));
        }
    }
    const std::vector<char> taken = takenOf(pairs, curMoments.size());
    for (qsizetype c = 0; c < curMoments.size(); ++c) {
        if (taken[size_t(c)])
            continue;
        current.kinds.insert(curMoments[c].id(), Kind::removed);
        add(Kind::removed, L10n::fmt(u"Moment supprimé · %@"_s, nameOf(curMoments[c], c)));
    }
}

// Reports one matched pair; index is the position in the proposal and serves only for the fallback
// name. Marks go under cur.id() on one side and pro.id() on the other, as a pair matched by
// position has two different ids.
void ProposalDiff::compare(const Moment &cur, const Moment &pro, qsizetype index)
{
    const QString momentName = nameOf(pro, index);
    QSet<QString> ignored = ScenarioMerge::viewStateMomentKeys();
    // Activities get their own lines below, and the ids of a pair matched by position differ
    // anyway, so neither key may count as a changed field.
    ignored.insert(u"activities"_s);
    ignored.insert(u"id"_s);
    const QStringList labels = changedLabels(cur.fields, pro.fields, momentLabels(), ignored);
    if (!labels.isEmpty()) {
        current.kinds.insert(cur.id(), Kind::modified);
        proposed.kinds.insert(pro.id(), Kind::modified);
        add(Kind::modified,
            L10n::fmt(u"Moment modifié · %@ — %@"_s, momentName, labels.join(u", "_s)));
    }

    const QList<Activity> curActivities = cur.activities();
    const QList<Activity> proActivities = pro.activities();
    // Matching stays within this pair of moments, so an activity that moved to another matched
    // moment shows as removed from one and added to the other.
    const std::vector<qsizetype> pairs = match(idsOf(curActivities), idsOf(proActivities));
    if (reordered(pairs)) {
        current.touchedMoments.insert(cur.id());
        proposed.touchedMoments.insert(pro.id());
        add(Kind::modified, L10n::fmt(u"Ordre des activités modifié · %@"_s, momentName));
    }
    for (qsizetype i = 0; i < proActivities.size(); ++i) {
        const Activity &activity = proActivities[i];
        const qsizetype c = pairs[size_t(i)];
        if (c < 0) {
            proposed.kinds.insert(activity.id(), Kind::added);
            // Only the proposal holds the added activity, so only its moment is touched; the
            // removals below do the reverse.
            proposed.touchedMoments.insert(pro.id());
            add(Kind::added,
                L10n::fmt(u"Activité ajoutée · %@ (%@)"_s, nameOf(activity, i), momentName));
            continue;
        }
        const QStringList changed =
            changedLabels(curActivities[c].fields, activity.fields, activityLabels(), {u"id"_s});
        if (changed.isEmpty())
            continue;
        current.kinds.insert(curActivities[c].id(), Kind::modified);
        proposed.kinds.insert(activity.id(), Kind::modified);
        current.touchedMoments.insert(cur.id());
        proposed.touchedMoments.insert(pro.id());
        add(Kind::modified, L10n::fmt(u"Activité modifiée · %@ (%@) — %@"_s, nameOf(activity, i),
                                      momentName, changed.join(u", "_s)));
    }
    const std::vector<char> taken = takenOf(pairs, curActivities.size());
    for (qsizetype j = 0; j < curActivities.size(); ++j) {
        if (taken[size_t(j)])
            continue;
        current.kinds.insert(curActivities[j].id(), Kind::removed);
        current.touchedMoments.insert(cur.id());
        add(Kind::removed,
            L10n::fmt(u"Activité supprimée · %@ (%@)"_s, nameOf(curActivities[j], j), momentName));
    }
}

} // namespace lumetra
