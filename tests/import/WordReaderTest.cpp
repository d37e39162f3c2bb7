/*
 * Checks how a Word document becomes Markdown, and how that Markdown becomes a scenario. p(),
 * cell() and table() build pieces of the document's XML, word() wraps them in a package and
 * returns the reader's Markdown, and styledDocument() adds a part that defines styles. Some tests
 * compare the Markdown itself; others go through ScenarioImporter::decode to check moments,
 * activities, the report and the refusals. The reader works in document order, so what a paragraph
 * or table turns into depends on the headings before it.
 */
#include "formats/ImportZip.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// One paragraph with a single run. The style is given by its id, and the size is in half-points as
// in the file format, so "32" means 16 points.
QString p(const QString &text, const QString &style = {}, const QString &size = {},
          bool numbered = false)
{
    QString properties;
    if (!style.isEmpty() || numbered) {
        properties = u"<w:pPr>"_s;
        if (!style.isEmpty())
            properties += u"<w:pStyle w:val=\""_s + style + u"\"/>"_s;
        if (numbered)
            properties += u"<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"_s;
        // Tab stops are also written as w:tab elements, the name used for a tab character inside a
        // run. Putting one in each styled or numbered paragraph shows that the reader does not
        // turn it into text.
        properties += u"<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"_s;
    }
    const QString runProperties =
        size.isEmpty() ? QString() : u"<w:rPr><w:sz w:val=\""_s + size + u"\"/></w:rPr>"_s;
    // xml:space keeps the outer spaces of the text, which the "  Durée  " label below needs in
    // order to test trimming.
    return u"<w:p>"_s + properties + u"<w:r>"_s + runProperties +
           u"<w:t xml:space=\"preserve\">"_s + text.toHtmlEscaped() + u"</w:t></w:r></w:p>"_s;
}

// The body is XML, not text, so a cell can hold several paragraphs or other elements.
QString cell(const QString &body) { return u"<w:tc>"_s + body + u"</w:tc>"_s; }

// Rows may differ in length, and no cells are added to even them out.
QString table(const QList<QStringList> &rows)
{
    QString out = u"<w:tbl><w:tblPr/>"_s;
    for (const QStringList &row : rows) {
        out += u"<w:tr>"_s;
        for (const QString &text : row)
            out += cell(p(text));
        out += u"</w:tr>"_s;
    }
    return out + u"</w:tbl>"_s;
}

QString word(const QString &body) { return ScenarioOfficeReader::word(test::wordDocument(body)); }

TEST(WordReader, HeadingsByStyleAndSizeMoveTheMomentAndActivityFlags)
{
    const QList<QStringList> fields = {{u"Durée"_s}, {u"45"_s}};
    // Without a styles part, a paragraph is judged by its style id, then by its run size. The
    // sizes are not a simple threshold: 23 gives a third-level heading while the larger 24 stays
    // plain text. "berschrift1" is not a known id, so that paragraph stays plain as well.
    const QString body =
        p(u"Mon scénario"_s, u"Title"_s) + p(u"Paramètres"_s, u"Heading1"_s) +
        p(u"2. Mise en route"_s, u"Heading2"_s) + p(u"Conclusion"_s, u"Heading3"_s) +
        p(u"Activité 1, Débat"_s, u"Heading3"_s) + p(u"Grand titre"_s, {}, u"32"_s) +
        p(u"Moyen"_s, {}, u"26"_s) + p(u"Petit"_s, {}, u"23"_s) + p(u"Texte"_s, {}, u"24"_s) +
        p(u"Überschrift"_s, u"berschrift1"_s) + p(u"Point"_s, {}, {}, true) + p(QString());
    EXPECT_TEXT(word(body), u"# Mon scénario\n## Paramètres\n## 2. Mise en route\n### Conclusion\n"
                            u"### Activité 1, Débat\n# Grand titre\n## Moyen\n### Petit\nTexte\n"
                            u"Überschrift\n- Point\n"_s);
}

TEST(WordReader, FieldTablesAreListsInActivitiesAndQuotesInMoments)
{
    // Two columns with the labels in the first row and the values in the second; each column gives
    // one label and value pair.
    const QString pairs = table({{u"Durée"_s, u"Groupe"_s}, {u"45"_s, u"Binômes"_s}});
    EXPECT_TEXT(word(p(u"1. Accueil"_s, u"Heading1"_s) + pairs),
                u"## 1. Accueil\n> Durée:\n> 45\n\n> Groupe:\n> Binômes\n"_s);
    // The heading numbered 1.1 opens an activity, and the same table now gives list items instead
    // of quotes.
    EXPECT_TEXT(word(p(u"1. Accueil"_s, u"Heading1"_s) + p(u"1.1 Débat"_s, u"Heading2"_s) + pairs),
                u"## 1. Accueil\n### 1.1 Débat\n- Durée: 45\n\n- Groupe: Binômes\n"_s);
    // A level-3 heading without a number leaves the activity open; a numbered one closes it.
    EXPECT_TEXT(
        word(p(u"1. Accueil"_s, u"Heading1"_s) + p(u"Activity 2"_s, u"Heading3"_s) +
             p(u"Conclusion"_s, u"Heading3"_s) + table({{u"AIAS"_s, u""_s}, {u"2"_s, u""_s}}) +
             p(u"2. Suite"_s, u"Heading3"_s) + table({{u"AIAS"_s, u""_s}, {u"3"_s, u""_s}})),
        u"## 1. Accueil\n### Activity 2\n### Conclusion\n- AIAS: 2\n\n## 2. Suite\n"
        u"> AIAS:\n> 3\n"_s);
    // Outside the label set the table is read row by row; odd rows give nothing.
    EXPECT_EQ(
        word(table({{u"Lieu"_s, u"Salle"_s, u"Outil"_s, u"Tableau"_s}, {u"a"_s, u"b"_s, u"c"_s}})),
        u"- Lieu: Salle\n\n- Outil: Tableau\n"_s);
    // The first paragraph has the word as its text and no style, so it stays text. The second has
    // the style: its text is trimmed and made a label, and its value follows on the next line.
    EXPECT_TEXT(word(p(u"FieldLabel"_s) + p(u"  Durée  "_s, u"FieldLabel"_s) + p(u"45 min"_s)),
                u"FieldLabel\n- Durée:\n45 min"_s);
}

TEST(WordReader, OneColumnTablesAreUnwrappedAndCellsKeepListsAndBreaks)
{
    // With one cell to a row, the table serves as layout and its content is read as if it stood in
    // the body, so the numbered heading inside still opens a moment. The empty w:sdt element adds
    // nothing.
    const QString layout =
        u"<w:tbl><w:tr>"_s + cell(p(u"2. Étude"_s, u"Heading1"_s) + p(u"Corps"_s)) +
        u"</w:tr><w:tr>"_s + cell(u"<w:sdt/>"_s + p(u"Suite"_s)) + u"</w:tr></w:tbl>"_s;
    EXPECT_TEXT(word(layout), u"## 2. Étude\nCorps\nSuite"_s);

    // A break and a carriage return both give a line feed. Text deleted in a tracked change and
    // field instructions are not part of what the reader of a document sees, so they are left out.
    const QString run = u"<w:p><w:r><w:t>un</w:t><w:br/><w:t>deux</w:t><w:tab/><w:t>trois</w:t>"
                        u"<w:cr/><w:delText>effacé</w:delText><w:instrText>PAGE</w:instrText>"
                        u"</w:r></w:p>"_s;
    EXPECT_TEXT(word(run), u"un\ndeux\ttrois\n"_s);
    // The first cell is the label and the second its value. The list in the value keeps its
    // markers, so the first item follows the label on the same line.
    const QString listCell = u"<w:tbl><w:tr>"_s + cell(p(u"Consignes"_s)) +
                             cell(p(u"lire"_s, {}, {}, true) + p(u"écrire"_s, {}, {}, true)) +
                             u"</w:tr></w:tbl>"_s;
    EXPECT_TEXT(word(listCell), u"- Consignes: - lire\n- écrire\n"_s);
}

TEST(WordReader, RefusesWhatIsNotAWordDocument)
{
    L10n::Scope fr(u"fr"_s);
    test::expectRefusal(
        [] {
            ScenarioOfficeReader::word(test::package({{"xl/workbook.xml", "<workbook/>"}}));
        },
        u"Ce fichier n’est pas un document Word .docx reconnu."_s);
    // The expected part is there, but its root has no body. That is a different refusal from the
    // package above, which lacks the part altogether.
    test::expectRefusal(
        [] {
            ScenarioOfficeReader::word(test::package({{"word/document.xml", "<document/>"}}));
        },
        u"Le document Word est vide."_s);
    test::expectRefusal(
        [] {
            ScenarioOfficeReader::word(test::package(
                {{"word/document.xml", "<!DOCTYPE d [<!ENTITY e \"x\">]><d><body/></d>"}}));
        },
        u"Les déclarations d’entités XML ne sont pas acceptées."_s);
    // Empty content is no refusal at this level; it gives empty Markdown.
    EXPECT_TEXT(word(QString()), QString());
}

TEST(WordReader, ImportEntryReadsTheMarkdownItWrites)
{
    const QString body =
        p(u"Atelier d’écriture"_s, u"Title"_s) + p(u"1. Accueil"_s, u"Heading1"_s) +
        p(u"1.1 Tour de table"_s, u"Heading2"_s) + table({{u"Durée"_s, u""_s}, {u"20"_s, u""_s}}) +
        p(u"2. Rédaction"_s, u"Heading1"_s);
    const Scenario scenario = ScenarioImporter::decode(test::wordDocument(body), u"a.docx"_s);
    EXPECT_EQ(scenario.name(), u"Atelier d’écriture"_s);
    // The numbers that made these headings moments are not kept in the titles. The second moment
    // has no activity and is still imported.
    EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s, u"Rédaction"_s}));
}

// A .docx with a styles part: each style as (id, name, outline level or -1).
QByteArray styledDocument(const QString &body,
                          const QList<std::tuple<QString, QString, int>> &styles)
{
    QString part = u"<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                   u"main\">"_s;
    for (const auto &[id, name, outline] : styles) {
        // Outline levels count from zero, so 0 stands for a first-level heading. A negative value
        // leaves the element out, as for a style that is no heading.
        part += u"<w:style w:type=\"paragraph\" w:styleId=\""_s + id + u"\"><w:name w:val=\""_s +
                name + u"\"/>"_s +
                (outline < 0 ? QString()
                             : u"<w:pPr><w:outlineLvl w:val=\""_s + QString::number(outline) +
                                   u"\"/></w:pPr>"_s) +
                u"</w:style>"_s;
    }
    // Takes the document part out of the plain package and packs it again beside the styles, so
    // both kinds of test document share the same XML around the body.
    const QByteArray document =
        ImportZip::files(test::wordDocument(body)).value(u"word/document.xml"_s);
    return test::package(
        {{"word/document.xml", document}, {"word/styles.xml", (part + u"</w:styles>"_s).toUtf8()}});
}

TEST(WordReader, StylesAreKnownByIdOrByNameInEnglishOrFrench)
{
    // As LibreOffice, French Word and French style names write them.
    const QList<std::tuple<QString, QString, int>> styles = {
        {u"Titre"_s, u"Title"_s, -1},
        {u"Titre1"_s, u"heading 1"_s, 0},
        {u"Berschrift2"_s, u"Titre 2"_s, 1},
        {u"Heading3"_s, u"Custom"_s, 2},
        {u"Intituldechamp"_s, u"Intitulé de champ"_s, -1},
        {u"TitrePrincipal"_s, u"Grand titre"_s, 0}};
    // Paragraphs refer to styles by id. Heading3 is known by its id although its name is "Custom";
    // Berschrift2 and Intituldechamp are known by their French names.
    const QString body = p(u"Atelier"_s, u"Titre"_s) + p(u"1. Accueil"_s, u"Titre1"_s) +
                         p(u"1.1 Lire"_s, u"Berschrift2"_s) + p(u"Objectifs"_s, u"Heading3"_s) +
                         p(u"Durée"_s, u"Intituldechamp"_s) + p(u"Autre"_s, u"TitrePrincipal"_s);
    const ScenarioOfficeReader::WordText text =
        ScenarioOfficeReader::wordText(styledDocument(body, styles));
    EXPECT_TEXT(text.markdown,
                u"# Atelier\n## 1. Accueil\n### 1.1 Lire\n### Objectifs\n- Durée:\nAutre"_s);
    // This style has the outline level of a heading, but neither its id nor its name is known. Its
    // paragraph is kept as plain text, and the style is reported by its name, not by the id
    // TitrePrincipal.
    EXPECT_EQ(text.unknownHeadings, QStringList({u"Grand titre"_s}));
}

// The title is taken once: "Annexe" has the same style as "Atelier" but comes later, so it goes
// one level down. In the numbered case there is no title, and an unnumbered Heading 2 below the
// moment becomes a third-level heading.
TEST(WordReader, WithoutATitleStyleAPlainFirstHeadingIsTheTitle)
{
    // pandoc from "# Title", LibreOffice from HTML: headings are read level for level.
    EXPECT_TEXT(word(p(u"Atelier"_s, u"Heading1"_s) + p(u"Accueil"_s, u"Heading2"_s) +
                     p(u"Activité 1 — 5 min"_s, u"Heading3"_s) + p(u"Annexe"_s, u"Heading1"_s)),
                u"# Atelier\n## Accueil\n### Activité 1 — 5 min\n## Annexe"_s);
    // A numbered first heading is a moment, as before.
    EXPECT_TEXT(word(p(u"1. Accueil"_s, u"Heading1"_s) + p(u"Lire"_s, u"Heading2"_s)),
                u"## 1. Accueil\n### Lire"_s);
}

// Word processors that drop the export's styles, or write their own levels, leave the
// numbering, the eyebrow line above the title and the labels as plain paragraphs.
TEST(WordReader, NumberingEyebrowAndPlainLabelsGiveTheStructure)
{
    // A number overrides the style's level: "1. Accueil" shares the title's style yet is a moment,
    // "1.1 Lecture" goes below it, and "2. Fin" is a moment despite its Heading 3. In the second
    // case the eyebrow line is dropped, the plain line after it becomes the title, and the
    // unnumbered "Description" goes to the third level instead of opening a moment.
    const struct
    {
        const char *what;
        QString body;
        QString text;
    } cases[] = {
        {"activities in Heading 2 under a level-for-level title",
         p(u"Atelier"_s, u"Heading1"_s) + p(u"1. Accueil"_s, u"Heading1"_s) +
             p(u"1.1 Lecture"_s, u"Heading2"_s) + p(u"2. Fin"_s, u"Heading3"_s),
         u"# Atelier\n## 1. Accueil\n### 1.1 Lecture\n## 2. Fin"_s},
        {"the title after the eyebrow, not the first heading",
         p(u"Scénario pédagogique"_s) + p(u"Atelier"_s) + p(u"Description"_s, u"Heading1"_s) +
             p(u"1. Accueil"_s, u"Heading1"_s),
         u"# Atelier\n### Description\n## 1. Accueil"_s},
        {"plain labels inside an activity only",
         p(u"Titre"_s) + p(u"1. Accueil"_s, u"Heading1"_s) + p(u"Notes"_s) +
             p(u"1.1 Lire"_s, u"Heading2"_s) + p(u"Titre"_s) + p(u"Lecture"_s) +
             p(u"Consignes pour les élèves"_s) + p(u"Lisez."_s) + p(u"Notes du jour"_s),
         u"# Titre\n## 1. Accueil\nNotes\n### 1.1 Lire\n- Titre:\nLecture\n"
         u"- Consignes pour les élèves:\nLisez.\nNotes du jour"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // In the last case the place decides: "Titre" before any heading is the document's title,
        // "Notes" in a moment is plain text, and "Titre" in an activity is a label. A label has to
        // match the whole paragraph, so "Notes du jour" stays text.
        EXPECT_TEXT(word(c.body), c.text);
    }
}

// A teacher's table of a session's activities: a header naming their fields over a row per
// activity, with a caption row above; a column with no place is counted, not read.
TEST(WordReader, TablesOfActivitiesGiveAnActivityARow)
{
    L10n::Scope fr(u"fr"_s);
    // The caption row has one cell, so the header is looked for below it. The second table has no
    // caption and starts with its header. Each belongs to the moment opened by the heading before
    // it.
    const QString body = p(u"Séquence"_s, u"Title"_s) + p(u"1. Découvrir"_s, u"Heading1"_s) +
                         table({{u"Activités de la séance"_s},
                                {u"Activité"_s, u"Durée"_s, u"Consignes"_s, u"Matériel"_s},
                                {u"Observer"_s, u"20"_s, u"Regardez le verre."_s, u"Verres"_s},
                                {u"Débattre"_s, u"15"_s, u"Discutez."_s, u""_s}}) +
                         p(u"2. Conclure"_s, u"Heading1"_s) +
                         table({{u"Titre"_s, u"Durée"_s, u"Description"_s, u"Évaluation"_s},
                                {u"Écrire"_s, u"30"_s, u"Un bilan."_s, u"Sommative"_s}});
    ScenarioImporter::Report report;
    const Scenario s = ScenarioImporter::decode(test::wordDocument(body), u"a.docx"_s, &report);
    ASSERT_EQ(test::titles(s), QStringList({u"Découvrir"_s, u"Conclure"_s}));
    QStringList read;
    // Instructions and description are joined without a separator, because each table fills just
    // one of them.
    for (const Moment &moment : s.moments()) {
        for (const Activity &a : moment.activities())
            read << a[u"title"_s] + u" / "_s + QString::number(a.duration()) + u" / "_s +
                        a[u"instructions"_s] + a[u"description"_s] + u" / "_s +
                        a[u"evaluationMode"_s];
    }
    // The first table has no column for the evaluation, so its activities read "none", while
    // "Sommative" is mapped to the stored value.
    EXPECT_EQ(read, QStringList({u"Observer / 20 / Regardez le verre. / none"_s,
                                 u"Débattre / 15 / Discutez. / none"_s,
                                 u"Écrire / 30 / Un bilan. / summative"_s}));
    // The materials column accounts for this one; the caption row is not counted as lost text.
    EXPECT_EQ(report.droppedParagraphs, 1);
}

TEST(WordReader, TheExportClosingLineIsSkippedWhereItEndsTheDocument)
{
    const QString closing = u"Exporté depuis Lumetra le 5 mars 2025"_s;
    const QString english = u"Exported from Lumetra on March 5, 2025"_s;
    // An empty paragraph after the closing line does not stop it from being the end of the
    // document. The paragraph itself stays, hence the final line feed.
    EXPECT_TEXT(word(p(u"Notes"_s) + p(closing, u"Meta"_s) + p(QString())), u"Notes\n"_s);
    // Without the style the line is still skipped, so it is known by its text, in either language.
    EXPECT_TEXT(word(p(u"Notes"_s) + p(english)), u"Notes"_s);
    // Anywhere else it is the document's text.
    EXPECT_TEXT(word(p(closing) + p(u"Notes"_s)), closing + u"\nNotes"_s);
}

TEST(WordReader, UnknownHeadingStylesAreNamedInsteadOfAnEmptyScenario)
{
    L10n::Scope fr(u"fr"_s);
    // Neither style is known by id or name. The second has an outline level, which marks it as a
    // heading; the first has none.
    const QList<std::tuple<QString, QString, int>> styles = {
        {u"Titel"_s, u"Titel"_s, -1}, {u"Berschrift1"_s, u"Überschrift 1"_s, 0}};
    const QString body = p(u"Atelier"_s, u"Titel"_s) + p(u"1. Accueil"_s, u"Berschrift1"_s);
    // The message names the style with an outline level and leaves out "Titel", for which nothing
    // in the file says that it is a heading.
    const QString named =
        u"Le document Word utilise des styles de titre que Lumetra ne reconnaît pas "
        u"(Überschrift 1) : aucune séance n’a pu être lue. Utilisez les styles Titre et Titre 1 "
        u"à 3."_s;
    test::expectRefusal(
        [&] { ScenarioImporter::decode(styledDocument(body, styles), u"a.docx"_s); }, named);
    // With a title the headings still make no moment.
    test::expectRefusal(
        [&] {
            ScenarioImporter::decode(
                styledDocument(p(u"Atelier"_s, u"Title"_s) + p(u"1. Accueil"_s, u"Berschrift1"_s),
                               styles),
                u"a.docx"_s);
        },
        named);
    // No unknown heading style is used here, so there is none to name and the general message
    // applies.
    test::expectRefusal(
        [&] {
            ScenarioImporter::decode(test::wordDocument(p(u"Atelier"_s, u"Title"_s) + p(u"x"_s)),
                                     u"a.docx"_s);
        },
        u"Le document Word ne contient aucune séance reconnue."_s);
    L10n::Scope en(u"en"_s);
    // The same document as in the first case. The message is made in the language current at the
    // time of the refusal, so the inner scope is enough to change it; the style's name stays as
    // the document has it.
    test::expectRefusal(
        [&] { ScenarioImporter::decode(styledDocument(body, styles), u"a.docx"_s); },
        u"The Word document uses heading styles that Lumetra does not recognise (Überschrift 1), "
        u"so no session could be read. Use the styles Title and Heading 1 to 3."_s);
}

} // namespace
} // namespace lumetra
