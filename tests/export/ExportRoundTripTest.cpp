/*
 * Exports random scenarios as HTML and Word files and imports them again, expecting an equal
 * scenario each time. Both formats hold the content twice, as visible text and as a payload with
 * keys the text does not show, so a missing viewState after import tells that the visible text was
 * used. The seeds are fixed, which makes a failure repeatable. The later tests edit the exported
 * bytes to check which of the two copies wins.
 */
#include "export/ScenarioExporter.h"
#include "formats/ImportZip.h"
#include "formats/StoredZip.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTrip.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Texts that trip writers: markup, entities, a script end, lone CRs, math, links, non-BMP.
const QString kPieces[] = {u"Lire"_s,
                           u"<b>"_s,
                           u"&amp;"_s,
                           u"</script>"_s,
                           u"a\rb"_s,
                           u"\"q\""_s,
                           u"$x^2$"_s,
                           u"$$\ny\n$$"_s,
                           u"- item"_s,
                           u"1. un"_s,
                           u"[l](https://e.org/?a&b)"_s,
                           u"😀"_s,
                           u"</body>"_s,
                           u"-"_s,
                           u"  "_s,
                           u"\n\n"_s,
                           u"'"_s};

// Joins zero to four pieces, as the upper bound of bounded is exclusive, each followed by a space.
// Zero pieces give an empty text, so empty titles and notes are covered too.
QString randomText(QRandomGenerator &random)
{
    QString text;
    const int count = random.bounded(0, 5);
    for (int i = 0; i < count; ++i)
        text += kPieces[random.bounded(int(std::size(kPieces)))] + u' ';
    return text;
}

Scenario randomScenario(QRandomGenerator &random)
{
    Scenario s = Scenario::blank();
    // meta is a copy: the changes reach the scenario only with the insert below.
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, QString(u"Scénario "_s + randomText(random)));
    meta.insert(u"description"_s, randomText(random));
    meta.insert(u"learningDays"_s, random.bounded(0, 3));
    s.fields.insert(u"meta"_s, meta);
    // Keys no visible content shows: only the payload can bring them back.
    s.fields.insert(u"viewState"_s, JSONObject{{u"zoom"_s, random.bounded(1, 4)}});
    const QString types[] = {u"read"_s, u"practice"_s, u""_s, u"debate"_s};
    QList<Moment> moments;
    for (int m = random.bounded(0, 4); m > 0; --m) {
        Moment moment = Moment::blank(randomText(random));
        moment.fields.insert(u"notes"_s, randomText(random));
        QList<Activity> activities;
        for (int a = random.bounded(0, 4); a > 0; --a) {
            Activity activity = Activity::blank();
            activity.fields.insert(u"title"_s, randomText(random));
            activity.fields.insert(u"instructions"_s, randomText(random));
            activity.fields.insert(u"type"_s, types[random.bounded(4)]);
            // Half-minute steps from 0.5 to 99.5: a draw of 15 gives 7.5.
            activity.fields.insert(u"duration"_s, random.bounded(1, 200) / 2.0);
            activities.append(activity);
        }
        moment.setActivities(activities);
        moments.append(moment);
    }
    s.setMoments(moments);
    // Returns the decoded form, the one an import yields, so that a comparison does not fail over
    // differences decode itself makes.
    return Scenario::decode(JSONValue(s.fields), false);
}

} // namespace

class ExportRoundTrip : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
};

TEST_F(ExportRoundTrip, ExportedFilesImportAsTheSameScenario)
{
    QRandomGenerator random(2107);
    for (int round = 0; round < 40; ++round) {
        const Scenario original = randomScenario(random);
        SCOPED_TRACE(QString::fromUtf8(JSONValue(original.fields).toJson()).toStdString());
        for (const auto &[format, name] : {std::pair{ScenarioFormat::html, u"s.html"_s},
                                           std::pair{ScenarioFormat::word, u"s.docx"_s}}) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = test::exported(original, format);
            EXPECT_EQ(ScenarioImporter::decode(bytes, name), original);
        }
        // The importer folds line ends before the payload is checked.
        QByteArray crlf = test::exported(original, ScenarioFormat::html);
        // Line ends inside the body change as well, so a checksum taken over these bytes as they
        // stand would not match the stored one.
        crlf.replace("\n", "\r\n");
        EXPECT_EQ(ScenarioImporter::decode(crlf, u"s.htm"_s), original);
    }
}

TEST_F(ExportRoundTrip, EditedVisibleContentWinsOverThePayload)
{
    QRandomGenerator random(7);
    Scenario original = randomScenario(random);
    // Draws again until there is at least one moment; the fixed seed makes the number of draws the
    // same on each run.
    while (original.moments().isEmpty())
        original = randomScenario(random);

    const QByteArray page = test::exported(original, ScenarioFormat::html);
    QByteArray edited = page;
    // 4 is the length of the h1 tag, so the word lands at the start of the visible name and
    // changes the body.
    const qsizetype at = edited.indexOf("<h1>") + 4;
    edited.insert(at, "Revu ");
    const Scenario fromPage = ScenarioImporter::decode(edited, u"s.html"_s);
    EXPECT_FALSE(fromPage.fields.contains(u"viewState"_s));
    EXPECT_TRUE(fromPage.name().startsWith(u"Revu "_s));
    // An edit in the head leaves the payload in force.
    QByteArray retitled = page;
    retitled.replace("<title>", "<title>Copie de ");
    EXPECT_EQ(ScenarioImporter::decode(retitled, u"s.html"_s), original);

    ImportZip::Files files = ImportZip::files(test::exported(original, ScenarioFormat::word));
    // Rebuilds a package from its part texts, in a set order and optionally without the payload
    // part. The bytes of the archive may differ from the export, but the texts of the parts do
    // not.
    const auto package = [&](const ImportZip::Files &changed, bool withPayload) {
        const QString names[] = {u"[Content_Types].xml"_s, u"_rels/.rels"_s,
                                 u"word/document.xml"_s,   u"word/_rels/document.xml.rels"_s,
                                 u"word/styles.xml"_s,     u"word/numbering.xml"_s,
                                 u"word/settings.xml"_s,   u"word/footer1.xml"_s,
                                 u"docProps/core.xml"_s,   u"lumetra/scenario.json"_s};
        QList<StoredZip::Entry> entries;
        for (const QString &name : names) {
            if (withPayload || !name.startsWith(u"lumetra/"_s))
                entries.append({name, QString::fromUtf8(changed.value(name))});
        }
        return StoredZip::archive(entries);
    };
    // A control: repacking alone must not lose the payload, or the two checks after it would prove
    // nothing.
    EXPECT_EQ(ScenarioImporter::decode(package(files, true), u"s.docx"_s), original);
    EXPECT_FALSE(ScenarioImporter::decode(package(files, false), u"s.docx"_s)
                     .fields.contains(u"viewState"_s));
    ImportZip::Files rewritten = files;
    // An empty paragraph adds no text, yet it changes the document part and so its checksum.
    rewritten[u"word/document.xml"_s].replace("<w:body>", "<w:body><w:p></w:p>");
    EXPECT_FALSE(ScenarioImporter::decode(package(rewritten, true), u"s.docx"_s)
                     .fields.contains(u"viewState"_s));
}

TEST_F(ExportRoundTrip, MarkersInAPayloadNeverReachTheDocument)
{
    Scenario s = Scenario::blank();
    // Both keys are stored in the fields just as viewState is, but unlike viewState they must not
    // come back through the payload.
    s.fields.insert(u"_lumetraMac"_s, JSONObject{{u"id"_s, u"x"_s}});
    s.fields.insert(u"_lumetraUpload"_s, true);
    for (const auto &[format, name] : {std::pair{ScenarioFormat::html, u"s.html"_s},
                                       std::pair{ScenarioFormat::word, u"s.docx"_s}}) {
        const Scenario back = ScenarioImporter::decode(test::exported(s, format), name);
        EXPECT_FALSE(back.fields.contains(u"_lumetraMac"_s));
        EXPECT_FALSE(back.fields.contains(u"_lumetraUpload"_s));
    }
}
