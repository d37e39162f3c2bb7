/*
 * Computes the figures about a scenario that accompany a model request: total and planned minutes,
 * counts, minutes split three ways, and the moments that lack objectives. analysis() walks the
 * sessions once, reads the relevant keys of each activity through ActivityKeys and adds its
 * minutes to three Distribution objects. Malformed entries are counted as empty ones rather than
 * refused, so a damaged scenario still gives a result.
 */
#include "assistant/engine/AssistantTools.h"

#include <QHash>

#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantTools {

namespace {

// Minutes by the text of one key. Scenarios use a handful of values, so a short list is searched
// first; a hash takes over when a document holds many.
class Distribution
{
public:
    void add(const QString *group, double minutes)
    {
        // An activity without the key is grouped under m_empty rather than dropped, so its minutes
        // remain in the distribution.
        const QString &key = group ? *group : m_empty;
        // An empty index means the short list is still in use; once filled, the index is never
        // emptied, so the change to hashing is permanent.
        if (m_index.isEmpty()) {
            for (auto &[value, sum] : m_sums) {
                if (value == key) {
                    sum += minutes;
                    return;
                }
            }
            if (m_sums.size() < kLinearGroups) {
                m_sums.emplace_back(key, minutes);
                return;
            }
            // Reached by the 17th distinct value: the 16 existing ones are indexed here, then the
            // code below adds the new one at position 16.
            for (size_t i = 0; i < m_sums.size(); ++i)
                m_index.insert(m_sums[i].first, qsizetype(i));
        }
        auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) {
            // The index must be updated before the append, while the size still equals the
            // position the new entry will take.
            m_index.insert(key, qsizetype(m_sums.size()));
            m_sums.emplace_back(key, minutes);
        } else {
            m_sums[size_t(*found)].second += minutes;
        }
    }

    // Groups are handed over in order of first appearance, because m_sums is only ever appended
    // to.
    JSONValue result() const
    {
        std::vector<JSONObject::Member> members;
        members.reserve(m_sums.size());
        for (const auto &[group, minutes] : m_sums)
            members.emplace_back(group, minutes);
        return JSONObject::fromMembers(std::move(members));
    }

private:
    static constexpr size_t kLinearGroups = 16;
    QString m_empty;
    QHash<QString, qsizetype> m_index;
    std::vector<std::pair<QString, double>> m_sums;
};

// The fallback applies to a missing key only. A dayHours that is absent gives 7, but one that is
// present without being a number gives 0.
double numberOr(const JSONObject &meta, const QString &key, double absent)
{
    const JSONValue *value = meta.find(key);
    if (!value)
        return absent;
    return value->number().value_or(0);
}

// The keys the analysis reads from one activity, found in one pass over its members.
struct ActivityKeys
{
    // These point into the activity that was read, so they must not outlive it; null means the key
    // was not found.
    const JSONValue *duration = nullptr;
    const QString *type = nullptr;
    const QString *evaluationMode = nullptr;
    const QString *groupMode = nullptr;

    explicit ActivityKeys(const JSONObject &activity)
    {
        for (const auto &[key, value] : activity) {
            // Switching on the length first leaves at most one text comparison for each member.
            switch (key.size()) {
            case 4:
                if (key == u"type"_s)
                    type = value.string();
                break;
            case 8:
                if (key == u"duration"_s)
                    duration = &value;
                break;
            case 9:
                if (key == u"groupMode"_s)
                    groupMode = value.string();
                break;
            case 14:
                if (key == u"evaluationMode"_s)
                    evaluationMode = value.string();
                break;
            default:
                break;
            }
        }
    }
};

} // namespace

JSONValue analysis(const Scenario &scenario)
{
    const JSONObject meta = scenario.meta();
    // For 2 learning days with no dayHours, 1 hour and 30 minutes: 2 * 7 * 60 + 60 + 30 = 930
    // planned minutes.
    const double planned =
        numberOr(meta, u"learningDays"_s, 0) * numberOr(meta, u"dayHours"_s, 7) * 60 +
        numberOr(meta, u"learningHours"_s, 0) * 60 + numberOr(meta, u"learningMinutes"_s, 0);

    Distribution byType;
    Distribution byEvaluation;
    Distribution byGroup;
    JSONArray withoutObjectives;
    double minutes = 0;
    qsizetype activityCount = 0;
    qsizetype momentCount = 0;
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (sessions && sessions->isArray()) {
        // Stands in for any moment or activity that is not an object. It is declared outside the
        // loops so that references to it stay valid.
        const JSONObject empty;
        momentCount = sessions->array()->size();
        for (const JSONValue &element : *sessions->array()) {
            const JSONObject *moment = element.object();
            const JSONObject &record = moment ? *moment : empty;
            const JSONValue *objectives = record.find(u"objectives"_s);
            // A missing, non-text or empty value counts as no objectives; a text of spaces does
            // count as objectives.
            if (!objectives || !objectives->isString() || objectives->string()->isEmpty())
                withoutObjectives.append(recordId(element));
            const JSONValue *activities = record.find(u"activities"_s);
            // The moment has already been counted and checked for objectives, so skipping here
            // leaves out its activities only.
            if (!activities || !activities->isArray())
                continue;
            activityCount += activities->array()->size();
            for (const JSONValue &item : *activities->array()) {
                const JSONObject *activity = item.object();
                const ActivityKeys keys(activity ? *activity : empty);
                const std::optional<double> duration =
                    keys.duration ? keys.duration->number() : std::nullopt;
                // The total counts 10 for any duration that is not a number; the distributions
                // count 10 only for an absent one.
                minutes += duration.value_or(Activity::defaultDuration);
                // For three activities lasting 20, a non-number and nothing, the total is 20 + 10
                // + 10 = 40, while each distribution adds up to 20 + 0 + 10 = 30.
                const double counted =
                    keys.duration ? duration.value_or(0) : Activity::defaultDuration;
                byType.add(keys.type, counted);
                byEvaluation.add(keys.evaluationMode, counted);
                byGroup.add(keys.groupMode, counted);
            }
        }
    }

    return JSONObject{
        {u"minutes"_s, minutes},
        {u"planned_minutes"_s, planned},
        {u"activities"_s, activityCount},
        {u"moments"_s, momentCount},
        {u"minutes_by_type"_s, byType.result()},
        {u"minutes_by_evaluation"_s, byEvaluation.result()},
        {u"minutes_by_group"_s, byGroup.result()},
        {u"moments_without_objectives"_s, std::move(withoutObjectives)},
    };
}

} // namespace lumetra::AssistantTools
