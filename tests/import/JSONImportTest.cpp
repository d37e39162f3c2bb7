/*
 * Checks how ScenarioImporter turns JSON bytes into a Scenario, for three input shapes: native
 * files with meta and sessions, student instructions marked by exportType, and LDJ files with a
 * root activities list. Most tests build a small document inline, pass it through decode and
 * compare the resulting fields, while two of them call json directly to read its out parameters.
 * Refusals are compared by their exact message, so a language scope has to be in force before the
 * import runs.
 */
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// The default name ends in .json; a test that cares about the extension passes its own.
Scenario importJSON(const QString &json, const QString &name = u"file.json"_s)
{
    return ScenarioImporter::decode(json.toUtf8(), name);
}

// Returns the first activity of the chosen moment, whether or not others follow. Both at(0) and
// at(moment) need an existing element, so use it on documents that define at least one activity
// there.
Activity onlyActivity(const Scenario &s, qsizetype moment = 0)
{
    return s.moments().at(moment).activities().at(0);
}

} // namespace

// The root also holds an activities list, which LDJ files use too, yet meta with sessions makes
// the file native. Unknown keys must survive at the root and inside activities. Of the three
// elements that share the id M, the first moment keeps it, while its activity and the second
// moment get new ones.
TEST(JSONImport, NativeFilesAreTakenUnchangedAndRepaired)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s = importJSON(uR"({"meta":{"name":"N","x":1},"sessions":[
              {"id":"M","activities":[{"id":"M","duration":30,"custom":true}]},
              {"id":"M","activities":[]}],
            "activities":[], "_lumetraMac":"sync-1","_lumetraUpload":true,"extra":[1]})"_s);
    EXPECT_EQ(s.name(), u"N"_s);
    EXPECT_EQ(s.fields.value(u"_lumetraMac"_s), JSONValue(u"sync-1"_s));
    EXPECT_EQ(s.fields.value(u"_lumetraUpload"_s), JSONValue(true));
    EXPECT_EQ(s.fields.value(u"extra"_s), JSONValue(JSONArray{1}));
    const QList<Moment> moments = s.moments();
    ASSERT_EQ(moments.size(), 2);
    EXPECT_EQ(moments[0].id(), u"M"_s);
    EXPECT_NE(moments[0].activities()[0].id(), u"M"_s);
    EXPECT_NE(moments[1].id(), u"M"_s);
    EXPECT_EQ(moments[0].activities()[0].fields.value(u"custom"_s), JSONValue(true));

    // The flag starts false, so the check passes only if json itself sets it for the smallest
    // native document.
    bool native = false;
    ScenarioImporter::json(R"({"meta":{},"sessions":[]})", &native);
    EXPECT_TRUE(native);
}

// Once a shape is recognised, its reader gives a specific message; otherwise the general one
// applies. A meta of the wrong type is still enough to select the native reader's message, while
// sessions without meta or exportType is unknown.
TEST(JSONImport, RefusesOtherShapes)
{
    L10n::Scope fr(u"fr"_s);
    const QString unknown = u"Ce fichier ne contient pas de scénario JSON ou LDJ reconnu."_s;
    // The duration messages quote the offending value: the number 0 appears as 0.0, and the string
    // 1 h appears as it was written.
    const std::pair<QString, QString> cases[] = {
        {uR"({"sessions":[]})"_s, unknown},
        {u"[1,2]"_s, unknown},
        {uR"("text")"_s, unknown},
        {uR"({"exportType":"student_instructions","sessions":{}})"_s, unknown},
        {uR"({"meta":[],"sessions":[]})"_s,
         u"Un scénario doit contenir un objet meta et une liste sessions."_s},
        {uR"({"exportType":"student_instructions","sessions":[{"title":"a"}]})"_s,
         u"Le fichier de consignes contient une séance invalide."_s},
        {uR"({"exportType":"student_instructions","sessions":[3]})"_s,
         u"Le fichier de consignes contient une séance invalide."_s},
        {uR"({"exportType":"student_instructions","sessions":[{"activities":[1]}]})"_s,
         u"Activité invalide."_s},
        {uR"({"activities":[1]})"_s, u"Séance LDJ invalide."_s},
        {uR"({"activities":[{"slas":{}}]})"_s,
         u"La séance LDJ doit contenir une liste d’activités."_s},
        {uR"({"activities":[{"slas":[null]}]})"_s, u"Activité LDJ invalide."_s},
        {uR"({"activities":[{"slas":[{"duration":0}]}]})"_s,
         u"Durée d’activité invalide : « 0.0 ». Indiquez un nombre positif de minutes."_s},
        {uR"({"activities":[{"slas":[{"duration":"1 h"}]}]})"_s,
         u"Durée d’activité invalide : « 1 h ». Indiquez un nombre positif de minutes."_s},
    };
    for (const auto &[json, message] : cases) {
        SCOPED_TRACE(json.toStdString());
        expectRefusal([&] { importJSON(json); }, message);
    }
    // Truncated JSON fails in parsing, before any shape is considered, and raises a different
    // exception type from the refusals above.
    EXPECT_THROW(importJSON(u"{\"meta\":"_s), JSONSyntaxError);
}

// Values of the wrong type are not refused here. The numeric root title stays a number in meta, a
// numeric session title becomes empty, and a missing session title gets the localised default. An
// activity's own title is ignored and its duration is set to 10.
TEST(JSONImport, StudentInstructions)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s = importJSON(uR"({"exportType":"student_instructions","title":12,
        "sessions":[{"title":3,"activities":[]},
                    {"activities":[{"instructions":"Lire","title":"ignored"},{"instructions":5}]}]})"_s);
    EXPECT_EQ(metaValue(s, u"name"_s), JSONValue(12));
    EXPECT_EQ(titles(s), QStringList({u""_s, u"Sans titre"_s}));
    const QList<Activity> activities = s.moments()[1].activities();
    ASSERT_EQ(activities.size(), 2);
    EXPECT_EQ(activities[0][u"instructions"_s], u"Lire"_s);
    EXPECT_EQ(activities[0][u"title"_s], u""_s);
    EXPECT_EQ(activities[0].fields.value(u"duration"_s), JSONValue(10));
    EXPECT_EQ(activities[1][u"instructions"_s], u""_s);

    const Scenario untitled =
        importJSON(uR"({"exportType":"student_instructions","sessions":[]})"_s);
    EXPECT_EQ(untitled.name(), u"Sans titre"_s);
}

// Covers the field mapping in one document. The upper-case extension in the file name must not
// prevent the import.
TEST(JSONImport, LDJMapsSessionsAndActivities)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s = importJSON(uR"({
        "description":"D","topic":"T","aims":"A","author":"Au","groupSize":30,
        "modeOfDelivery":"Blended","learningTime":90,
        "outcomes":[{"verb":"Analyser","details":"les sources"},"x"],
        "activities":[
          {"title":"Intro","teachingMethod":"Cours","notes":"N","resources":["a",3],
           "slas":[{"type":"Discussion","duration":45,"groupSize":5,"tutorAvailable":true,
                    "syncActivity":"true","onlineActivity":false,"assessmentType":"formative",
                    "description":"Desc","instructions":null,"studentInstructions":"S",
                    "resources":["a",3]},
                   {"duration":"45 min","groupSize":30,"studentInstructions":"S",
                    "tutorAvailable":"True","onlineActivity":true}]},
          {"slas":[{}]}]})"_s,
                                  u"export.LDJ"_s);
    EXPECT_EQ(s.name(), u""_s);
    EXPECT_EQ(metaText(s, u"description"_s), u"D"_s);
    EXPECT_EQ(metaText(s, u"command"_s), u"T"_s);
    EXPECT_EQ(metaText(s, u"personas"_s), u"A"_s);
    EXPECT_EQ(metaText(s, u"designers"_s), u"Au"_s);
    // The number 30 becomes text in its floating-point form, hence 30.0 and not 30.
    EXPECT_EQ(metaText(s, u"sizeClass"_s), u"30.0"_s);
    EXPECT_EQ(metaText(s, u"modeDelivery"_s), u"hybrid"_s);
    EXPECT_EQ(metaValue(s, u"learningMinutes"_s), JSONValue(90));
    EXPECT_EQ(metaValue(s, u"learningDays"_s), JSONValue(0));
    const JSONArray sliders = metaValue(s, u"sliders"_s).toArray();
    ASSERT_EQ(sliders.size(), 2);
    EXPECT_EQ(sliders[0].toObject().value(u"verb"_s), JSONValue(u"Analyser"_s));
    EXPECT_EQ(sliders[0].toObject().value(u"text"_s), JSONValue(u"les sources"_s));
    // An outcome that is not an object still produces a slider, with empty text, so the count
    // stays at two.
    EXPECT_EQ(sliders[1].toObject().value(u"text"_s), JSONValue(u""_s));

    EXPECT_EQ(titles(s), QStringList({u"Intro"_s, u"Séance 2"_s}));
    const Moment intro = s.moments()[0];
    EXPECT_EQ(intro[u"intentions"_s], u"Cours"_s);
    // Resources are appended to the notes after a blank line. The number 3 adds no text.
    EXPECT_EQ(intro[u"notes"_s], u"N\n\na"_s);

    const QList<Activity> a = intro.activities();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0][u"type"_s], u"discuss"_s);
    EXPECT_EQ(a[0].fields.value(u"duration"_s), JSONValue(45));
    EXPECT_EQ(a[0][u"groupMode"_s], u"subgroups"_s);
    // A real true for tutorAvailable gives undefined, whereas the capitalised string True in the
    // second activity does not count as true and gives independent. The lower-case string true is
    // accepted for syncActivity.
    EXPECT_EQ(a[0][u"teachingMode"_s], u"undefined"_s);
    EXPECT_EQ(a[0][u"syncMode"_s], u"sync"_s);
    EXPECT_EQ(a[0][u"locationMode"_s], u"onsite"_s);
    EXPECT_EQ(a[0][u"evaluationMode"_s], u"formative"_s);
    EXPECT_EQ(a[0][u"description"_s], u"Desc"_s);
    // A null instructions key is present, so it wins over studentInstructions and gives empty
    // text. The second activity has no such key and therefore takes S.
    EXPECT_EQ(a[0][u"instructions"_s], u""_s);
    EXPECT_EQ(a[0][u"notes"_s], u"a\n"_s);
    EXPECT_EQ(a[1][u"groupMode"_s], u"whole"_s);
    EXPECT_EQ(a[1][u"teachingMode"_s], u"independent"_s);
    EXPECT_EQ(a[1][u"syncMode"_s], u"async"_s);
    EXPECT_EQ(a[1][u"locationMode"_s], u"online"_s);
    EXPECT_EQ(a[1][u"instructions"_s], u"S"_s);
    EXPECT_EQ(a[1][u"type"_s], u"undefined"_s);
    EXPECT_EQ(onlyActivity(s, 1).fields.value(u"duration"_s), JSONValue(10));
}

// The activity size is compared with the session size, or with the root size if the session has
// none that can be read. With a root of 30, a size of 5 gives subgroups; a session size of "4"
// makes the same 5 whole, and "abc" falls back to 30 and gives subgroups again.
TEST(JSONImport, LDJGroupRule)
{
    // The sizes are raw JSON fragments, so a string value carries its own quotes. A null pointer
    // leaves the key out, which is not the same as an empty value.
    const struct
    {
        const char *rootSize;
        const char *sessionSize;
        const char *activity;
        const char *expected;
    } cases[] = {
        {"30", nullptr, R"("groupSize":5)", "subgroups"},
        {"30", nullptr, R"("groupSize":30)", "whole"},
        {"30", nullptr, R"("groupSize":1)", "individual"},
        {"30", nullptr, "", "individual"},
        {nullptr, nullptr, R"("groupSizeSameAsSession":true)", "individual"},
        {"30", nullptr, R"("groupSizeSameAsSession":"true")", "whole"},
        {"30", "\"4\"", R"("groupSize":5)", "whole"},
        {"30", "\"abc\"", R"("groupSize":5)", "subgroups"},
        {nullptr, nullptr, R"("groupSize":"3")", "whole"},
        {nullptr, "1", R"("groupSize":1.5)", "subgroups"},
        {"\"inf\"", nullptr, R"("groupSize":"0x10")", "individual"},
    };
    for (const auto &c : cases) {
        QString json = u"{"_s;
        if (c.rootSize)
            json += u"\"groupSize\":"_s + QString::fromUtf8(c.rootSize) + u',';
        // For the row with 30, "4" and 5 this builds
        // {"groupSize":30,"activities":[{"groupSize":"4","slas":[{"groupSize":5}]}]}.
        json += u"\"activities\":[{"_s;
        if (c.sessionSize)
            json += u"\"groupSize\":"_s + QString::fromUtf8(c.sessionSize) + u',';
        json += u"\"slas\":[{"_s + QString::fromUtf8(c.activity) + u"}]}]}"_s;
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(onlyActivity(importJSON(json))[u"groupMode"_s], QString::fromUtf8(c.expected));
    }
}

// The marker keys are ordinary unknown fields in a native file and are kept. In the other two
// shapes they must not reach the scenario, even though the input sets them.
TEST(JSONImport, MarkerKeysSurviveOnlyInNativeFiles)
{
    const QString markers =
        uR"("_lumetraMac":"someone-else","_lumetraStart":true,"_lumetraUpload":true)"_s;
    const QString foreign[] = {
        u"{"_s + markers + uR"(,"activities":[]})"_s,
        u"{"_s + markers + uR"(,"exportType":"student_instructions","sessions":[]})"_s,
    };
    for (const QString &json : foreign) {
        SCOPED_TRACE(json.toStdString());
        const Scenario s = importJSON(json);
        for (const QString &key : {u"_lumetraMac"_s, u"_lumetraStart"_s, u"_lumetraUpload"_s})
            EXPECT_FALSE(s.fields.contains(key)) << key.toStdString();
    }
    const Scenario native = importJSON(u"{"_s + markers + uR"(,"meta":{},"sessions":[]})"_s);
    EXPECT_TRUE(native.fields.contains(u"_lumetraMac"_s));
    EXPECT_TRUE(native.fields.contains(u"_lumetraStart"_s));
}

// json can report the size of the pretty-printed tree without the caller serialising it. The value
// must match a real serialisation of the decoded fields, not the length of the input, which is why
// the inputs differ in spacing and escapes.
TEST(JSONImport, NativeFilesGiveThePrettySizeOfWhatTheyDecodeTo)
{
    const std::pair<QByteArray, bool> cases[] = {
        {R"({"meta":{"name":"Été"},"sessions":[{"id":"m","activities":[{"id":"a","duration":30.0}]}]})",
         true},
        {" {\n\"sessions\" : [ ] , \"meta\" : { \"x\" : \"\\u00e9\\t\" } } ", true},
        // Repaired ids change the tree: its size must be counted afresh.
        {R"({"meta":{},"sessions":[{"activities":[{"duration":5}]}]})", false},
        // So do the student-instructions and LDJ readers.
        {R"({"exportType":"student_instructions","sessions":[]})", false},
    };
    for (const auto &[bytes, known] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // Starting at -2 separates a value that was never written from -1, which means the size is
        // not known.
        qsizetype prettySize = -2;
        const Scenario s = ScenarioImporter::json(bytes, nullptr, &prettySize);
        EXPECT_EQ(prettySize, known ? JSONValue(s.fields).toJson().size() : -1);
    }
}
