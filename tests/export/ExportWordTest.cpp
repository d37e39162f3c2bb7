/*
 * Builds Word documents from small scenarios in French and checks the XML at three levels: single
 * runs, paragraphs and tables, the markdown and body written by an ExportWord, and the full list
 * of package parts. A writer gathers state as it goes: links and ordered lists are counted, and
 * the relationship and numbering parts must agree with the ids used in the text, so the tests make
 * a new writer for each document. The payload part is tied to the document part by a checksum of
 * its text.
 */
#include "export/ExportWord.h"

#include "export/ScenarioExporter.h"
#include "formats/ExportPayload.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "support/export/GoldenRenderings.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// UTC keeps the created time in core.xml at 13:07:09Z whatever the time zone of the machine.
const QDateTime kDate(QDate(2025, 3, 5), QTime(13, 7, 9), Qt::UTC);

Scenario withActivities(const QList<QList<JSONObject>> &moments)
{
    return test::withActivities(u"T"_s, moments, [](int) { return u"M"_s; });
}

// Gives the text of the first part with that name, or an empty string, so a missing part shows up
// as a failed check on its content.
QString part(const QList<std::pair<QString, QString>> &parts, const QString &name)
{
    for (const auto &[entry, text] : parts) {
        if (entry == name)
            return text;
    }
    return {};
}

qsizetype count(const QString &text, const QString &needle) { return text.count(needle); }

// The part is well-formed XML, read as the importers read Office parts.
bool wellFormed(const QString &xml)
{
    // A parse error also makes atEnd true, so the loop ends on malformed input and hasError tells
    // the two cases apart.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

class ExportWordTest : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
};

TEST_F(ExportWordTest, MatchesGoldenFiles)
{
    test::expectGoldenRenderings(u".document.xml"_s, [](const Scenario &s, bool students) {
        const auto parts = ExportWord::parts(s, students, kDate);
        // Each part is parsed here, while only the document part goes on to the golden comparison.
        for (const auto &[name, text] : parts) {
            SCOPED_TRACE(name.toStdString());
            if (name.endsWith(u".json"_s))
                EXPECT_TRUE(JSONValue::parse(text.toUtf8()).isObject());
            else
                EXPECT_TRUE(wellFormed(text));
        }
        return part(parts, u"word/document.xml"_s).toUtf8();
    });
}

TEST_F(ExportWordTest, PackageHoldsTheTenPartsAndThePayload)
{
    // The bullet list between the two numbered lists keeps them apart, and three links follow; the
    // counts below rest on this text.
    Scenario s = withActivities(
        {{{{u"instructions"_s, u"1. a\n2. b\n\n- c\n\n1. d\n\n[x](https://e.org/?a=1&b=2) "
                               u"[y](https://e.org) [z](https://e.org)"_s}}}});
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, u"<A & B>"_s);
    s.fields.insert(u"meta"_s, meta);
    const auto parts = ExportWord::parts(s, false, kDate);
    QStringList names;
    for (const auto &entry : parts)
        names.append(entry.first);
    EXPECT_EQ(names,
              QStringList({u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/document.xml"_s,
                           u"word/_rels/document.xml.rels"_s, u"word/styles.xml"_s,
                           u"word/numbering.xml"_s, u"word/settings.xml"_s, u"word/footer1.xml"_s,
                           u"docProps/core.xml"_s, u"lumetra/scenario.json"_s}));
    EXPECT_EQ(ExportWord::document(s, false, kDate), StoredZip::deflated(parts));

    const QString document = part(parts, u"word/document.xml"_s);
    const QString payload = part(parts, u"lumetra/scenario.json"_s);
    const std::optional<Scenario> back =
        ExportPayload::decode(payload, StoredZip::crc32(document.toUtf8()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    // One added space changes the checksum, and the payload is then refused.
    EXPECT_FALSE(
        ExportPayload::decode(payload, StoredZip::crc32(QByteArray(document.toUtf8() + ' '))));

    const QString numbering = part(parts, u"word/numbering.xml"_s);
    // One definition serves the bullets and each numbered list gets its own: 1 + 2 = 3. The two
    // start overrides make each numbered list begin again rather than go on from the one before.
    EXPECT_EQ(count(numbering, u"<w:num "_s), 3);
    EXPECT_EQ(count(numbering, u"<w:startOverride"_s), 2);
    EXPECT_TRUE(document.contains(u"<w:numId w:val=\"2\"/>"_s));
    EXPECT_TRUE(document.contains(u"<w:numId w:val=\"3\"/>"_s));
    const QString rels = part(parts, u"word/_rels/document.xml.rels"_s);
    // Four relationships are there without any link, as the plain scenario below shows, and each
    // of the three links adds one.
    EXPECT_EQ(count(rels, u"<Relationship "_s), 7);
    EXPECT_TRUE(rels.contains(u"Id=\"rIdLink1\" Type=\"http://schemas.openxmlformats.org/"
                              u"officeDocument/2006/relationships/hyperlink\" "
                              u"Target=\"https://e.org/?a=1&amp;b=2\" TargetMode=\"External\""_s));
    EXPECT_TRUE(rels.contains(u"rIdLink3"_s));
    EXPECT_TRUE(
        part(parts, u"docProps/core.xml"_s)
            .contains(u"<dc:title>&lt;A &amp; B&gt;</dc:title><dc:creator>Lumetra"
                      u"</dc:creator><dc:language>fr-FR</dc:language>"
                      u"<dcterms:created xsi:type=\"dcterms:W3CDTF\">2025-03-05T13:07:09Z"_s));
    EXPECT_TRUE(part(parts, u"word/footer1.xml"_s).contains(u"&lt;A &amp; B&gt;"_s));
    EXPECT_TRUE(part(parts, u"word/styles.xml"_s).contains(u"<w:lang w:val=\"fr-FR\""_s));

    const auto plain = ExportWord::parts(withActivities({}), false, kDate);
    EXPECT_EQ(count(part(plain, u"word/_rels/document.xml.rels"_s), u"<Relationship "_s), 4);
    EXPECT_EQ(count(part(plain, u"word/numbering.xml"_s), u"<w:num "_s), 1);
    L10n::Scope english(u"en"_s);
    const auto englishParts = ExportWord::parts(withActivities({}), false, kDate);
    EXPECT_TRUE(part(englishParts, u"docProps/core.xml"_s).contains(u">en-US<"_s));
}

TEST_F(ExportWordTest, RunsAndParagraphs)
{
    EXPECT_EQ(ExportWord::run(u"a < b\u0001\u000B\u001F\t'"_s, {}),
              u"<w:r><w:t xml:space=\"preserve\">a &lt; b\t'</w:t></w:r>"_s);
    // Many fields are set together so that the order of the elements is tested too: the schema
    // fixes it as a sequence. Size is in half points, so 15 means 7.5 pt.
    const ExportWord::RunStyle all{.bold = true,
                                   .italic = true,
                                   .caps = true,
                                   .color = u"667085"_s,
                                   .size = 15,
                                   .font = u"Menlo"_s,
                                   .style = u"Hyperlink"_s};
    EXPECT_EQ(all.xml(), u"<w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:rFonts w:ascii=\"Menlo\" "
                         u"w:hAnsi=\"Menlo\" w:cs=\"Menlo\"/><w:b/><w:i/><w:caps/><w:color "
                         u"w:val=\"667085\"/><w:sz w:val=\"15\"/><w:szCs w:val=\"15\"/></w:rPr>"_s);
    EXPECT_EQ(ExportWord::paragraph(QString()), u"<w:p></w:p>"_s);
    EXPECT_EQ(ExportWord::paragraph(u"R"_s, {.style = u"S"_s,
                                             .keepNext = true,
                                             .numbering = 2,
                                             .border = u"B"_s,
                                             .fill = u"F"_s,
                                             .spacing = ExportWord::spacing(1, 2),
                                             .indent = u"w:left=\"3\""_s,
                                             .align = u"center"_s}),
              u"<w:p><w:pPr><w:pStyle w:val=\"S\"/><w:keepNext/><w:numPr><w:ilvl w:val=\"0\"/>"
              u"<w:numId w:val=\"2\"/></w:numPr><w:pBdr>B</w:pBdr><w:shd w:val=\"clear\" "
              u"w:color=\"auto\" w:fill=\"F\"/><w:spacing w:before=\"1\" w:after=\"2\"/><w:ind "
              u"w:left=\"3\"/><w:jc w:val=\"center\"/></w:pPr>R</w:p>"_s);
    // Exact line heights are in twentieths of a point: 10 pt becomes 10 × 20 = 200.
    EXPECT_TRUE(ExportWord::spacer(10).contains(u"w:line=\"200\" w:lineRule=\"exact\""_s));
    EXPECT_EQ(ExportWord::line(u"bottom"_s, u"E4E7EC"_s, 4),
              u"<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"E4E7EC\"/>"_s);
    // A span of 1 is the default and writes no gridSpan, while a span of 4 does.
    const QString one = ExportWord::table({{{u"<w:p></w:p>"_s, 10, std::nullopt, 1}}}, {10},
                                          ExportWord::none(), {0, 0}, false, std::nullopt);
    EXPECT_FALSE(one.contains(u"gridSpan"_s));
    EXPECT_TRUE(one.contains(u"<w:trPr></w:trPr>"_s));
    EXPECT_TRUE(ExportWord::table({{{u"<w:p></w:p>"_s, 10, std::nullopt, 4}}}, {10},
                                  ExportWord::none(), {0, 0}, false, std::nullopt)
                    .contains(u"<w:gridSpan w:val=\"4\"/>"_s));
}

TEST_F(ExportWordTest, InlineAndMarkdown)
{
    ExportWord writer{ExportContent(withActivities({}), false)};
    const QString links = writer.inlineRuns(u"[a](https://x.org) [b](https://x.org)"_s, {});
    // The same address is listed twice: links are not merged, so the nth link gets the id rIdLink
    // followed by n.
    EXPECT_EQ(writer.links, QStringList({u"https://x.org"_s, u"https://x.org"_s}));
    EXPECT_TRUE(links.contains(u"r:id=\"rIdLink1\""_s) && links.contains(u"r:id=\"rIdLink2\""_s));
    // The bold of the surrounding style carries over into the code run, which adds its own font
    // and colour.
    const QString code = writer.inlineRuns(u"`x` et $y^2$"_s, {.bold = true});
    EXPECT_TRUE(code.contains(u"<w:rPr><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\" "
                              u"w:cs=\"Menlo\"/><w:b/><w:color w:val=\"B42318\"/></w:rPr>"_s));
    EXPECT_TRUE(code.contains(u"w:ascii=\"Cambria Math\""_s));
    EXPECT_TRUE(code.contains(u">y^2</w:t>"_s));

    ExportWord lists{ExportContent(withActivities({}), false)};
    const QString numbered = lists.markdown(u"1. a\n\n- b\n\n1. c"_s, {});
    EXPECT_EQ(lists.orderedLists, 2);
    const QRegularExpression ids(u"<w:numId w:val=\"(\\d+)\"/>"_s);
    QStringList found;
    for (const auto &match : ids.globalMatch(numbered))
        found.append(match.captured(1));
    // Bullets use the shared id 1 and the nth numbered list gets id n + 1, hence 2, 1, 3 in
    // reading order.
    EXPECT_EQ(found, QStringList({u"2"_s, u"1"_s, u"3"_s}));
    for (const QString &heading : {u"## Titre"_s, u"#### Titre"_s})
        EXPECT_TRUE(lists.markdown(heading, {}).contains(u"<w:pStyle w:val=\"Heading4\"/>"_s));
    EXPECT_EQ(count(lists.markdown(u"a\nb\nc"_s, {}), u"<w:br/>"_s), 2);
}

TEST_F(ExportWordTest, FicheGroupsFactsFourToARow)
{
    // Six rows: five plain facts make groups of 4 and 1, each with a row of labels and a row of
    // values, and the competencies add two rows spanning all four columns. The short group is
    // filled up with 3 empty cells in each of its 2 rows, which gives the 6 empty paragraphs.
    QList<ExportContent::Fact> facts{{u"Compétences"_s, u"A ; B ; C"_s}};
    for (int i = 1; i <= 5; ++i)
        facts.append({u"L"_s + QString::number(i), u"V"_s + QString::number(i)});
    const QString xml = ExportWord::fiche(facts, u"F3FCFB"_s);
    EXPECT_EQ(count(xml, u"<w:tr>"_s), 6);
    EXPECT_EQ(count(xml, u"<w:p></w:p>"_s), 6);
    EXPECT_EQ(count(xml, u"<w:gridSpan w:val=\"4\"/>"_s), 2);
    // The competencies come last, one paragraph per piece.
    EXPECT_GT(xml.indexOf(u"Compétences"_s), xml.indexOf(u"V5"_s));
    EXPECT_EQ(count(xml, u"<w:sz w:val=\"19\"/>"_s), 3);
    // Without spaces around it the semicolon does not split, so A;B is one piece.
    EXPECT_EQ(
        count(ExportWord::fiche({{u"Compétences"_s, u"A;B"_s}}, u"F"_s), u"<w:sz w:val=\"19\"/>"_s),
        1);
}

TEST_F(ExportWordTest, BodyLayout)
{
    // Two steps of 30 and 90 minutes share 9498 twips; the last width takes the rounding rest.
    const Scenario s = withActivities({{{{u"duration"_s, 30}, {u"type"_s, u"read"_s}},
                                        {{u"duration"_s, 90}, {u"instructions"_s, u"Lire"_s}}},
                                       {}});
    ExportWord writer{ExportContent(s, false)};
    const QString body = writer.build(kDate);
    // Each width is 70 plus a share: 30 / 120 × 9498 = 2374.5, so 2444 after rounding down, and
    // the last takes 9638 - 2444 = 7194.
    EXPECT_TRUE(body.contains(u"<w:gridCol w:w=\"2444\"/><w:gridCol w:w=\"7194\"/>"_s));
    EXPECT_TRUE(
        body.contains(u"<w:color w:val=\"98A2B3\"/></w:rPr><w:t xml:space=\"preserve\">—"_s));
    EXPECT_TRUE(body.contains(u"<w:left w:val=\"single\" w:sz=\"36\" w:space=\"8\" "
                              u"w:color=\"4FD1C5\"/></w:pBdr><w:shd w:val=\"clear\" "
                              u"w:color=\"auto\" w:fill=\"E3F8F6\"/>"_s));
    EXPECT_TRUE(
        body.contains(u"<w:color w:val=\"245E59\"/></w:rPr><w:t xml:space=\"preserve\">1.1 "_s));
    EXPECT_TRUE(body.contains(u"w:fill=\"F3FCFB\""_s));
    EXPECT_TRUE(body.endsWith(u"Exporté depuis Lumetra le 5 mars 2025</w:t></w:r></w:p>"_s));

    // 81 segments are one more than the timeline accepts, so the whole row is left out; 80 still
    // fit.
    QList<JSONObject> many(81, JSONObject{{u"duration"_s, 1}});
    EXPECT_FALSE(ExportWord{ExportContent(withActivities({many}), false)}.build(kDate).contains(
        u"w:trHeight"_s));
    many.removeLast();
    const QString eighty = ExportWord{ExportContent(withActivities({many}), false)}.build(kDate);
    // Picks the table whose first row has a height, which the timeline's does, since the body
    // holds other tables with grids of their own.
    const QRegularExpression columns(u"<w:tblGrid>((?:<w:gridCol w:w=\"\\d+\"/>)+)</w:tblGrid>"
                                     u"<w:tr><w:trPr><w:cantSplit/><w:trHeight"_s);
    const auto match = columns.match(eighty);
    ASSERT_TRUE(match.hasMatch());
    int sum = 0;
    int segments = 0;
    for (const auto &width : QRegularExpression(u"\\d+"_s).globalMatch(match.captured(1))) {
        // 80 × 70 = 5600 twips go to the minimum widths and 4038 are left to share by duration.
        EXPECT_GE(width.captured().toInt(), 70);
        sum += width.captured().toInt();
        ++segments;
    }
    EXPECT_EQ(segments, 80);
    EXPECT_EQ(sum, 9638);

    // Zero total time leaves nothing to divide, so the timeline goes while the table with the 5600
    // column stays.
    const QString still =
        ExportWord{ExportContent(withActivities({{{{u"duration"_s, 0}}}}), false)}.build(kDate);
    EXPECT_FALSE(still.contains(u"w:trHeight"_s));
    EXPECT_TRUE(still.contains(u"<w:gridCol w:w=\"5600\"/>"_s));

    // For students the label is shortened to Consignes, while the long form still appears as the
    // eyebrow.
    const QString students = ExportWord{ExportContent(s, true)}.build(kDate);
    EXPECT_TRUE(students.contains(u">Consignes pour les élèves</w:t>"_s)); // the eyebrow
    EXPECT_TRUE(students.contains(u">Consignes</w:t>"_s));
    EXPECT_FALSE(students.contains(u"w:fill=\"F5F6F8\""_s));
}
