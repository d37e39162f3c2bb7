/*
 * Renders small scenarios as HTML in French and checks the markup, then reads the scenario back
 * out of the page. ExportHTML::document gives the whole page, while ExportHTML::body works from an
 * ExportContent that already fixes the audience, teacher or students. The page also carries the
 * scenario as a payload with a CRC-32 of the body element, and ExportPayload::html hands it back
 * while the body still matches. The last tests therefore turn on the exact characters of the body,
 * whereas edits in the head leave the payload readable.
 */
#include "export/ExportHTML.h"

#include "export/ExportContent.h"
#include "export/ScenarioExporter.h"
#include "formats/ExportPayload.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "support/export/GoldenRenderings.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kDate(QDate(2025, 3, 5), QTime(13, 7, 9));

// Each inner list is one moment and each JSONObject the fields of one activity, so {{a, b}, {}}
// makes a moment with two activities and an empty one.
Scenario withActivities(const QString &name, const QList<QList<JSONObject>> &moments)
{
    return test::withActivities(name, moments, [](int number) -> QString {
        return u"Séance "_s + QString::number(number);
    });
}

// Cuts from the first match of from to the last match of to, both markers included, and gives an
// empty string when either is missing. Taking the last match keeps a closing tag inside the text
// from ending the cut early.
QString between(const QString &text, const QString &from, const QString &to)
{
    const qsizetype start = text.indexOf(from);
    const qsizetype end = text.lastIndexOf(to);
    return start < 0 || end < 0 ? QString() : text.mid(start, end + to.size() - start);
}

} // namespace

class ExportHTMLTest : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
};

TEST_F(ExportHTMLTest, MatchesGoldenFiles)
{
    test::expectGoldenRenderings(u".html"_s, [](const Scenario &s, bool students) {
        return ExportHTML::document(s, students, false, kDate).toUtf8();
    });
}

TEST_F(ExportHTMLTest, PageFrameAndChecksum)
{
    const Scenario s = withActivities(u"A & B <C>"_s, {{{{u"duration"_s, 30}}}});
    for (bool math : {false, true}) {
        SCOPED_TRACE(math);
        const QString page = ExportHTML::document(s, false, math, kDate);
        EXPECT_TRUE(page.startsWith(u"<!doctype html><html lang=\"fr\"><head>"_s));
        EXPECT_TRUE(page.endsWith(u"</body></html>"_s));
        EXPECT_TRUE(page.contains(u"<title>A &amp; B &lt;C&gt;</title>"_s));
        EXPECT_TRUE(page.contains(u"<h1>A &amp; B &lt;C&gt;</h1>"_s));
        EXPECT_EQ(page.contains(u"renderMathInElement"_s), math);
        EXPECT_TRUE(
            page.contains(math ? u"\n</main><script>renderMath(document.body)</script></body>"_s
                               : u"\n</main></body>"_s));
        // The checksum covers the body element with its own tags, as UTF-8 bytes, so one taken
        // over the inner text alone would not match.
        const QString body = between(page, u"<body>"_s, u"</body>"_s);
        const QRegularExpression stored(u"\"checksum\":(\\d+),"_s);
        const auto match = stored.match(page);
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1).toULong(), StoredZip::crc32(body.toUtf8()));
        // The head holds no "<body" of its own, or the reader would checksum the wrong bytes.
        EXPECT_EQ(page.indexOf(u"<body"_s), page.indexOf(u"<body><main>"_s));
    }
}

TEST_F(ExportHTMLTest, TimelineLegendAndOverview)
{
    // The first moment lasts 7.5 + 22.5 + 90 = 120 minutes and the second has no activity, which
    // gives the 2 h and the 0 min checked below.
    const Scenario s = withActivities(u"T"_s, {{{{u"duration"_s, 7.5}, {u"type"_s, u"read"_s}},
                                                {{u"duration"_s, 22.5}, {u"type"_s, u"read"_s}},
                                                {{u"duration"_s, 90}, {u"type"_s, u"zzz"_s}}},
                                               {}});
    const ExportContent content(s, false);
    const QString body = ExportHTML::body(content, kDate);
    EXPECT_TRUE(
        body.contains(u"<span style=\"flex:7.5 1 0;--c:#4FD1C5;--tint:#E3F8F6;--deep:#245E59\" "
                      u"title=\"1.1 · "_s));
    // An unknown type takes the colours of "undefined".
    EXPECT_TRUE(body.contains(u"flex:90.0 1 0;--c:#C4C9D1;--tint:#F6F6F8;--deep:#585A5E\""_s));
    // The legend adds up the activities of one type: 7.5 + 22.5 = 30 minutes of read, and 30 / 120
    // = 25 %.
    EXPECT_TRUE(body.contains(u"<b>30 min</b> · 25 %</span>"_s));
    EXPECT_TRUE(body.contains(u"<td class=\"time\">2 h</td>"_s));
    EXPECT_TRUE(body.contains(u"<p class=\"moment-meta\">Durée : 0 min · aucune activité</p>"_s));
    // The colon is plain text, which a word processor keeps in the fact's paragraph.
    EXPECT_TRUE(body.contains(u"<li><strong>Durée :</strong> <span>7,5 min</span></li>"_s));
    EXPECT_TRUE(
        body.endsWith(u"<footer><span>Exporté depuis Lumetra le 5 mars 2025</span></footer>"_s));
    {
        // The content is rebuilt inside this scope too, because decimal sign, percent and colon
        // spacing and date order all follow the language.
        L10n::Scope english(u"en"_s);
        const QString englishBody = ExportHTML::body(ExportContent(s, false), kDate);
        EXPECT_TRUE(englishBody.contains(u"<b>30 min</b> · 25%</span>"_s));
        EXPECT_TRUE(englishBody.contains(u"Exported from Lumetra on March 5, 2025"_s));
        EXPECT_TRUE(englishBody.contains(u"<li><strong>Duration:</strong> <span>7.5 min</span>"_s));
    }

    const QString empty = ExportHTML::body(ExportContent(withActivities(u"T"_s, {}), false), kDate);
    EXPECT_FALSE(empty.contains(u"timeline"_s));
    EXPECT_FALSE(empty.contains(u"overview"_s));
    EXPECT_TRUE(empty.contains(u"</header>"_s));
    // A total of zero minutes gives no proportions to draw, so timeline and legend are left out
    // while the overview stays.
    const QString still = ExportHTML::body(
        ExportContent(withActivities(u"T"_s, {{{{u"duration"_s, 0}}}}), false), kDate);
    EXPECT_FALSE(still.contains(u"timeline"_s));
    EXPECT_FALSE(still.contains(u"legend"_s));
    EXPECT_TRUE(still.contains(u"overview"_s));
}

TEST_F(ExportHTMLTest, StudentPage)
{
    const Scenario s = withActivities(
        u"T"_s, {{{{u"instructions"_s, u"Lire"_s}, {u"tools"_s, JSONArray{u"x"_s}}}}});
    const QString students = ExportHTML::body(ExportContent(s, true), kDate);
    EXPECT_FALSE(students.contains(u"class=\"facts\""_s));
    EXPECT_TRUE(students.contains(u"<ul class=\"fiche compact\"><li><strong>Durée"_s));
    EXPECT_TRUE(students.contains(u"<strong>Consignes :</strong>"_s));
    EXPECT_TRUE(students.contains(u"Consignes pour les élèves</div>"_s)); // the eyebrow
    const QString teacher = ExportHTML::body(ExportContent(s, false), kDate);
    EXPECT_TRUE(teacher.contains(u"<li class=\"wide\"><strong>Compétences"_s));
    EXPECT_TRUE(teacher.contains(u"<strong>Consignes pour les élèves :</strong>"_s));
}

TEST_F(ExportHTMLTest, FieldMarkdown)
{
    // A heading of level two comes out as h5. Inside a math block the line feeds and dollar signs
    // are kept for the math renderer, but x<1 is still escaped.
    EXPECT_EQ(
        ExportHTML::markdown(u"## Titre\n\n- a\n- b\n\n$$\nx<1\n$$"_s),
        u"<h5>Titre</h5>\n<ul><li>a</li><li>b</li></ul>\n<p class=\"math-block\">$$\nx&lt;1\n$$</p>"_s);
    EXPECT_EQ(ExportHTML::markdown(u"un\ndeux"_s), u"<p>un<br>deux</p>"_s);
    EXPECT_EQ(ExportHTML::markdown(u"> cite"_s), u"<blockquote><p>cite</p></blockquote>"_s);
    // Without a closing $$ there is no math block, so the marker is plain text and the line feeds
    // become breaks.
    EXPECT_EQ(ExportHTML::markdown(u"$$\na\nb"_s), u"<p>$$<br>a<br>b</p>"_s);
    EXPECT_EQ(ExportHTML::markdown(u"  "_s), QString());
}

TEST_F(ExportHTMLTest, PayloadSurvivesTheScriptElement)
{
    // Both the name and the instructions hold a script end, which would close the payload's
    // element early if written raw. The lone CR must come back as decode gives it.
    Scenario s =
        withActivities(u"</script><b>x</b>"_s, {{{{u"instructions"_s, u"a </script> b\rc"_s}}}});
    s.fields.insert(u"viewState"_s, JSONObject{{u"zoom"_s, 2}});
    const QString page = ExportHTML::document(s, false, false, kDate);
    const QString head = page.left(page.indexOf(u"<body"_s));
    EXPECT_EQ(head.count(u"</script>"_s), 1);
    EXPECT_TRUE(head.contains(u"\\u003c/script>"_s));
    const std::optional<Scenario> back = ExportPayload::html(page);
    ASSERT_TRUE(back);
    // The original goes through decode as well, since its fields were set by hand and may differ
    // from their decoded form.
    EXPECT_EQ(*back, Scenario::decode(JSONValue(s.fields), false));
}

TEST_F(ExportHTMLTest, PayloadFollowsTheVisibleBody)
{
    const Scenario s = withActivities(
        u"Ondes"_s, {{{{u"instructions"_s, u"Calculer $f = 1/T$"_s}, {u"type"_s, u"read"_s}}}});
    const QString page = ExportHTML::document(s, false, true, kDate);
    ASSERT_TRUE(ExportPayload::html(page));
    // Seeded: any one character changed inside the body makes the visible content win.
    QRandomGenerator random(21);
    const qsizetype start = page.indexOf(u"<body"_s);
    const qsizetype end = page.lastIndexOf(u"</body>"_s) + 7;
    for (int round = 0; round < 20; ++round) {
        QString edited = page;
        const qsizetype at = start + qsizetype(random.bounded(int(end - start)));
        // An x turns into y and anything else into x, so the character is sure to change and no
        // round tests an intact page.
        edited[at] = edited[at] == u'x' ? u'y' : u'x';
        SCOPED_TRACE(at);
        EXPECT_FALSE(ExportPayload::html(edited));
    }
    QString retitled = page;
    retitled.replace(u"<style>"_s, u"<style>main{color:red}"_s);
    retitled.insert(retitled.indexOf(u"</title>"_s), u" (copie)"_s);
    EXPECT_TRUE(ExportPayload::html(retitled));
}
