#include "assistant/engine/AssistantTools.h"

#include <QHash>

#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantTools {

namespace {

// Minutes by the text of one key; the order of first appearance is kept only until the object
// sorts its keys.
class Distribution
{
public:
    explicit Distribution(QString key)
        : m_key(std::move(key))
    {
    }

    void add(const JSONObject &activity, double minutes)
    {
        const JSONValue *value = activity.find(m_key);
        const QString *text = value ? value->string() : nullptr;
        const QString group = text ? *text : QString();
        auto found = m_index.constFind(group);
        if (found == m_index.constEnd()) {
            m_index.insert(group, m_sums.size());
            m_sums.emplace_back(group, minutes);
        } else {
            m_sums[size_t(*found)].second += minutes;
        }
    }

    JSONValue result() const
    {
        std::vector<JSONObject::Member> members;
        members.reserve(m_sums.size());
        for (const auto &[group, minutes] : m_sums)
            members.emplace_back(group, minutes);
        return JSONObject::fromMembers(std::move(members));
    }

private:
    QString m_key;
    QHash<QString, qsizetype> m_index;
    std::vector<std::pair<QString, double>> m_sums;
};

double numberOr(const JSONObject &meta, const QString &key, double absent)
{
    const JSONValue *value = meta.find(key);
    if (!value)
        return absent;
    return value->number().value_or(0);
}

} // namespace

JSONValue analysis(const Scenario &scenario)
{
    const JSONObject meta = scenario.meta();
    const double planned =
        numberOr(meta, u"learningDays"_s, 0) * numberOr(meta, u"dayHours"_s, 7) * 60 +
        numberOr(meta, u"learningHours"_s, 0) * 60 + numberOr(meta, u"learningMinutes"_s, 0);

    Distribution byType(u"type"_s);
    Distribution byEvaluation(u"evaluationMode"_s);
    Distribution byGroup(u"groupMode"_s);
    JSONArray withoutObjectives;
    qsizetype momentCount = 0;
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    if (sessions && sessions->isArray()) {
        const JSONObject empty;
        momentCount = sessions->array()->size();
        for (const JSONValue &element : *sessions->array()) {
            const JSONObject *moment = element.object();
            const JSONObject &record = moment ? *moment : empty;
            const JSONValue *objectives = record.find(u"objectives"_s);
            if (!objectives || !objectives->isString() || objectives->string()->isEmpty())
                withoutObjectives.append(recordId(element));
            const JSONValue *activities = record.find(u"activities"_s);
            if (!activities || !activities->isArray())
                continue;
            for (const JSONValue &item : *activities->array()) {
                const JSONObject *activity = item.object();
                const JSONObject &fields = activity ? *activity : empty;
                const double minutes = Activity::durationOf(fields);
                byType.add(fields, minutes);
                byEvaluation.add(fields, minutes);
                byGroup.add(fields, minutes);
            }
        }
    }

    return JSONObject{
        {u"minutes"_s, scenario.duration()},
        {u"planned_minutes"_s, planned},
        {u"activities"_s, scenario.activityCount()},
        {u"moments"_s, momentCount},
        {u"minutes_by_type"_s, byType.result()},
        {u"minutes_by_evaluation"_s, byEvaluation.result()},
        {u"minutes_by_group"_s, byGroup.result()},
        {u"moments_without_objectives"_s, std::move(withoutObjectives)},
    };
}

} // namespace lumetra::AssistantTools
