// Scenario::decode: structure checks, id repair or refusal, and the strict proposal checks.
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Never returns, so callers can dereference what they have just checked.
[[noreturn]] void fail(const QString &french) { throw ScenarioError::invalid(L10n::tr(french)); }

QString textOf(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value ? value->toString() : QString();
}

bool isOfKind(const JSONObject &object, const QString &key, JSONValue::Type type)
{
    const JSONValue *value = object.find(key);
    return value && value->type() == type;
}

// The ids seen so far, as views into the tree being decoded (which outlives the decoder),
// so that large files hash each id once and copy none. Open addressing over small slots,
// kept at most half full, so that probing stays within the cache.
class IdSet
{
public:
    // False when an equal id was already there. The text must outlive the set.
    bool insert(QStringView id)
    {
        // Growing before the probe keeps at least half the slots free, so the loop below always
        // reaches a free slot or an equal id. It also covers the empty table: 2 > 0 gives 64
        // slots. These hold 32 ids; the next insert has 66 > 64 and doubles them.
        if ((m_ids.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t hash = qHash(id, m_seed);
        // Works as a modulo because the table size is a power of two: 64, then doubled.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.index == 0) {
                m_ids.push_back(id);
                slot = {quint32(hash), quint32(m_ids.size())};
                return true;
            }
            // Equal hash bits can belong to different ids, so the text comparison decides.
            if (slot.hash == quint32(hash) && m_ids[slot.index - 1] == id)
                return false;
        }
    }

    // Keeps a text the tree does not hold (a canonical form, a fresh id) alive with the set.
    QStringView own(QString text) { return m_owned.emplace_back(std::move(text)); }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 index = 0; // 1 + position in m_ids; 0 for a free slot
    };

    // Reinserts the ids from m_ids into a larger table. Hashes are computed anew, since a slot
    // keeps only 32 bits, and no text is compared because the ids in m_ids are already distinct.
    void grow()
    {
        std::vector<Slot> table(std::max<size_t>(64, m_slots.size() * 2));
        const size_t mask = table.size() - 1;
        for (size_t n = 0; n < m_ids.size(); ++n) {
            const size_t hash = qHash(m_ids[n], m_seed);
            size_t i = hash & mask;
            while (table[i].index != 0)
                i = (i + 1) & mask;
            table[i] = {quint32(hash), quint32(n + 1)};
        }
        m_slots = std::move(table);
    }

    // Seeded like QHash, so that a crafted file cannot make every id collide.
    size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots;
    std::vector<QStringView> m_ids;
    // A deque, as growth at the end leaves the stored strings where they are while m_ids holds
    // views of their text.
    std::deque<QString> m_owned;
};

// Carries the checks of one document: m_seen fills up across its moments and activities, so a new
// document needs a new Decoder.
class Decoder
{
public:
    explicit Decoder(bool strict)
        : m_strict(strict)
    {
        // Lenient mode leaves m_coded with null lists; only checkProposalActivity() reads it, and
        // that runs in strict mode alone.
        if (!strict)
            return;
        const Pedagogy::Lists &lists = Pedagogy::current();
        // Holds pointers into the Pedagogy lists, which must stay in place while the decoder is
        // used.
        m_coded = {{{u"type"_s, &lists.type},
                    {u"groupMode"_s, &lists.groupMode},
                    {u"teachingMode"_s, &lists.teachingMode},
                    {u"syncMode"_s, &lists.syncMode},
                    {u"locationMode"_s, &lists.locationMode},
                    {u"evaluationMode"_s, &lists.evaluationMode}}};
    }

    // Moments and activities share one space of ids; the first holder of an id keeps it.
    // Returns the replacement id when the record needs one (lenient mode only).
    std::optional<QString> identify(const JSONObject &record)
    {
        const JSONValue *value = record.find(u"id"_s);
        const QString *id = value ? value->string() : nullptr;
        if (id && !id->isEmpty()) {
            const QString canonical = canonicalKey(*id);
            // When canonicalKey() hands back the same characters, the view can point into the
            // tree. A new text would die with canonical, so the set keeps it.
            const QStringView key =
                canonical.constData() == id->constData() ? QStringView(*id) : m_seen.own(canonical);
            if (m_seen.insert(key))
                return std::nullopt;
        }
        if (m_strict)
            fail(u"Chaque moment et activité doit avoir un identifiant unique."_s);
        QString fresh = newRecordId();
        // Registered too, so a later record that carries this id is treated as a repeat.
        m_seen.insert(m_seen.own(fresh));
        return fresh;
    }

    void checkActivity(const JSONObject &activity) const
    {
        const JSONValue *durationValue = activity.find(u"duration"_s);
        const std::optional<double> duration =
            durationValue ? durationValue->number() : std::nullopt;
        // Applies in both modes. The null test comes first because the others dereference; NaN,
        // infinities, 0 and negatives are then refused, while maxDuration itself is accepted.
        if (!duration || !std::isfinite(*duration) || *duration <= 0 ||
            *duration > Activity::maxDuration)
            fail(
                u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s);
        if (m_strict)
            checkProposalActivity(activity);
    }

private:
    void checkProposalActivity(const JSONObject &activity) const
    {
        // A missing code is looked up as empty text, so it passes only if the list has such an id.
        for (const auto &[key, list] : m_coded) {
            const QString code = textOf(activity, key);
            const bool known = std::any_of(list->begin(), list->end(), [&](const Choice &choice) {
                return canonicallyEqual(choice.id, code);
            });
            if (!known)
                throw ScenarioError::invalid(
                    L10n::fmt(u"Valeur pédagogique invalide pour %@."_s, key));
        }
        if (!isOfKind(activity, u"description"_s, JSONValue::Type::String) ||
            !isOfKind(activity, u"instructions"_s, JSONValue::Type::String) ||
            !isOfKind(activity, u"tools"_s, JSONValue::Type::Array))
            fail(u"Description, consignes ou compétences manquantes."_s);

        const JSONValue *aiasValue = activity.find(u"aias"_s);
        const JSONObject aias = aiasValue ? aiasValue->toObject() : JSONObject();
        const QString status = textOf(aias, u"status"_s);
        // These two need no level. "specified" needs a whole number from 1 to 5: 3 passes, while
        // 2.5, 6 or a missing level does not.
        bool valid = status == u"undecided"_s || status == u"not_applicable"_s;
        if (status == u"specified"_s) {
            const JSONValue *levelValue = aias.find(u"level"_s);
            const std::optional<double> level = levelValue ? levelValue->number() : std::nullopt;
            valid = level && *level >= 1 && *level <= 5 && *level == std::floor(*level);
        }
        if (!valid)
            fail(u"Niveau AIAS invalide."_s);
    }

    bool m_strict = false;
    std::array<std::pair<QString, const QList<Choice> *>, 6> m_coded{};
    IdSet m_seen;
};

} // namespace

Scenario Scenario::decode(const JSONValue &value, bool strict)
{
    const JSONObject *root = value.object();
    const JSONValue *meta = root ? root->find(u"meta"_s) : nullptr;
    const JSONValue *sessionsValue = root ? root->find(u"sessions"_s) : nullptr;
    if (!meta || !meta->isObject() || !sessionsValue || !sessionsValue->isArray())
        fail(u"Un scénario doit contenir un objet meta et une liste sessions."_s);

    // Walks the shared tree read-only; only records whose ids are repaired are copied.
    const JSONArray &sessions = *sessionsValue->array();
    Decoder decoder(strict);
    // Stays empty until a first repair, so a document that needs none keeps its original list.
    std::optional<JSONArray> rebuiltSessions;
    qsizetype activityCount = 0;
    for (qsizetype m = 0; m < sessions.size(); ++m) {
        const JSONObject *moment = sessions.at(m).object();
        const JSONValue *activitiesValue =
            moment && !moment->isEmpty() ? moment->find(u"activities"_s) : nullptr;
        if (!activitiesValue || !activitiesValue->isArray())
            fail(u"Chaque moment doit contenir une liste activities."_s);
        // The moment claims its id before its activities do, so if one of them repeats it, the
        // activity is the one given a new id, or refused in strict mode.
        const std::optional<QString> momentId = decoder.identify(*moment);

        const JSONArray &activities = *activitiesValue->array();
        activityCount += activities.size();
        std::optional<JSONArray> rebuiltActivities;
        for (qsizetype a = 0; a < activities.size(); ++a) {
            const JSONObject *activity = activities.at(a).object();
            if (!activity)
                fail(u"Activité invalide."_s);
            const std::optional<QString> activityId = decoder.identify(*activity);
            decoder.checkActivity(*activity);
            if (activityId) {
                // Copied at the first repair, then edited in place for later ones. The loop goes
                // on reading the original activities, which the views in m_seen point into.
                if (!rebuiltActivities)
                    rebuiltActivities = activities;
                JSONObject repaired = *activity;
                repaired.insert(u"id"_s, *activityId);
                rebuiltActivities->mutableAt(a) = std::move(repaired);
            }
        }

        // A repaired activity forces a new moment too, even when the moment's own id was fine,
        // since the list sits inside it.
        if (momentId || rebuiltActivities) {
            if (!rebuiltSessions)
                rebuiltSessions = sessions;
            JSONObject repaired = *moment;
            if (momentId)
                repaired.insert(u"id"_s, *momentId);
            if (rebuiltActivities)
                repaired.insert(u"activities"_s, std::move(*rebuiltActivities));
            rebuiltSessions->mutableAt(m) = std::move(repaired);
        }
    }

    // Starts from the full root, so other keys stay as they were and only sessions may be
    // replaced.
    Scenario scenario(*root);
    if (rebuiltSessions)
        scenario.fields.insert(u"sessions"_s, std::move(*rebuiltSessions));
    // Strict mode has repaired nothing by now, so sessions still describes the result. A title
    // made of spaces only is refused.
    if (strict && (scenario.name().trimmed().isEmpty() || sessions.isEmpty() || activityCount < 1))
        fail(u"La proposition doit avoir un titre, un moment et une activité."_s);
    return scenario;
}

// Checks the size, parses, then hands over to the overload above; a document of exactly
// maxDocumentBytes still passes.
Scenario Scenario::decode(QByteArrayView bytes, bool strict)
{
    if (bytes.size() > maxDocumentBytes)
        fail(u"Le document dépasse 20 Mo."_s);
    return decode(JSONValue::parse(bytes), strict);
}

} // namespace lumetra
