/*
 * Checks how a scenario is decoded from a JSON value or from raw bytes, in a lenient mode that
 * repairs ids and a strict mode that refuses what a proposal may not contain. Many tests build an
 * input with validActivity and proposal, damage one field, and compare the text returned by
 * failure with an expected message. An empty text stands for success, so one comparison covers
 * both accepted and refused input. Tests that look at the decoded result call Scenario::decode
 * directly and check ids, values and shared storage. Message texts depend on the language in
 * force, so they are compared inside an L10n::Scope.
 */
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <limits>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The messages are compared whole, so a change to their wording, accents or typographic
// apostrophes has to be made here as well.
const QString rootMessage = u"Un scénario doit contenir un objet meta et une liste sessions."_s;
const QString momentMessage = u"Chaque moment doit contenir une liste activities."_s;
const QString activityMessage = u"Activité invalide."_s;
const QString idMessage = u"Chaque moment et activité doit avoir un identifiant unique."_s;
const QString durationMessage =
    u"La durée d’une activité doit être comprise entre 0 et 100 000 minutes (0 exclu)."_s;
const QString textsMessage = u"Description, consignes ou compétences manquantes."_s;
const QString aiasMessage = u"Niveau AIAS invalide."_s;
const QString proposalMessage = u"La proposition doit avoir un titre, un moment et une activité."_s;

// Parsing happens before failure is entered, so a malformed literal in a test ends in an exception
// instead of passing for a refusal by the decoder.
JSONValue json(const QByteArray &text) { return JSONValue::parse(text); }

// The message of the ScenarioError thrown by decoding, or "" when it succeeds.
QString failure(const JSONValue &value, bool strict)
{
    // The scope has to cover both the decoding and the reading of the message, so the French text
    // comes out whichever of the two picks the language.
    L10n::Scope fr(u"fr"_s);
    try {
        // Only ScenarioError is turned into text. Another exception type leaves the function and
        // fails the test.
        Scenario::decode(value, strict);
    } catch (const ScenarioError &error) {
        return error.message();
    }
    return QString();
}

// A proposal that passes every strict check.
JSONObject validActivity(const QString &id)
{
    // The default fields of a blank activity already pass the strict checks on codes, texts and
    // AIAS, so a test that breaks one field knows which check must answer.
    JSONObject a = Activity::blank().fields;
    a.insert(u"id"_s, id);
    return a;
}

// Wraps one activity in an otherwise acceptable document. The activity's id must not be "m1",
// because moments and activities share one set of ids and strict mode would then report the
// repeated id instead of the fault under test.
JSONValue proposal(const JSONObject &activity)
{
    JSONObject moment = Moment::blank(u"M"_s).fields;
    moment.insert(u"id"_s, u"m1"_s);
    moment.insert(u"activities"_s, JSONArray{activity});
    Scenario s = Scenario::blank();
    // Strict mode refuses a blank title, so the name is filled in. The edit is made in place,
    // which relies on Scenario::blank supplying meta as an object.
    s.fields[u"meta"_s].mutableObject()->insert(u"name"_s, u"Atelier"_s);
    s.setMoments({Moment(moment)});
    return s.fields;
}

// Ids come out in document order, each moment before its own activities, which lets a test refer
// to them by position: 0 is the first moment, 1 its first activity.
QStringList allIds(const Scenario &s)
{
    QStringList ids;
    for (const Moment &m : s.moments()) {
        ids.append(m.id());
        for (const Activity &a : m.activities())
            ids.append(a.id());
    }
    return ids;
}

bool isNewId(const QString &id)
{
    // Generated ids are upper-case UUIDs without braces. Fixture ids such as "M" or "a3-1" cannot
    // match, so a match proves that the id was replaced.
    static const QRegularExpression pattern(
        u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return pattern.match(id).hasMatch();
}

} // namespace

TEST(ScenarioDecode, RefusesBadStructureInBothModes)
{
    struct Case
    {
        const char *json;
        const QString &message;
    } const cases[] = {
        {"{}", rootMessage},
        {"[]", rootMessage},
        {R"("x")", rootMessage},
        {R"({"sessions":[]})", rootMessage},
        {R"({"meta":[],"sessions":[]})", rootMessage},
        {R"({"meta":{},"sessions":{}})", rootMessage},
        {R"({"meta":{}})", rootMessage},
        {R"({"meta":{},"sessions":[{}]})", momentMessage},
        {R"({"meta":{},"sessions":[{"id":"m","activities":null}]})", momentMessage},
        {R"({"meta":{},"sessions":[3]})", momentMessage},
        {R"({"meta":{},"sessions":[{"id":"m","activities":[2]}]})", activityMessage},
        {R"({"meta":{},"sessions":[{"id":"m","activities":[null, {"id":"a","duration":5}]}]})",
         activityMessage},
    };
    // Structure is checked before ids: the moment {} has no id either, yet strict mode must still
    // report its missing activities list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        for (bool strict : {false, true})
            EXPECT_EQ(failure(json(c.json), strict), c.message);
    }
}

TEST(ScenarioDecode, RefusesDurationsOutsideTheRangeInBothModes)
{
    // These sit just outside the range or have the wrong type: 0 is the excluded lower bound,
    // 100000.5 is just over the upper one, and "30" is a string even though it reads as a number.
    // They are built as values because JSON text has no way to write infinity or NaN.
    const JSONValue invalid[] = {0,
                                 -5,
                                 100000.5,
                                 u"30"_s,
                                 nullptr,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
    for (const JSONValue &duration : invalid) {
        // The row index names the failing case, for example 1 for -5, because NaN and infinity
        // have no JSON form to print.
        SCOPED_TRACE(&duration - invalid);
        JSONObject activity = validActivity(u"a1"_s);
        activity.insert(u"duration"_s, duration);
        for (bool strict : {false, true})
            EXPECT_EQ(failure(proposal(activity), strict), durationMessage);
    }
    // The upper bound itself is allowed, and fractions down to 0.5 are accepted as they are.
    for (const double duration : {100000.0, 0.5, 45.0}) {
        JSONObject activity = validActivity(u"a1"_s);
        activity.insert(u"duration"_s, duration);
        for (bool strict : {false, true})
            EXPECT_EQ(failure(proposal(activity), strict), QString()) << duration;
    }

    // Lenient mode repairs ids but does not fill in a duration, so leaving the field out is
    // refused just like a bad value.
    JSONObject withoutDuration = validActivity(u"a1"_s);
    withoutDuration.remove(u"duration"_s);
    EXPECT_EQ(failure(proposal(withoutDuration), false), durationMessage);
    EXPECT_EQ(failure(json(R"({"meta":{},"sessions":[{"id":"m","activities":[{}]}]})"), false),
              durationMessage)
        << "an empty activity is not given the default duration";
}

TEST(ScenarioDecode, LenientRepairsMissingAndRepeatedIdsFirstHolderKeepsIt)
{
    // In document order the nine ids are M, A, M, M, 42, missing, empty, A and missing. Moments
    // and activities draw on one set, so the first M and the first A stay and the other seven are
    // replaced.
    const JSONValue input = json(R"({"meta":{"name":"x"},"extra":{"k":1},"sessions":[
        {"id":"M","title":"first","activities":[{"id":"A","duration":5,"type":"unknown"},
                                                 {"id":"M","duration":5}]},
        {"id":"M","title":"second","activities":[{"id":42,"duration":5},{"duration":5},
                                                  {"id":"","duration":5},{"id":"A","duration":5}]},
        {"title":"third","activities":[]}
    ]})");
    const JSONValue before = input;
    const Scenario s = Scenario::decode(input);

    const QStringList ids = allIds(s);
    ASSERT_EQ(ids.size(), 9);
    EXPECT_EQ(ids[0], u"M"_s);
    EXPECT_EQ(ids[1], u"A"_s);
    for (qsizetype i = 2; i < ids.size(); ++i)
        EXPECT_TRUE(isNewId(ids[i])) << i << ' ' << ids[i].toStdString();
    // The new ids must also differ from one another and from the two that were kept.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());

    // Nothing but the repaired ids changes.
    EXPECT_EQ(s.moment(1)->fields.value(u"title"_s), JSONValue(u"second"_s));
    EXPECT_EQ(s.activity(0, 0)->fields.value(u"type"_s), JSONValue(u"unknown"_s));
    EXPECT_EQ(s.fields.value(u"extra"_s), json(R"({"k":1})"));
    // Putting the original moments back must give the input again, which shows that nothing
    // outside sessions was altered. The title and type checks above sample the inside.
    Scenario restored = s;
    restored.setMoments(Scenario(*before.object()).moments());
    EXPECT_EQ(restored.fields, *before.object());
    EXPECT_EQ(input, before) << "the input is never modified";
}

TEST(ScenarioDecode, IdsEqualUnderCanonicalEquivalenceAreRepeated)
{
    // The moment's id is the single character U+00E9 and the activity's is "e" followed by the
    // combining accent U+0301. The code units differ but the text is canonically equivalent, so a
    // plain string comparison would miss the repetition.
    const QByteArray text =
        u"{\"meta\":{},\"sessions\":[{\"id\":\"\u00e9\",\"activities\":[{\"id\":\"e\u0301\",\"duration\":5}]}]}"_s
            .toUtf8();
    const Scenario s = Scenario::decode(json(text));
    EXPECT_TRUE(isNewId(s.activity(0, 0)->id()));
    EXPECT_EQ(failure(json(text), true), idMessage);
}

TEST(ScenarioDecode, StrictRefusesRepeatedIdsBeforeTheDurationCheck)
{
    // Several rows carry a second fault, such as a duration of 0 or "x", and all of them lack a
    // title. Strict mode must still name the id, so that check comes before the duration and title
    // checks.
    const char *documents[] = {
        R"({"meta":{},"sessions":[{"id":"M","activities":[]},{"id":"M","activities":[]}]})",
        R"({"meta":{},"sessions":[{"id":"M","activities":[{"id":"M","duration":0}]}]})",
        R"({"meta":{},"sessions":[{"id":"M","activities":[{"id":42,"duration":"x"}]}]})",
        R"({"meta":{},"sessions":[{"activities":[]}]})",
        R"({"meta":{},"sessions":[{"id":"M","activities":[{}]}]})",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(failure(json(document), true), idMessage);
    }
}

TEST(ScenarioDecode, StrictChecksCodesTextsAndAiasInOrder)
{
    struct Case
    {
        const char16_t *key;
        JSONValue value; // null here means: remove the key
        QString message;
    };
    // The placeholder takes the field's key, so a bad syncMode ends in "pour syncMode.".
    const QString codeMessage = u"Valeur pédagogique invalide pour %1."_s;
    // Codes must be strings from the accepted set, and case counts: "Onsite" is refused. A
    // description may be empty but not absent, and tools must be a list, though its elements may
    // be of other types. A specified AIAS needs a whole level, so 2.5 and 6 fail while 5 passes;
    // with not_applicable the level is not looked at.
    const Case cases[] = {
        {u"type", u"Lire"_s, codeMessage.arg(u"type"_s)},
        {u"type", nullptr, codeMessage.arg(u"type"_s)},
        {u"groupMode", u"onsite"_s, codeMessage.arg(u"groupMode"_s)},
        {u"teachingMode", 3, codeMessage.arg(u"teachingMode"_s)},
        {u"syncMode", u""_s, codeMessage.arg(u"syncMode"_s)},
        {u"locationMode", u"Onsite"_s, codeMessage.arg(u"locationMode"_s)},
        {u"evaluationMode", u"Aucune"_s, codeMessage.arg(u"evaluationMode"_s)},
        {u"description", nullptr, textsMessage},
        {u"instructions", JSONArray(), textsMessage},
        {u"tools", u"a, b"_s, textsMessage},
        {u"aias", nullptr, aiasMessage},
        {u"aias", json(R"({"status":"specified","level":2.5})"), aiasMessage},
        {u"aias", json(R"({"status":"specified","level":6})"), aiasMessage},
        {u"aias", json(R"({"status":"specified"})"), aiasMessage},
        {u"aias", json(R"({"status":"sometimes"})"), aiasMessage},
        {u"aias", json(R"(["specified"])"), aiasMessage},
        {u"aias", json(R"({"status":"specified","level":5})"), QString()},
        {u"aias", json(R"({"status":"not_applicable","level":"n/a"})"), QString()},
        {u"aias", json(R"({"status":"undecided"})"), QString()},
        {u"description", u""_s, QString()},
        {u"tools", json(R"([1, "x"])"), QString()},
        {u"type", u"collaborate"_s, QString()},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        SCOPED_TRACE(key.toStdString() + " = " + c.value.toJson({false}).toStdString());
        // Each row starts from a fresh valid activity, so a fault from one row cannot hide the
        // next.
        JSONObject activity = validActivity(u"a1"_s);
        if (c.value.isNull())
            activity.remove(key);
        else
            activity.insert(key, c.value);
        EXPECT_EQ(failure(proposal(activity), true), c.message);
        EXPECT_EQ(failure(proposal(activity), false), QString()) << "lenient mode keeps it";
    }

    // A wrong code is reported before missing texts, and both before the AIAS level.
    JSONObject several = validActivity(u"a1"_s);
    several.remove(u"aias"_s);
    several.remove(u"tools"_s);
    EXPECT_EQ(failure(proposal(several), true), textsMessage);
    // All three faults are now present at once, and the code is the one reported.
    several.insert(u"syncMode"_s, u"x"_s);
    EXPECT_EQ(failure(proposal(several), true), codeMessage.arg(u"syncMode"_s));
}

TEST(ScenarioDecode, StrictNeedsATitleAMomentAndAnActivity)
{
    // The untouched proposal passes, so the refusals below come from what each case changes.
    EXPECT_EQ(failure(proposal(validActivity(u"a"_s)), true), QString());

    JSONValue spaces = proposal(validActivity(u"a"_s));
    // A title made only of spaces and line breaks counts as missing in strict mode, while lenient
    // mode accepts it.
    spaces.mutableObject()->operator[](u"meta"_s).mutableObject()->insert(u"name"_s, u"   \n"_s);
    EXPECT_EQ(failure(spaces, true), proposalMessage);
    EXPECT_EQ(failure(spaces, false), QString());

    // The rows lack a title, a moment, an activity or a mix of these, and the message is the same
    // for each. Lenient mode accepts them all, so an unfinished scenario can still be opened.
    const char *documents[] = {
        R"({"meta":{},"sessions":[]})",
        R"({"meta":{"name":"Atelier"},"sessions":[]})",
        R"({"meta":{"name":"Atelier"},"sessions":[{"id":"m","activities":[]}]})",
        R"({"meta":{"name":7},"sessions":[{"id":"m","activities":[]}]})",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        EXPECT_EQ(failure(json(document), true), proposalMessage);
        EXPECT_EQ(failure(json(document), false), QString());
    }
}

TEST(ScenarioDecode, LenientDecodingIsStableAndCopiesNothingWhenIdsAreUnique)
{
    // Only the last activity, with duration 7, lacks an id, so m2 is the one moment that needs a
    // repair.
    const JSONValue input = json(R"({"meta":{"name":"x"},"sessions":[
        {"id":"m1","activities":[{"id":"a1","duration":5}]},
        {"id":"m2","activities":[{"id":"a2","duration":5},{"duration":7}]}]})");
    const Scenario once = Scenario::decode(input);
    // The ids made by the first pass are now unique. Equality shows that no new ones are
    // generated, and shared storage shows that the fields were handed back without a copy.
    const Scenario twice = Scenario::decode(JSONValue(once.fields));
    EXPECT_EQ(twice, once);
    EXPECT_TRUE(twice.fields.isSharedWith(once.fields));

    // Only the repaired moment is rebuilt; the others stay shared with the input.
    const JSONArray &in = *input.object()->find(u"sessions"_s)->array();
    const JSONArray &out = *once.fields.find(u"sessions"_s)->array();
    EXPECT_TRUE(out.at(0).object()->isSharedWith(*in.at(0).object()));
    EXPECT_FALSE(out.at(1).object()->isSharedWith(*in.at(1).object()));
    // Inside the rebuilt moment, a2 keeps its storage, because only its neighbour without an id
    // had to change.
    const JSONArray &outActivities = *out.at(1).object()->find(u"activities"_s)->array();
    const JSONArray &inActivities = *in.at(1).object()->find(u"activities"_s)->array();
    EXPECT_TRUE(outActivities.at(0).object()->isSharedWith(*inActivities.at(0).object()));
}

TEST(ScenarioDecode, BytesAreLimitedBeforeParsing)
{
    const QByteArray document = R"({"meta":{},"sessions":[]})";
    QByteArray exact = document;
    // Spaces after the root value are valid JSON, so the padding brings the document exactly to
    // the limit and it must still be accepted.
    exact.append(QByteArray(Scenario::maxDocumentBytes - document.size(), ' '));
    ASSERT_EQ(exact.size(), Scenario::maxDocumentBytes);
    EXPECT_NO_THROW(Scenario::decode(QByteArrayView(exact)));

    // Not JSON at all: refused by its size, never parsed.
    const QByteArray tooLarge(Scenario::maxDocumentBytes + 1, 'x');
    L10n::Scope fr(u"fr"_s);
    // The input is one byte over the limit and its filler would not parse, so the size message can
    // only appear if the size is checked first.
    try {
        Scenario::decode(QByteArrayView(tooLarge));
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioError &error) {
        EXPECT_EQ(error.message(), u"Le document dépasse 20 Mo."_s);
    }
}

TEST(ScenarioDecode, BytesUseTheParserAndTheMode)
{
    // A truncated text surfaces as the parser's own error type, not as a ScenarioError.
    EXPECT_THROW(Scenario::decode(QByteArrayView("{\"meta\":")), JSONSyntaxError);
    const QByteArray repeated =
        R"({"meta":{"name":"T"},"sessions":[{"id":"x","activities":[{"id":"x","duration":1}]}]})";
    // The id "x" is used twice. Without a mode argument the bytes are decoded leniently and the id
    // is repaired; passing true makes the same bytes fail.
    EXPECT_NO_THROW(Scenario::decode(QByteArrayView(repeated)));
    EXPECT_THROW(Scenario::decode(QByteArrayView(repeated), true), ScenarioError);
}

TEST(ScenarioDecode, MessagesFollowTheInterfaceLanguage)
{
    L10n::Scope en(u"en"_s);
    // The failure helper cannot be used here because it switches to French itself.
    const auto message = [](const JSONValue &value, bool strict) {
        try {
            Scenario::decode(value, strict);
        } catch (const ScenarioError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(message(json("{}"), false),
              u"A scenario must contain a meta object and a sessions list."_s);
    JSONObject activity = validActivity(u"a"_s);
    activity.insert(u"type"_s, u"Lire"_s);
    EXPECT_EQ(message(proposal(activity), true), u"Invalid pedagogical value for type."_s);
    // The wrong type is still in place, so this also shows that the duration is checked before the
    // codes.
    activity.insert(u"duration"_s, 0);
    EXPECT_EQ(message(proposal(activity), true),
              u"An activity’s duration must be between 0 and 100,000 minutes (0 excluded)."_s);
}

TEST(ScenarioDecode, LargeDocumentWithRepeatedIds)
{
    // 60,000 activities, every tenth one repeating its moment's id.
    JSONArray sessions;
    // Ten of each moment's 100 activities reuse its id, which makes 6,000 ids to replace. The
    // descriptions alone add 12 million characters, and the whole text must stay under the byte
    // limit to be decoded.
    for (int m = 0; m < 600; ++m) {
        JSONArray activities;
        for (int a = 0; a < 100; ++a) {
            const QString id = a % 10 == 0 ? u"m%1"_s.arg(m) : u"a%1-%2"_s.arg(m).arg(a);
            activities.append(JSONObject{
                {u"id"_s, id}, {u"duration"_s, 5}, {u"description"_s, QString(200, u'x')}});
        }
        sessions.append(JSONObject{{u"id"_s, u"m%1"_s.arg(m)}, {u"activities"_s, activities}});
    }
    const JSONValue input = JSONObject{{u"meta"_s, JSONObject()}, {u"sessions"_s, sessions}};
    // Going through bytes runs the size check, the parser and the id repair on the same large
    // document.
    const Scenario s = Scenario::decode(QByteArrayView(input.toJson()));
    EXPECT_EQ(s.activityCount(), 60000);
    EXPECT_EQ(s.duration(), 300000);
    // 600 moments and 60,000 activities make 60,600 ids, and all must be distinct after the
    // repair.
    const QStringList ids = allIds(s);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 60600);
    EXPECT_EQ(s.activity(3, 1)->id(), u"a3-1"_s);
    EXPECT_TRUE(isNewId(s.activity(3, 0)->id()));
}
