/*
 * Checks how the records exchanged with the web service are read from and written to JSON, and the
 * texts and keys that go with them. A table pairs a complete sample of each record with its
 * optional keys and a function that reads and rewrites it. The parameterized tests derive variants
 * from that sample, with keys removed, set to null, given another type, added or reordered, and
 * expect either the same object back or "invalidResponse". The plain tests cover what one sample
 * cannot show: integer limits, the nested scenario, request bodies with members left out, error
 * messages in two languages and the account key.
 */
#include "site/account/SiteRecords.h"

#include "model/L10n.h"
#include "site/account/SiteRequests.h"
#include "support/site/account/SiteFixture.h"

#include <QRegularExpression>

#include <functional>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using RoundTrip = std::function<JSONValue(const JSONValue &)>;

// Hides the record type behind one function signature, so that unrelated records fit in the same
// table. An exception from fromJSON() passes through to the caller, which is how the tests see a
// refusal.
template <typename Record> RoundTrip through()
{
    return [](const JSONValue &value) { return Record::fromJSON(value).toJSON(); };
}

// One record as the service writes it, and which of its keys may be left out.
struct RecordCase
{
    // Also becomes the test's name suffix, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QByteArray json;
    // A key of the sample that is not listed here is tested as required, so a new optional member
    // has to be added in both places.
    QStringList optional;
    RoundTrip roundTrip;
};

// Lets GoogleTest print the name of a failing case instead of the raw bytes of the struct. It is
// found by argument-dependent lookup and so must stay in the namespace of RecordCase.
void PrintTo(const RecordCase &record, std::ostream *os) { *os << record.name; }

JSONObject parsed(const QByteArray &json) { return JSONValue::parse(json).toObject(); }

// A value of another JSON type than the member's.
JSONValue otherType(const JSONValue &value)
{
    // The replacements look convertible on purpose: a number becomes the text "12" and a boolean
    // the text "true", so a reader that quietly converts would be caught. Objects and null fall to
    // the default and become an array.
    switch (value.type()) {
    case JSONValue::Type::String:
        return 12;
    case JSONValue::Type::Number:
        return u"12"_s;
    case JSONValue::Type::Bool:
        return u"true"_s;
    case JSONValue::Type::Array:
        return JSONObject();
    default:
        return JSONArray();
    }
}

// The object's members written in the reverse of their sorted order.
QByteArray reversedText(const JSONObject &object)
{
    // The text is put together by hand because the object itself keeps its keys sorted. Prepending
    // turns the members a, b, c into c, b, a.
    QByteArrayList members;
    for (const auto &[key, value] : object)
        members.prepend(JSONValue(key).toJson() + ':' + value.toJson(JSONWriteOptions{false}));
    return '{' + members.join(',') + '}';
}

// Only whether the record could be read matters here; the JSON written back is dropped.
QString readOutcome(const RecordCase &record, const JSONValue &value)
{
    return outcome([&] { record.roundTrip(value); });
}

SiteOrganizationResponse organizationReply(const JSONValue &value)
{
    return SiteOrganizationResponse::fromJSON(value);
}

// Rebuilds the reply member by member, adding the optional ones only when they hold a value. A key
// that was absent or null thus stays out of the result, as the shared tests require.
JSONValue organizationRoundTrip(const JSONValue &value)
{
    const SiteOrganizationResponse reply = organizationReply(value);
    JSONObject o{{u"success"_s, reply.success}};
    if (reply.folder)
        o.insert(u"folder"_s, reply.folder->toJSON());
    if (reply.id)
        o.insert(u"id"_s, *reply.id);
    if (reply.organization)
        o.insert(u"organization"_s, reply.organization->toJSON());
    return o;
}

// Must stay above the table: objects of one source file are initialized in order, and two of the
// samples are concatenated from this one.
const QByteArray documentJSON = R"({"meta":{"title":"Écrire"},"sessions":[]})";

// Each sample must contain all keys of its record, the optional ones included and none of them
// null, since the tests only vary keys they find in it. Values must also be spelled the way they
// are written back: the client_uuid of SiteSaveRequest is in capitals because toJSON() writes it
// so.
const RecordCase records[] = {
    {"SiteUser",
     R"({"id":7,"username":"ana","email":"ana@example.test"})",
     {},
     through<SiteUser>()},
    {"SiteDesignSummary",
     R"({"id":3,"title":"Écrire","revision":2,"updatedAt":"2027-01-15T08:00:00Z",
         "createdAt":"2027-01-14T08:00:00Z","role":"viewer","owner":"bea","shared":true,
         "folderId":4,"isFavorite":false,"tags":["cycle 3","oral"]})",
     {u"createdAt"_s, u"role"_s, u"owner"_s, u"shared"_s, u"folderId"_s, u"isFavorite"_s,
      u"tags"_s},
     through<SiteDesignSummary>()},
    {"SiteDesign",
     R"({"id":3,"title":"Écrire","revision":2,"updatedAt":"2027-01-15T08:00:00Z","role":"editor",
         "document":)" +
         documentJSON + "}",
     {u"role"_s},
     through<SiteDesign>()},
    {"SiteRemoteFolder",
     R"({"id":4,"name":"Cycle 3","color":"teal"})",
     {},
     through<SiteRemoteFolder>()},
    {"SiteRemoteOrganization",
     R"({"designId":3,"folderId":4,"isFavorite":true,"tags":["a"]})",
     {u"designId"_s, u"folderId"_s, u"isFavorite"_s, u"tags"_s},
     through<SiteRemoteOrganization>()},
    {"SiteOrganizationResponse",
     R"({"success":true,"id":4,"folder":{"id":4,"name":"Cycle 3","color":"teal"},
         "organization":{"designId":3,"tags":[]}})",
     {u"id"_s, u"folder"_s, u"organization"_s},
     organizationRoundTrip},
    {"SiteMember",
     R"({"id":2,"username":"bea","role":"owner","email":"bea@example.test"})",
     {u"email"_s},
     through<SiteMember>()},
    {"SiteSharing",
     R"({"designId":3,"canManage":true,"members":[{"id":2,"username":"bea","role":"owner"}]})",
     {},
     through<SiteSharing>()},
    {"SiteParticipant",
     R"({"userId":2,"username":"bea","clientId":"c-1","focus":"moment:m1:title"})",
     {u"focus"_s},
     through<SiteParticipant>()},
    {"SitePresence",
     R"({"revision":5,"shared":true,"participants":[{"userId":2,"username":"bea","clientId":"c"}]})",
     {},
     through<SitePresence>()},
    {"SitePresenceRequest",
     R"({"design_id":3,"client_id":"6F2A4C1E-0D3B-4E5F-8A9B-1C2D3E4F5A6B","focus":"scenario::title",
         "leave":true})",
     {u"focus"_s, u"leave"_s},
     through<SitePresenceRequest>()},
    {"SiteSaveRequest",
     R"({"client_uuid":"6F2A4C1E-0D3B-4E5F-8A9B-1C2D3E4F5A6B","design_id":3,"expected_revision":2,
         "title":"Écrire","document":)" +
         documentJSON + "}",
     {u"design_id"_s, u"expected_revision"_s},
     through<SiteSaveRequest>()},
};

class RecordCoding : public ::testing::TestWithParam<RecordCase>
{
};

// Both sides are compared as parsed values, so spacing and key order in the sample play no part.
TEST_P(RecordCoding, CompleteRecordReadsAndWritesBackTheSameObject)
{
    const JSONObject base = parsed(GetParam().json);
    EXPECT_EQ(GetParam().roundTrip(base), JSONValue(base));
}

// Null counts as missing for a required key. For SiteUser, with three required keys, this makes
// six refused variants.
TEST_P(RecordCoding, RequiredKeyMissingOrNullMakesTheRecordUnreadable)
{
    const JSONObject base = parsed(GetParam().json);
    for (const QString &key : base.keys()) {
        if (GetParam().optional.contains(key))
            continue;
        SCOPED_TRACE(key.toStdString());
        JSONObject missing = base;
        missing.remove(key);
        EXPECT_EQ(readOutcome(GetParam(), missing), u"invalidResponse"_s);
        JSONObject null = base;
        null.insert(key, nullptr);
        EXPECT_EQ(readOutcome(GetParam(), null), u"invalidResponse"_s);
    }
}

// A null is accepted but not preserved: the record written back equals the one without the key. A
// record with no optional keys passes here without checking anything.
TEST_P(RecordCoding, OptionalKeyMissingOrNullReadsAsAbsent)
{
    const JSONObject base = parsed(GetParam().json);
    for (const QString &key : GetParam().optional) {
        SCOPED_TRACE(key.toStdString());
        JSONObject missing = base;
        missing.remove(key);
        EXPECT_EQ(GetParam().roundTrip(missing), JSONValue(missing));
        JSONObject null = base;
        null.insert(key, nullptr);
        EXPECT_EQ(GetParam().roundTrip(null), JSONValue(missing));
    }
}

// Optional keys are included: a value of the wrong type is an error and is not taken for an absent
// one.
TEST_P(RecordCoding, AnyKeyOfAnotherTypeMakesTheRecordUnreadable)
{
    const JSONObject base = parsed(GetParam().json);
    for (const QString &key : base.keys()) {
        SCOPED_TRACE(key.toStdString());
        JSONObject wrong = base;
        wrong.insert(key, otherType(base.value(key)));
        EXPECT_EQ(readOutcome(GetParam(), wrong), u"invalidResponse"_s);
    }
    // A valid record wrapped in an array is refused too, so the top level has to be the object
    // itself.
    EXPECT_EQ(readOutcome(GetParam(), JSONArray{JSONValue(base)}), u"invalidResponse"_s);
}

// Unknown members are dropped, not carried along: the result equals the original sample even
// though the input had more. The second check reads the same members from text in reverse order.
TEST_P(RecordCoding, UnknownKeysAndKeyOrderAreIgnored)
{
    const JSONObject base = parsed(GetParam().json);
    JSONObject extended = base;
    extended.insert(u"unknownKey"_s, JSONObject{{u"nested"_s, 1}});
    // Keys are matched exactly: another letter case is just another unknown key.
    extended.insert(base.keys().first().toUpper() + u"X"_s, u"?"_s);
    EXPECT_EQ(GetParam().roundTrip(extended), JSONValue(base));
    EXPECT_EQ(GetParam().roundTrip(JSONValue::parse(reversedText(base))), JSONValue(base));
}

INSTANTIATE_TEST_SUITE_P(Records, RecordCoding, ::testing::ValuesIn(records),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SiteRecords, IntegersMustBeExactJSONIntegers)
{
    // The value counts, not the spelling: 1e3 is the integer 1000 and is accepted. The largest
    // accepted number is 2^53 - 1. 2^53 itself is refused because 2^53 + 1, stored as a double,
    // rounds to the same number, so the two could not be told apart after parsing.
    const struct
    {
        QByteArray id;
        QString result;
    } cases[] = {
        {"1", u"ok"_s},
        {"1e3", u"ok"_s},
        {"-4", u"ok"_s},
        {"9007199254740991", u"ok"_s},
        // Beyond 2^53 a double no longer holds every integer: refused, never rounded.
        {"9007199254740992", u"invalidResponse"_s},
        {"9007199254740993", u"invalidResponse"_s},
        {"-9007199254740993", u"invalidResponse"_s},
        {"123456789012345678901234567890", u"invalidResponse"_s},
        {"1.5", u"invalidResponse"_s},
        {"\"12\"", u"invalidResponse"_s},
        {"true", u"invalidResponse"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.constData());
        const JSONValue value =
            JSONValue::parse(QByteArray("{\"id\":" + c.id + ",\"name\":\"a\",\"color\":\"b\"}"));
        EXPECT_EQ(outcome([&] { SiteRemoteFolder::fromJSON(value); }), c.result);
    }
    // Being accepted is not enough; the largest value must also arrive in the field without losing
    // a digit.
    EXPECT_EQ(SiteRemoteFolder::fromJSON(JSONValue::parse(R"({"id":9007199254740991,"name":"a",
                                                               "color":"b"})"))
                  .id,
              9007199254740991LL);
}

TEST(SiteRecords, DesignDocumentGoesThroughTheScenarioDecoding)
{
    const auto designWith = [](const QByteArray &document) {
        return JSONValue::parse(QByteArray(
            R"({"id":1,"title":"t","revision":1,"updatedAt":"u","document":)" + document + "}"));
    };
    // A document that the scenario decoding refuses is reported as "invalidResponse", the same as
    // a fault in the record around it. An object is not enough: one with an empty meta and no
    // sessions is refused.
    const struct
    {
        QByteArray document;
        QString result;
    } cases[] = {
        {documentJSON, u"ok"_s},
        {R"({"meta":{}})", u"invalidResponse"_s},
        {R"("text")", u"invalidResponse"_s},
        {R"([])", u"invalidResponse"_s},
        {R"(null)", u"invalidResponse"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document.constData());
        EXPECT_EQ(outcome([&] { SiteDesign::fromJSON(designWith(c.document)); }), c.result);
    }
    // Scenarios compare whole, view state included.
    SiteDesign a = SiteDesign::fromJSON(designWith(documentJSON));
    SiteDesign b = a;
    // Only the view state differs between the two copies, which is enough to make the designs
    // unequal.
    b.document.fields.insert(u"viewState"_s, JSONObject{{u"zoom"_s, 2}});
    EXPECT_FALSE(a == b);
}

// Matching is case-sensitive, and numbers, null and the empty text are refused. "owner" is refused
// here although the SiteMember sample above reads with it, so a member's role must not be put
// through this function.
TEST(SiteRecords, ShareRoleReadsOnlyItsTwoExactTexts)
{
    EXPECT_EQ(shareRoleFromJSON(u"viewer"_s), SiteShareRole::viewer);
    EXPECT_EQ(shareRoleFromJSON(u"editor"_s), SiteShareRole::editor);
    for (const JSONValue &refused : {JSONValue(u"owner"_s), JSONValue(u"Viewer"_s),
                                     JSONValue(u""_s), JSONValue(1), JSONValue()})
        EXPECT_EQ(outcome([&] { shareRoleFromJSON(refused); }), u"invalidResponse"_s);
    QStringList texts;
    for (SiteShareRole role : allShareRoles())
        texts.append(shareRoleText(role));
    EXPECT_EQ(texts, (QStringList{u"editor"_s, u"viewer"_s}));
}

QStringList keysOf(const JSONValue &value) { return value.toObject().keys(); }

TEST(SiteRequests, OptionalMembersAreLeftOutOrWrittenAsTheServiceExpects)
{
    // Both optional members are empty, so their keys must be left out of the body altogether, not
    // written as null.
    SitePresenceRequest presence{3, u"6f2a4c1e-0d3b-4e5f-8a9b-1c2d3e4f5a6b"_s, std::nullopt,
                                 std::nullopt};
    EXPECT_EQ(keysOf(presence.toJSON()), (QStringList{u"client_id"_s, u"design_id"_s}));
    presence.leave = true;
    EXPECT_EQ(presence.toJSON().toObject().value(u"leave"_s), JSONValue(true));

    // Parsed from small letters but expected in capitals and without braces, which is not what
    // QUuid::toString() gives by default. The writing side has to convert, and the text of the
    // request depends on it.
    const QUuid id = QUuid::fromString(u"6f2a4c1e-0d3b-4e5f-8a9b-1c2d3e4f5a6b"_s);
    const SiteSaveRequest first{id, std::nullopt, std::nullopt, u"Écrire"_s,
                                Scenario(parsed(documentJSON))};
    const JSONObject body = first.toJSON().toObject();
    EXPECT_EQ(body.keys(), (QStringList{u"client_uuid"_s, u"document"_s, u"title"_s}));
    EXPECT_EQ(body.value(u"client_uuid"_s), JSONValue(u"6F2A4C1E-0D3B-4E5F-8A9B-1C2D3E4F5A6B"_s));
    EXPECT_EQ(SiteSaveRequest::fromJSON(body), first);
    JSONObject notUUID = body;
    // The same 32 digits without hyphens: only the hyphenated form is accepted as an identifier.
    notUUID.insert(u"client_uuid"_s, u"6F2A4C1E0D3B4E5F8A9B1C2D3E4F5A6B"_s);
    EXPECT_EQ(outcome([&] { SiteSaveRequest::fromJSON(notUUID); }), u"invalidResponse"_s);
}

TEST(SiteRequests, OrganizationBodiesWriteFolderIdOnlyWhenAskedTo)
{
    const auto request = [](QString action) {
        SiteOrganizationRequest r;
        r.action = std::move(action);
        return r;
    };
    SiteOrganizationRequest create = request(u"create_folder"_s);
    create.name = u"Cycle 3"_s;
    create.color = u"teal"_s;
    create.autoNumber = true;
    // Set without includeFolderId, so the expected body has no folderId: a folder number alone
    // does not get written.
    create.folderId = 7;
    SiteOrganizationRequest remove = request(u"delete_folder"_s);
    remove.id = 4;
    SiteOrganizationRequest place = request(u"set_organization"_s);
    place.designId = 3;
    // With this flag set, folderId is written even when empty, as null. That gives three distinct
    // bodies: no key, null as in place, and 4 as in placed.
    place.includeFolderId = true;
    // False and the empty list are values, not absence, so both must appear in the body.
    place.favorite = false;
    place.tags = QStringList();
    SiteOrganizationRequest placed = place;
    placed.folderId = 4;
    SiteOrganizationRequest several = request(u"tag"_s);
    several.designIds = QList<qint64>{1, 2};
    several.tag = u"oral"_s;

    const struct
    {
        SiteOrganizationRequest request;
        QByteArray json;
    } cases[] = {
        {create, R"({"action":"create_folder","autoNumber":true,"color":"teal","name":"Cycle 3"})"},
        {remove, R"({"action":"delete_folder","id":4})"},
        {place,
         R"({"action":"set_organization","designId":3,"favorite":false,"folderId":null,"tags":[]})"},
        {placed,
         R"({"action":"set_organization","designId":3,"favorite":false,"folderId":4,"tags":[]})"},
        {several, R"({"action":"tag","designIds":[1,2],"tag":"oral"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json.constData());
        EXPECT_EQ(c.request.toJSON(), JSONValue::parse(c.json));
    }
}

TEST(SiteSyncErrors, MessagesComeFromTheTablesAndServiceTextsStayAsSent)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        L10n::Scope scope(language);
        SCOPED_TRACE(language.toStdString());
        // The service's text contains %1 and %@, which look like placeholders. They must come
        // through unchanged, so the message may not be run through argument substitution.
        const QString sent = u"Le titre « %1 » est déjà pris à 100 %@."_s;
        EXPECT_EQ(SiteSyncError::rejected(sent).message(), sent);
        // Kinds are walked as integers up to the last one named here. A kind added after it stays
        // untested until this bound is moved, and the same holds for the two loops below.
        for (int kind = 1; kind <= int(SiteSyncError::Kind::organizationUnavailable); ++kind)
            EXPECT_FALSE(SiteSyncError(SiteSyncError::Kind(kind)).message().isEmpty());
    }
    {
        L10n::Scope scope(u"fr"_s);
        EXPECT_EQ(SiteSyncError(SiteSyncError::Kind::forbidden).message(),
                  u"Votre compte n’autorise pas cette opération. Vos changements restent sur cet "
                  u"ordinateur."_s);
    }
    // Stays in force to the end of the test. In the loops below, a French scope covers it for the
    // rest of one iteration and gives way to English again when it is destroyed.
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(SiteSyncError(SiteSyncError::Kind::forbidden).message(),
              u"Your account does not allow this operation. Your changes stay on this computer."_s);
    for (int kind = 0; kind <= int(SiteAuthError::Kind::identityChanged); ++kind) {
        // The English text has to be taken before the French scope opens. Identical texts in both
        // languages fail the comparison, so a kind without its own translation is noticed.
        const QString english = SiteAuthError(SiteAuthError::Kind(kind)).message();
        L10n::Scope french(u"fr"_s);
        EXPECT_NE(english, SiteAuthError(SiteAuthError::Kind(kind)).message()) << kind;
    }
    for (int kind = 1; kind <= int(SiteSyncError::Kind::organizationUnavailable); ++kind) {
        const QString english = SiteSyncError(SiteSyncError::Kind(kind)).message();
        L10n::Scope french(u"fr"_s);
        EXPECT_NE(english, SiteSyncError(SiteSyncError::Kind(kind)).message()) << kind;
    }
    // Two rejections are equal only if the service's texts are equal, not merely because they are
    // of the same kind.
    EXPECT_EQ(SiteSyncError::rejected(u"a"_s), SiteSyncError::rejected(u"a"_s));
    EXPECT_FALSE(SiteSyncError::rejected(u"a"_s) == SiteSyncError::rejected(u"b"_s));
}

TEST(SiteSyncAPIKeys, AccountKeyIsTheHexSHA256OfTheText)
{
    // The well-known SHA-256 result for "abc" fixes the algorithm, the encoding of the text and
    // the lower-case hexadecimal form all at once.
    EXPECT_EQ(SiteSyncAPI::accountKey(u"abc"_s),
              u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    const QRegularExpression hex(QRegularExpression::anchoredPattern(u"[0-9a-f]{64}"_s));
    // An empty text still gives a full key of 64 digits. The anchored pattern has to match the
    // whole key, so extra characters would fail.
    EXPECT_TRUE(hex.match(SiteSyncAPI::accountKey(QString())).hasMatch());
    const QString key = SiteSyncAPI::accountKey(u"https://lumetra.eu#user:7"_s);
    EXPECT_NE(key, SiteSyncAPI::accountKey(u"https://lumetra.eu#user:8"_s));
    // The text is hashed as given, without normalizing the address: a single slash before the #
    // gives another key. Callers must therefore spell the same account the same way each time.
    EXPECT_NE(key, SiteSyncAPI::accountKey(u"https://lumetra.eu/#user:7"_s));
}

} // namespace
