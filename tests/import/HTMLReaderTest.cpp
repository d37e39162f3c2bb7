/*
 * Checks the path from an HTML page to the Markdown text that ScenarioOfficeReader::html writes,
 * and from there to a scenario through ScenarioImporter::decode. Most tests put a fragment into a
 * small page and compare the whole Markdown, so line breaks and spaces count as much as words. The
 * others cover what is refused, namely declarations, deep nesting and bytes in a wrong encoding.
 * Tests that compare a refusal message set French first, because the expected messages are French.
 */
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// Holds the French wording, so a test that expects this refusal needs the French scope.
const QString declarations = u"Ce document HTML contient des déclarations non prises en charge."_s;

// The page carries a title and a style sheet on purpose: every exact comparison made through this
// helper also shows that text from the head does not reach the Markdown.
QString html(const QString &body)
{
    return ScenarioOfficeReader::html(u"<!DOCTYPE html><html><head><title>t</title>"
                                      u"<style>p{}</style></head><body>"_s +
                                      body + u"</body></html>"_s);
}

TEST(HTMLReader, HeadingsAndFactsFollowTheMomentAndActivityFlags)
{
    // The heading above a fact decides how it is written: the same Notes label becomes a list item
    // under the numbered activity and under Paramètres, but a quote under Bilan. Under the session
    // heading, Objectifs with its two lines becomes a quote and Durée a list item. The levels are
    // folded too, h3 and h4 to three signs, h5 and h6 to four, and "1 day =" comes out as "1 jour
    // =".
    EXPECT_TEXT(html(u"<h1>-</h1><h2>1. Accueil</h2>"
                     u"<p><strong>Objectifs :</strong> lire<br>écrire</p>"
                     u"<p><strong>Durée:</strong> 45 min</p>"
                     u"<h3>Activité 1 Débat</h3><p><strong>Notes:</strong> n</p>"
                     u"<div class=\"instructions\"><strong>Consignes pour les élèves</strong>"
                     u"<br>Lisez.</div>"
                     u"<h4>Bilan</h4><p><strong>Notes:</strong> quote</p>"
                     u"<h2>Paramètres</h2><p><strong>Notes:</strong> list</p>"
                     u"<p><strong>1 day =</strong> 6 h</p><h5>Petit</h5><h6>x</h6>"_s),
                u"# \n\n## 1. Accueil\n\n> Objectifs :\n> lire\n> écrire\n- Durée: 45 min\n"
                u"### Activité 1 Débat\n\n- Notes: n\n**Consignes pour les élèves**\nLisez.\n"
                u"### Bilan\n\n> Notes:\n> quote\n## Paramètres\n\n- Notes: list\n"
                u"- 1 jour = 6 h\n#### Petit\n#### x"_s);
}

TEST(HTMLReader, FactLabelsWithTheirColonHiddenOrShown)
{
    // Exports written before the colon became plain text hid it from the eye in a span.
    const QString expected = u"- Durée : 5 min\n- Duration : 5 min\n- AIAS : 3 · Collaboration"_s;
    // The class on the span changes nothing: its space and colon join the label as if they were
    // written in the strong element.
    EXPECT_TEXT(html(u"<ul class=\"fiche\"><li><strong>Durée<span class=\"vh\"> :</span></strong> "
                     u"<span>5 min</span></li><li><strong>Duration<span class=\"vh\"> :</span>"
                     u"</strong> <span>5 min</span></li><li><strong>AIAS<span class=\"vh\"> :"
                     u"</span></strong> <span>3 · Collaboration</span></li></ul>"_s),
                expected);
    // The space before the colon is kept as the page has it, so "Duration:" stays without one
    // while "Durée :" keeps its own.
    EXPECT_TEXT(html(u"<ul class=\"fiche\"><li><strong>Durée :</strong> <span>5 min</span></li>"
                     u"<li><strong>Duration:</strong> <span>5 min</span></li>"
                     u"<li><strong>AIAS :</strong> <span>3 · Collaboration</span></li></ul>"_s),
                u"- Durée : 5 min\n- Duration: 5 min\n- AIAS : 3 · Collaboration"_s);
}

TEST(HTMLReader, ListsContainersInlineTextAndDroppedText)
{
    // Text counts only inside a block the reader knows: the loose text in the body and the bare
    // cell text vanish, while paragraphs in a cell or a list item stay. A link without an address
    // leaves just its words. A formula is taken from its TeX annotation, so x^2 appears once and
    // the mi element beside it adds nothing, and an annotation outside a math element is read the
    // same way. Script and noscript content is dropped.
    EXPECT_TEXT(html(u"loose text<ul><li>item <em>one</em></li><li><p>inner</p><p>two</p></li></ul>"
                     u"<table><tr><td>cell text</td><td><p>cell para</p></td></tr></table>"
                     u"<p>see <a href=\"https://example.org/a\">the page</a> and <a>plain</a></p>"
                     u"<p><math><semantics><mi>x</mi><annotation encoding=\"application/x-tex\">"
                     u"x^2</annotation></semantics></math> and "
                     u"<annotation encoding=\"application/x-tex\">y</annotation></p>"
                     u"<script>document.write('no')</script><noscript><p>no</p></noscript>"_s),
                u"- item one\n- inner\ntwo\ncell para\nsee [the page](https://example.org/a) and "
                u"plain\n$x^2$ and $y$"_s);
}

TEST(HTMLReader, WhiteSpaceCollapsesAsHTMLLaysItOut)
{
    // A run of spaces, tabs and line breaks in the source becomes one space, and only br breaks a
    // line. Spaces on both sides of a br disappear, two br in a row leave an empty line, and the
    // space at the end of a paragraph is cut. A pre element keeps its inner lines and indents but
    // loses its last line break. In the LibreOffice frame case the line break and tab before the
    // colon shrink to the single space of "Durée :".
    const struct
    {
        const char *what;
        QString body;
        QString text;
    } cases[] = {
        {"wrapped heading and paragraph",
         u"<h3>1.1\n   Lire</h3><p>Une consigne\n\tsur deux lignes.</p>"_s,
         u"### 1.1 Lire\n\nUne consigne sur deux lignes."_s},
        {"line breaks are <br>", u"<p>un <br>\n  deux<br><br>trois </p>"_s, u"un\ndeux\n\ntrois"_s},
        {"pre keeps its own", u"<pre>a\n  b  c\n</pre>"_s, u"a\n  b  c"_s},
        {"the export's display formula keeps its lines",
         u"<p class=\"math-block\">$$\nx^2\n$$</p>"_s, u"$$\nx^2\n$$"_s},
        {"blocks inside a paragraph's inline text break it",
         u"<li>avant<ul><li>dedans</li></ul>après</li>"_s, u"- avant\ndedans\naprès"_s},
        {"a paragraph inside a span stays inline (LibreOffice's frames)",
         u"<li><p><strong>Durée</strong><span><p>\n\t:</p></span> 15 min</p></li>"_s,
         u"- Durée : 15 min"_s},
        {"a bold label with its colon after it",
         u"<h3>1.1 Lire</h3><p><span><strong>Consignes\npour les élèves</strong></span>"
         u"<span><p>:</p></span></p><p>Lisez.</p>"_s,
         u"### 1.1 Lire\n\n- Consignes pour les élèves: \nLisez."_s},
        {"list items holding paragraphs", u"<ul><li><p>Titre : Lecture</p><p>suite</p></li></ul>"_s,
         u"- Titre : Lecture\nsuite"_s},
        {"b as LibreOffice writes bold", u"<h3>1.1 Lire</h3><p><b>Notes</b></p><p>n</p>"_s,
         u"### 1.1 Lire\n\n**Notes**\nn"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TEXT(html(c.body), c.text);
    }
}

TEST(HTMLReader, TheExportClosingLineIsSkippedWhereItEndsThePage)
{
    const QString closing = u"<p>Exporté depuis Lumetra le 5 mars 2025</p>"_s;
    // No language scope is set: the French and the English closing line are both recognised
    // whatever the interface language is.
    EXPECT_TEXT(html(u"<p>Notes</p>"_s + closing), u"Notes"_s);
    // The line is still found when the source wraps it and when an empty paragraph follows. That
    // paragraph leaves its line break behind, hence the one after Notes.
    EXPECT_TEXT(html(u"<p>Notes</p><p>Exported from Lumetra on\nMarch 5, 2025</p><p> </p>"_s),
                u"Notes\n"_s);
    // With a paragraph of real text after it, the same sentence is content and has to stay.
    EXPECT_TEXT(html(closing + u"<p>Notes</p>"_s),
                u"Exporté depuis Lumetra le 5 mars 2025\nNotes"_s);
}

TEST(HTMLReader, DeclarationsOtherThanTheStandardOnesAreRefused)
{
    L10n::Scope fr(u"fr"_s);
    const QString body = u"<html><body><p>ok</p></body></html>"_s;
    // Letter case and white space inside the declaration do not matter, and a known public
    // identifier is accepted with or without its system address.
    for (const QString &doctype :
         {u"<!doctype HTML >"_s, u"<!DOCTYPE\n html>"_s,
          u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
          u"\"http://www.w3.org/TR/html4/strict.dtd\">"_s,
          u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
          u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"_s,
          u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_s}) {
        SCOPED_TRACE(doctype.toStdString());
        EXPECT_TEXT(ScenarioOfficeReader::html(doctype + body), u"ok"_s);
    }
    // A known public identifier does not help once an internal subset follows, and even an empty
    // subset is refused. The last page has no DOCTYPE at all: an entity declaration inside a
    // comment is enough, in whatever letter case.
    for (const QString &doctype :
         {u"<!DOCTYPE html PUBLIC \"-//Example//DTD Mine//EN\" \"mine.dtd\">"_s,
          u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"x\" [<!ENTITY e \"boom\">]>"_s,
          u"<!DOCTYPE html SYSTEM \"file:///etc/passwd\">"_s, u"<!DOCTYPE html [ ]>"_s,
          u"<p>&lt;!entity</p><!-- <!Entity x 'y'> -->"_s}) {
        SCOPED_TRACE(doctype.toStdString());
        test::expectRefusal([&] { ScenarioOfficeReader::html(doctype + body); }, declarations);
    }
}

TEST(HTMLReader, DepthIsCappedAndEmptyPagesAreEmpty)
{
    L10n::Scope fr(u"fr"_s);
    // No page at all and a page with an empty body both give empty text, not a refusal.
    EXPECT_TEXT(ScenarioOfficeReader::html(QString()), QString());
    EXPECT_TEXT(html(QString()), QString());
    // Builds its own page because the html helper does not nest anything; the levels add up to the
    // spans plus three.
    const auto nested = [](int depth) -> QString {
        return u"<html><body>"_s + u"<span>"_s.repeated(depth) + u"<p>deep</p>"_s +
               u"</span>"_s.repeated(depth) + u"</body></html>"_s;
    };
    // html, body, the spans, then p: the paragraph sits exactly at the cap, then one past it.
    EXPECT_TEXT(ScenarioOfficeReader::html(nested(XMLTree::maximumDepth - 3)), u"deep"_s);
    test::expectRefusal([&] { ScenarioOfficeReader::html(nested(XMLTree::maximumDepth - 2)); },
                        u"Ce document HTML est illisible ou trop profondément imbriqué."_s);
    // Nesting far past the cap has to end in the same refusal and must not exhaust the stack.
    test::expectRefusal([&] { ScenarioOfficeReader::html(nested(50000)); },
                        u"Ce document HTML est illisible ou trop profondément imbriqué."_s);
}

TEST(HTMLReader, ImportEntryDecodesThePageAndReadsItsMarkdown)
{
    L10n::Scope fr(u"fr"_s);
    // The page starts with a UTF-8 byte order mark, has Windows line ends and comes under an
    // upper-case extension, none of which may disturb the import. The numbers in the headings give
    // the structure and are removed from the titles, so "1. Accueil" becomes "Accueil".
    const QByteArray page = "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html><body><h1>Atelier</h1>\r\n"
                            "<h2>1. Accueil</h2><h3>1.1 Lecture</h3><p><strong>Durée :</strong> "
                            "20</p><h2>2. Fin</h2></body></html>";
    const Scenario scenario = ScenarioImporter::decode(page, u"page.HTM"_s);
    EXPECT_EQ(scenario.name(), u"Atelier"_s);
    EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s, u"Fin"_s}));
    // The bytes are Latin-1 and not valid UTF-8; the import refuses them and does not replace the
    // bad characters.
    test::expectRefusal([] { ScenarioImporter::decode("<p>\xe9t\xe9</p>", u"a.html"_s); },
                        u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s);
}

// A page laid out as online word processors write one: a title paragraph, sessions in h1 and
// activities in h2 told apart by their numbering, bold through the style sheet or in place.
TEST(HTMLReader, PagesOfOtherProgramsAreReadByTheirNumbering)
{
    L10n::Scope fr(u"fr"_s);
    // Bold reaches the labels in three ways: the class c4 with weight 700, also when it stands
    // beside c2, a style attribute on the span, and a b element. Activities stand in h2 in the
    // first session and in h3 in the second, so the numbers 1.1 and 2.1 have to mark them, not the
    // heading level.
    const QString page =
        u"<html><head><style>.c4{color:#000;font-weight:700}.c2{font-style:italic}</style>"
        u"</head><body><p class=\"c9 title\"><span>L’eau</span></p>"
        u"<h1><span>1. Découvrir</span></h1>"
        u"<h2><span>1.1 Observer</span></h2>"
        u"<p><span class=\"c2 c4\">Durée :</span><span> 20 min</span></p>"
        u"<p><span class=\"c4\">Consignes pour les élèves</span></p>"
        u"<p><span>Observez le verre.</span></p>"
        u"<h2>1.2 Débattre</h2>"
        u"<p><span style=\"font-weight: bold\">Durée :</span> 15 min</p>"
        u"<p><span style=\"font-weight:400\">Titre :</span> Pas en gras</p>"
        u"<h1>2. Conclure</h1><h3>2.1 Écrire</h3><p><b>Durée :</b> 30 min</p>"
        // A session's activities in a table, as teachers write them.
        u"<h1>3. Prolonger</h1><table><tr><td><p>Activité</p></td><td>Durée</td>"
        u"<td>Matériel</td></tr><tr><td>Chercher</td><td>25</td><td>Livres</td></tr></table>"
        u"</body></html>"_s;
    // The report is filled during the import and counts the paragraphs that found no place in the
    // scenario.
    ScenarioImporter::Report report;
    const Scenario scenario = ScenarioImporter::decode(page.toUtf8(), u"page.html"_s, &report);
    EXPECT_EQ(scenario.name(), u"L’eau"_s);
    EXPECT_EQ(test::titles(scenario), QStringList({u"Découvrir"_s, u"Conclure"_s, u"Prolonger"_s}));
    // The paragraph after a fact and the materials have no place.
    EXPECT_EQ(report.droppedParagraphs, 2);
    // The activities of all sessions are gathered in page order, so one list checks values and
    // order together: 20 and 15 come from the first session, 30 from the second and 25, written
    // without a unit, from the table row.
    QList<double> durations;
    QStringList instructions;
    for (const Moment &moment : scenario.moments()) {
        for (const Activity &activity : moment.activities()) {
            durations.append(activity.duration());
            instructions.append(activity[u"instructions"_s]);
        }
    }
    EXPECT_EQ(durations, QList<double>({20, 15, 30, 25}));
    // The bold Consignes label carries no text itself; the paragraph after it becomes the
    // instructions of the first activity, and the other three have none.
    EXPECT_EQ(instructions,
              QStringList({u"Observez le verre."_s, QString(), QString(), QString()}));
    // A weight that is not bold makes no label.
    ASSERT_EQ(durations.size(), 4);
    // The title paragraph stays the title above sessions in unnumbered first-level headings.
    EXPECT_EQ(ScenarioImporter::decode("<p class=\"c1 title\">Plan</p><h1>Séance</h1>"
                                       "<h3>Activité 1</h3><p><b>Durée :</b> 5 min</p>",
                                       u"p.html"_s)
                  .name(),
              u"Plan"_s);
    // The second activity has a "Titre :" paragraph at weight 400, which must not fill its title.
    // The heading text Débattre is not stored under that key either.
    EXPECT_EQ(scenario.moments()[0].activities()[1][u"title"_s], QString());
}

} // namespace
} // namespace lumetra
