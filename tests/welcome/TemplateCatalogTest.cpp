/*
 * Holds the built-in scenario templates to the rules of the scenario format and to the reference
 * lists they point into, then checks how a catalogue is decoded and filtered. The reference data
 * is read as JSON from the source tree and turned into sets of ids, against which the sliders,
 * tools and school levels of the templates are looked up. The filter tests name concrete template
 * ids, so adding or renaming a template can change their expected lists.
 */
#include "welcome/TemplateCatalog.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Uses EXPECT because a fatal gtest assertion can't be used in a function that returns a value. If
// the file doesn't open, the document is null and the lookups built on it find nothing.
QJsonDocument sourceJson(const QString &name)
{
    QFile file(QStringLiteral(LUMETRA_SOURCE_DIR) + u"/resources/"_s + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QJsonDocument::fromJson(file.readAll());
}

QSet<QString> competencyIds()
{
    QSet<QString> ids;
    for (const QJsonValue &entry : sourceJson(u"competencies.json"_s)[u"competencies"_s].toArray())
        ids.insert(entry[u"id"_s].toString());
    return ids;
}

// Collects both the id and the idEn of each entry, so a slider may name its category by either
// one.
QSet<QString> bloomCategories()
{
    QSet<QString> ids;
    for (const QJsonValue &entry : sourceJson(u"bloom.json"_s).array()) {
        ids.insert(entry[u"id"_s].toString());
        ids.insert(entry[u"idEn"_s].toString());
    }
    return ids;
}

// An unknown system yields an empty array and therefore false, just like an unknown level. A
// template whose meta lacks either key fails too, because metaText gives an empty string for it.
bool schoolLevelExists(const QString &system, const QString &level)
{
    const QJsonArray levels = sourceJson(u"schools.json"_s)[u"levels"_s][system].toArray();
    return std::any_of(levels.begin(), levels.end(),
                       [&](const QJsonValue &entry) { return entry[u"value"_s] == level; });
}

QString metaText(const Scenario &scenario, const QString &key)
{
    const JSONValue *value = scenario.meta().find(key);
    return value ? value->toString() : QString();
}

} // namespace

TEST(TemplateCatalog, EveryTemplatePassesStrictDecodingInBothLanguages)
{
    const QList<TemplateEntry> &entries = TemplateCatalog::builtIn();
    ASSERT_GE(entries.size(), 12);
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        const L10n::Scope scope(language);
        for (const TemplateEntry &entry : entries) {
            SCOPED_TRACE(entry.id.toStdString() + " in " + language.toStdString());
            // The fields of the already loaded template go through decoding once more in strict
            // mode. It must neither throw nor alter a value, whichever interface language is in
            // force.
            const Scenario strict = Scenario::decode(JSONValue(entry.scenario.fields), true);
            EXPECT_EQ(strict, entry.scenario) << "strict decoding changed the template";
        }
    }
}

TEST(TemplateCatalog, TemplatesAreSoundAndVaried)
{
    const QList<TemplateEntry> &entries = TemplateCatalog::builtIn();
    const QSet<QString> competencies = competencyIds();
    const QSet<QString> categories = bloomCategories();
    QSet<QString> ids, subjects, stages;
    int english = 0;
    for (const TemplateEntry &entry : entries) {
        SCOPED_TRACE(entry.id.toStdString());
        EXPECT_FALSE(ids.contains(entry.id));
        ids.insert(entry.id);
        subjects.insert(entry.subject);
        stages.insert(entry.stage);
        english += entry.language() == u"en"_s;
        // A label equal to its raw key counts as a missing label.
        EXPECT_NE(TemplateCatalog::subjectLabel(entry.subject), entry.subject);
        EXPECT_NE(TemplateCatalog::stageLabel(entry.stage), entry.stage);
        EXPECT_FALSE(entry.summary().isEmpty());
        EXPECT_TRUE(schoolLevelExists(metaText(entry.scenario, u"schoolSystem"_s),
                                      metaText(entry.scenario, u"schoolLevel"_s)));

        const JSONValue *sliders = entry.scenario.meta().find(u"sliders"_s);
        // The null test has to come first, and the assertion must be fatal, since the lines below
        // dereference the pointer and its array.
        ASSERT_TRUE(sliders && sliders->isArray());
        EXPECT_GE(sliders->array()->size(), 1);
        for (const JSONValue &outcome : *sliders->array()) {
            EXPECT_TRUE(categories.contains(outcome.toObject().value(u"category"_s).toString()));
            EXPECT_FALSE(outcome.toObject().value(u"verb"_s).toString().isEmpty());
        }

        const QList<Moment> moments = entry.scenario.moments();
        EXPECT_GE(moments.size(), 2);
        // Gathers the activity types over the whole template, not per moment, so the three
        // distinct types required below may be spread over several moments.
        QSet<QString> types;
        for (const Moment &moment : moments) {
            EXPECT_FALSE(moment[u"title"_s].isEmpty());
            EXPECT_FALSE(moment[u"objectives"_s].isEmpty());
            EXPECT_GE(moment.activities().size(), 1);
            for (const Activity &activity : moment.activities()) {
                SCOPED_TRACE(activity[u"title"_s].toStdString());
                types.insert(activity[u"type"_s]);
                EXPECT_NE(activity[u"type"_s], u"undefined"_s);
                EXPECT_NE(activity[u"teachingMode"_s], u"undefined"_s);
                EXPECT_FALSE(activity[u"description"_s].isEmpty());
                EXPECT_FALSE(activity[u"instructions"_s].isEmpty());
                EXPECT_GE(activity.duration(), 5);
                EXPECT_LE(activity.duration(), 90);
                for (const JSONValue &tool : activity.fields.value(u"tools"_s).toArray())
                    EXPECT_TRUE(competencies.contains(tool.toString()))
                        << tool.toString().toStdString();
            }
        }
        // A sound sequence alternates ways of learning.
        EXPECT_GE(types.size(), 3);
        // The planned time is the time of the activities.
        const double planned =
            entry.scenario.meta().value(u"learningHours"_s).number().value_or(0) * 60 +
            entry.scenario.meta().value(u"learningMinutes"_s).number().value_or(0);
        // Hours and minutes in the meta must add up to the summed scenario time: 1 hour and 30
        // minutes give 1 * 60 + 30 = 90. An absent number counts as 0.
        EXPECT_EQ(planned, entry.scenario.duration());
    }
    EXPECT_GE(subjects.size(), 6);
    // An exact count: a template with a fifth stage fails here just as an uncovered stage does.
    EXPECT_EQ(stages.size(), 4);
    EXPECT_GE(english, 2);
    // English templates must stay in the minority. With 12 entries, 5 English ones pass (7 > 5)
    // and 6 don't (6 > 6 is false).
    EXPECT_GT(entries.size() - english, english);
}

TEST(TemplateCatalog, RefusesMalformedCatalogues)
{
    // In order: a catalogue that isn't a list, an entry that isn't an object, then entries lacking
    // a scenario, an id and a subject. The last three also have no stage.
    const char *cases[] = {
        "{}",
        "[1]",
        R"([{"id": "a", "subject": "science"}])",
        R"([{"subject": "science", "scenario": {"meta": {}, "sessions": []}}])",
        R"([{"id": "a", "scenario": {"meta": {}, "sessions": [{"id": "m"}]}}])",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TemplateCatalog::decode(QByteArray(text)), UserError);
    }
    const QList<TemplateEntry> one = TemplateCatalog::decode(
        R"([{"id": "a", "subject": "science", "stage": "primary",
             "scenario": {"meta": {"name": "N"}, "sessions": [{"activities": [{"duration": 10}]}]}}])");
    ASSERT_EQ(one.size(), 1);
    // Decoded like a file: the missing ids are given.
    EXPECT_FALSE(one[0].scenario.moments()[0].id().isEmpty());
}

TEST(TemplateFilter, SearchAndFiltersCombine)
{
    const L10n::Scope scope(u"fr"_s);
    const QList<TemplateEntry> &entries = TemplateCatalog::builtIn();
    // The filter's fields are search text, subject, stage and language, in that order; an empty
    // field sets no limit.
    struct Case
    {
        TemplateFilter filter;
        QStringList expected;
    };
    // Search ignores case, accents and surplus spaces, and the fields narrow each other: "en"
    // alone leaves two templates, while adding "chart" and mathematics leaves one. "pythagore"
    // with science matches nothing, although the word alone finds a template.
    const Case cases[] = {
        {{u"pythagore"_s, {}, {}, {}}, {u"pythagore-4e"_s}},
        {{u"THEOREME"_s, {}, {}, {}}, {u"pythagore-4e"_s}},
        {{u"échelle mur"_s, {}, {}, {}}, {u"pythagore-4e"_s}},
        {{u"  peer   feedback "_s, {}, {}, {}}, {u"persuasive-writing"_s}},
        {{{}, {}, {}, u"en"_s}, {u"persuasive-writing"_s, u"statistics-real-data"_s}},
        {{{}, u"mathematics"_s, u"primary"_s, {}}, {u"fractions-cm1"_s}},
        {{u"chart"_s, u"mathematics"_s, {}, u"en"_s}, {u"statistics-real-data"_s}},
        {{u"pythagore"_s, u"science"_s, {}, {}}, {}},
        {{u"Formation d’adultes"_s, {}, {}, {}}, {u"formation-ia-enseignants"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.search.toStdString() + "|" + c.filter.subject.toStdString());
        QStringList ids;
        for (const TemplateEntry &entry : c.filter.apply(entries))
            ids.append(entry.id);
        // Compares lists rather than sets, so the filtered entries must also come in the expected
        // order.
        EXPECT_EQ(ids, c.expected);
    }
    EXPECT_EQ(TemplateFilter().apply(entries), entries);
}
