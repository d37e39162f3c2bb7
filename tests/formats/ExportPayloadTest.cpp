/*
 * Checks how a scenario travels inside an exported file: encoded in a JSON wrapper with a format
 * name and a checksum, and taken back only when that checksum matches. The HTML and Word tests
 * compute a CRC-32 over the document's content, store it in the wrapper and expect a refusal once
 * the content differs. The other tests hand the checksum straight to the decoder.
 */
#include "formats/ExportPayload.h"

#include "formats/StoredZip.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

const QString kScenario = u"{\"meta\":{\"name\":\"N\"},\"sessions\":[]}"_s;

// Puts raw JSON members, written without a leading or trailing comma, ahead of the scenario:
// "checksum":12 gives {"checksum":12,"scenario":{...}}.
QString payload(const QString &members)
{
    return u"{"_s + members + u",\"scenario\":"_s + kScenario + u'}';
}

} // namespace

TEST(ExportPayload, EncodesTheFixedWrapper)
{
    Scenario s = Scenario::blank();
    s.fields.insert(u"url"_s, u"a/b"_s);
    // The largest unsigned 32-bit value: held in a signed 32-bit integer it would come out as -1.
    const QString text = ExportPayload::encode(s, 4294967295u);
    EXPECT_TRUE(text.startsWith(
        u"{\"format\":\"lumetra-export\",\"version\":1,\"checksum\":4294967295,\"scenario\":{\n"_s));
    EXPECT_TRUE(text.contains(u"\"a/b\""_s));
    EXPECT_TRUE(text.endsWith(u"}}"_s));
    const std::optional<Scenario> back = ExportPayload::decode(text, 4294967295u);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fields.value(u"url"_s), JSONValue(u"a/b"_s));
    EXPECT_FALSE(ExportPayload::decode(text, 4294967294u));
}

TEST(ExportPayload, DecodingCases)
{
    // The version does not decide: 2 and none at all both pass. A checksum written as a string
    // counts as 0, so "123" fails against 123 and passes against 0, while a missing checksum fails
    // even against 0. The number 12.0 equals 12.
    const struct
    {
        QString text;
        quint32 checksum;
        bool accepted;
    } cases[] = {
        {payload(u"\"format\":\"lumetra-export\",\"version\":2,\"checksum\":12"_s), 12, true},
        {payload(u"\"format\":\"lumetra-export\",\"checksum\":12.0"_s), 12, true},
        {payload(u"\"format\":\"lumetra-export\",\"checksum\":\"123\""_s), 123, false},
        {payload(u"\"format\":\"lumetra-export\",\"checksum\":\"123\""_s), 0, true},
        {payload(u"\"format\":\"other-export\",\"checksum\":12"_s), 12, false},
        {payload(u"\"checksum\":12"_s), 12, false},
        {payload(u"\"format\":\"lumetra-export\""_s), 0, false},
        {u"{\"format\":\"lumetra-export\",\"checksum\":12}"_s, 12, false},
        {u"{\"format\":\"lumetra-export\",\"checksum\":12,\"scenario\":[1]}"_s, 12, false},
        {u"42"_s, 0, false},
        {u"\"lumetra-export\""_s, 0, false},
        {u"{\"format\":"_s, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ExportPayload::decode(c.text, c.checksum).has_value(), c.accepted);
    }
}

TEST(ExportPayload, RepeatedIdsAreRepairedAndMarkersDropped)
{
    const QString scenario = uR"({"_lumetraMac":{"id":"x"},"_lumetraUpload":true,
        "meta":{"name":"N"},"sessions":[
        {"id":"m","activities":[{"id":"a","duration":5},{"id":"a","duration":5}]},
        {"id":"m","activities":[]}]})"_s;
    const std::optional<Scenario> back = ExportPayload::decode(
        u"{\"format\":\"lumetra-export\",\"checksum\":7,\"scenario\":"_s + scenario + u'}', 7);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->fields.contains(u"_lumetraMac"_s));
    EXPECT_FALSE(back->fields.contains(u"_lumetraUpload"_s));
    const QList<Moment> moments = back->moments();
    ASSERT_EQ(moments.size(), 2);
    // Only inequality is required, so the test leaves open which of the two keeps its old id.
    EXPECT_NE(moments[0].id(), moments[1].id());
    const QList<Activity> activities = moments[0].activities();
    EXPECT_NE(activities[0].fields.value(u"id"_s), activities[1].fields.value(u"id"_s));
}

TEST(ExportPayload, HtmlNeedsMarkerScriptEndAndBody)
{
    const QString body = u"<body><main>\nx\n</main></body>"_s;
    // Covers the UTF-8 bytes from the opening body tag to the closing one, both included. The
    // payload sits in the head, so storing the checksum there leaves the checked bytes unchanged.
    const quint32 crc = StoredZip::crc32(body.toUtf8());
    const QString data = u"{\"format\":\"lumetra-export\",\"checksum\":"_s + QString::number(crc) +
                         u",\"scenario\":"_s + kScenario + u'}';
    const QString marker = ExportPayload::htmlMarker.toString();
    const QString page =
        u"<html><head>"_s + marker + data + u"</script></head>"_s + body + u"</html>"_s;
    EXPECT_TRUE(ExportPayload::html(page));
    // Each case edits its own copy, as replace changes a string in place, and spoils a single
    // piece.
    EXPECT_FALSE(ExportPayload::html(QString(page).replace(marker, u"<script>"_s)));
    EXPECT_FALSE(ExportPayload::html(QString(page).replace(u"</script>"_s, QString())));
    EXPECT_FALSE(ExportPayload::html(QString(page).replace(u"</body>"_s, QString())));
    EXPECT_FALSE(ExportPayload::html(QString(page).replace(u"<body>"_s, u"<BODY>"_s)));
}

TEST(ExportPayload, AWordDocumentPartPastTheEntryLimitDoesNotHideThePayload)
{
    // A Word export of some thousands of activities holds a document part of more than
    // 20,000,000 bytes, which is never inflated for the payload.
    QString document = u"<w:document><w:body>"_s;
    // With the tags around it the part comes to 20,000,042 bytes.
    document += QString(20'000'000, u'x') + u"</w:body></w:document>"_s;
    // A ZIP directory records the CRC-32 of an entry's uncompressed bytes, so this value can be
    // compared without inflating the part.
    const quint32 crc = StoredZip::crc32(document.toUtf8());
    const QString data = u"{\"format\":\"lumetra-export\",\"checksum\":"_s + QString::number(crc) +
                         u",\"scenario\":"_s + kScenario + u'}';
    const QList<StoredZip::Entry> entries = {{u"word/document.xml"_s, document},
                                             {ExportPayload::wordEntry.toString(), data}};
    const std::optional<Scenario> back = ExportPayload::word(StoredZip::deflated(entries));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), u"N"_s);
    // Tied to the part all the same.
    EXPECT_FALSE(ExportPayload::word(StoredZip::deflated(
        {{u"word/document.xml"_s, document + u' '}, {ExportPayload::wordEntry.toString(), data}})));
}
