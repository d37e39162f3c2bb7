/*
 * Checks how attached files become plain text, from whole files down to single format rules.
 * read() takes a path and document() takes bytes with a name whose extension selects the format,
 * while pdf(), word(), slides() and AssistantRTF::text() are also called directly. Real files come
 * from the fixtures directory, and damaged or unusual ones are built in place. Where no
 * L10n::Scope is open the expected texts are French, so these tests rely on French being the
 * language in effect by default.
 */
#include "assistant/engine/AssistantDocumentReader.h"

#include "assistant/engine/AssistantRTF.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "support/assistant/engine/TextPdf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// LUMETRA_FIXTURES must expand to a string literal, since it is joined to the next one at compile
// time.
const QString fixtures = QStringLiteral(LUMETRA_FIXTURES "/attachments/");

// Uses EXPECT because ASSERT macros cannot stand in a function that returns a value. A missing
// file is reported by name, and the test goes on with empty bytes.
QByteArray fixture(const QString &name)
{
    QFile file(fixtures + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The message of the ScenarioError the call throws, or "" when it throws none.
template <typename F> QString failure(F &&call)
{
    try {
        // Only ScenarioError is turned into text. An exception of an unrelated type leaves this
        // helper and fails the test.
        call();
    } catch (const ScenarioError &error) {
        return error.message();
    }
    return {};
}

// Reduces each run of white space to one blank, so "a \n  b" becomes "a b" and two texts can be
// compared without their layout.
QString words(const QString &text)
{
    // The Unicode option makes \s match blanks beyond ASCII as well, such as the no-break space.
    static const QRegularExpression blanks(u"\\s+"_s,
                                           QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(blanks, u" "_s).trimmed();
}

// A slide with one paragraph, its text filled in through arg(). The namespaces are the plain
// letters a and p, so these slides are readable only if the reader does not insist on the real
// Office namespaces.
const QString pptxSlide =
    uR"(<p:sld xmlns:a="a" xmlns:p="p"><p:txBody><a:p><a:r><a:t>%1</a:t></a:r></a:p></p:txBody></p:sld>)"_s;

} // namespace

// Files written by LibreOffice, pandoc and the npm packages, read as they are.
TEST(AssistantDocumentReader, ReadsRealFilesOfEachFormat)
{
    // The lines common to the four syllabus files. Only their lists differ: no marker from
    // pandoc's docx, a bullet and a tab from the others, with a blank before it in one RTF.
    const QString syllabus = u"Programme de sciences\nObjectif : comprendre la photosynthèse.\n"
                             "Les élèves observent une feuille au microscope.\n"_s;
    const struct
    {
        const char16_t *file;
        QString text;
    } cases[] = {
        {u"pandoc-syllabus.docx", syllabus + u"Lumière\nEau"_s},
        {u"libreoffice-syllabus.docx", syllabus + u"•\tLumière\n•\tEau"_s},
        {u"pandoc-syllabus.rtf", syllabus + u"•\tLumière\n•\tEau"_s},
        // The list text LibreOffice writes for old readers, its blank included.
        {u"libreoffice-syllabus.rtf", syllabus + u" •\tLumière\n •\tEau"_s},
        {u"docx-handout.docx", u"Fiche élève\nLis attentivement le texte.\nNom\tClasse\nDate"_s},
        {u"pptxgenjs-deck.pptx",
         u"Diapositive 1\nLe cycle de l’eau\n\nDiapositive 2\nÉvaporation\nCondensation\n\n"
         "Diapositive 3\nPrécipitations"_s},
        // Impress declares a tab stop in every paragraph; a "tab" element counts wherever it
        // stands.
        {u"libreoffice-deck.pptx",
         u"Diapositive 1\n\tLe cycle de l’eau\n\nDiapositive 2\n\tÉvaporation\n\tCondensation\n\n"
         "Diapositive 3\n\tPrécipitations"_s},
        {u"exceljs-table.xlsx",
         u"Session #\tSession title\tActivity #\tActivity title\tDuration (minutes)\n"
         "1\tAccueil\t1\tTour de table\t15\n2\tRédaction\t1\tPremier jet\t40"_s},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.file);
        SCOPED_TRACE(name.toStdString());
        const AssistantDocument document = AssistantDocumentReader::read(fixtures + name);
        EXPECT_EQ(document.name, name);
        EXPECT_EQ(document.text.toStdString(), c.text.toStdString());
        // None of these files comes near the character limit, so the flag must stay off.
        EXPECT_FALSE(document.truncated);
    }
}

// Compares the reader with the stored output of another tool, then checks page and line separators
// on a generated PDF.
TEST(AssistantDocumentReader, PdfTextMatchesPdftotext)
{
    const AssistantDocument document =
        AssistantDocumentReader::read(fixtures + u"libreoffice-syllabus.pdf"_s);
    const QString oracle =
        QString::fromUtf8(fixture(u"expected/libreoffice-syllabus.pdftotext.txt"_s));
    // The two tools break lines and space words differently, so only the sequence of words has to
    // agree.
    EXPECT_EQ(words(document.text), words(oracle));

    // The extension is compared in lower case.
    const AssistantDocument upper =
        AssistantDocumentReader::document(fixture(u"libreoffice-syllabus.pdf"_s), u"COURS.PDF"_s);
    EXPECT_EQ(upper.text, document.text);

    // Pages in order, joined by a blank line; lines end with a line feed alone.
    const QString pages = AssistantDocumentReader::pdf(test::textPdf(3, 2));
    EXPECT_FALSE(pages.contains(u'\r'));
    EXPECT_FALSE(document.text.contains(u'\r'));
    EXPECT_EQ(pages, u"Page 1 ligne 1 du programme de sciences\nPage 1 ligne 2 du programme de "
                     "sciences\n\nPage 2 ligne 1 du programme de sciences\nPage 2 ligne 2 du "
                     "programme de sciences\n\nPage 3 ligne 1 du programme de sciences\nPage 3 "
                     "ligne 2 du programme de sciences"_s);
}

// The text of each message starts with the name given to document(), not with the name of the
// fixture behind it: exceljs-plain.xlsx is reported as notes.xlsx.
TEST(AssistantDocumentReader, ErrorsNameTheFile)
{
    // Well-formed XML in a valid archive. Only the entity declaration in its DOCTYPE can cause the
    // refusal.
    QByteArray entityWord =
        StoredZip::archive({{u"word/document.xml"_s,
                             u"<!DOCTYPE w [<!ENTITY x \"y\">]><w:document xmlns:w=\"w\"/>"_s}});
    const struct
    {
        const char16_t *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {u"encrypted.pdf", fixture(u"encrypted.pdf"_s),
         u"« encrypted.pdf » : PDF protégé par un mot de passe."_s},
        {u"scanned.pdf", fixture(u"scanned.pdf"_s),
         u"« scanned.pdf » ne contient pas de texte lisible. Un PDF numérisé doit d’abord être "
         "converti en texte."_s},
        {u"cassé.pdf", "%PDF-1.4 nothing else", u"« cassé.pdf » : PDF illisible."_s},
        {u"notes.xlsx", fixture(u"exceljs-plain.xlsx"_s),
         u"« notes.xlsx » : Aucune feuille ne contient les colonnes d’un scénario Lumetra."_s},
        {u"entites.docx", entityWord,
         u"« entites.docx » : Les déclarations d’entités XML ne sont pas acceptées."_s},
        {u"autre.docx", StoredZip::archive({{u"word/other.xml"_s, u"<a/>"_s}}),
         u"« autre.docx » : Ce fichier n’est pas un document Word .docx reconnu."_s},
        {u"vide.docx", StoredZip::archive({}),
         u"« vide.docx » : Archive Office invalide, corrompue ou non prise en charge."_s},
        {u"invalide.docx", StoredZip::archive({{u"word/document.xml"_s, u"<w:document"_s}}),
         u"« invalide.docx » : Le document contient un fichier XML invalide."_s},
        {u"deck.pptx", StoredZip::archive({{u"ppt/slideLayouts/slideLayout1.xml"_s, u"<a/>"_s}}),
         u"« deck.pptx » : Ce fichier n’est pas une présentation PowerPoint .pptx reconnue."_s},
        {u"pas-zip.pptx", "PK not really",
         u"« pas-zip.pptx » : Archive Office invalide, corrompue ou non prise en charge."_s},
        {u"texte.rtf", "plain text", u"« texte.rtf » : Document RTF illisible."_s},
        {u"page.html",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\"><p>a</p>",
         u"« page.html » : Ce document HTML contient des déclarations non prises en charge."_s},
        {u"latin1.txt", "caf\xe9",
         u"« latin1.txt » : Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s},
        {u"blancs.md", " \n\t\n ",
         u"« blancs.md » ne contient pas de texte lisible. Un PDF "
         "numérisé doit d’abord être converti en texte."_s},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // The name matters twice here: its extension selects the reader, and it is quoted in the
        // message.
        EXPECT_EQ(failure([&] { AssistantDocumentReader::document(c.bytes, name); }), c.message);
    }
}

TEST(AssistantDocumentReader, SizeLimitOnTheFileAndOnTheBytes)
{
    QTemporaryDir dir;
    // Returns the full path. The QFile is destroyed on return, which flushes and closes it, so the
    // reader finds the complete contents.
    const auto write = [&](const QString &name, qsizetype size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'a'));
        return file.fileName();
    };
    // A file of exactly maximumBytes is accepted. Its text is then cut, and as each letter is one
    // UTF-16 unit, size() can be compared with the character limit directly.
    const AssistantDocument atLimit = AssistantDocumentReader::read(
        write(u"limite.txt"_s, AssistantDocumentReader::maximumBytes));
    EXPECT_TRUE(atLimit.truncated);
    EXPECT_EQ(atLimit.text.size(), AssistantDocumentReader::maximumCharacters);

    // Refused on its size: a file without read permission proves its contents are never read.
    const QString over = write(u"trop.txt"_s, AssistantDocumentReader::maximumBytes + 1);
    QFile::setPermissions(over, QFileDevice::WriteOwner);
    EXPECT_EQ(failure([&] { AssistantDocumentReader::read(over); }),
              u"« trop.txt » dépasse 25 Mo."_s);
    // The same limit applies to bytes already in memory. These are no PDF at all, so getting the
    // size message shows that the size is checked before any parsing.
    EXPECT_EQ(failure([&] {
                  AssistantDocumentReader::document(
                      QByteArray(AssistantDocumentReader::maximumBytes + 1, 'a'), u"b.pdf"_s);
              }),
              u"« b.pdf » dépasse 25 Mo."_s);
    // A directory cannot be read as a document and gives the general message, without a name.
    EXPECT_EQ(failure([&] { AssistantDocumentReader::read(dir.path()); }),
              u"Impossible de lire ce document."_s);
}

// Characters are user-perceived: a letter with its combining accent counts once.
TEST(AssistantDocumentReader, TextCutAtOneHundredThousandCharacters)
{
    // Two UTF-16 units that count as one character, so 100,000 of them are within the limit
    // although size() gives 200,000.
    const QString accented = u"e\u0301"_s;
    const struct
    {
        qsizetype count;
        bool truncated;
    } cases[] = {{99'999, false}, {100'000, false}, {100'001, true}, {150'000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        const AssistantDocument document =
            AssistantDocumentReader::document(accented.repeated(c.count).toUtf8(), u"a.txt"_s);
        EXPECT_EQ(document.truncated, c.truncated);
        EXPECT_EQ(AssistantDocumentReader::characterCount(document.text),
                  std::min<qsizetype>(c.count, 100'000));
        // The cut must fall between characters. Cutting inside a pair would leave a bare e at the
        // end.
        EXPECT_TRUE(document.text.endsWith(accented));
    }
}

TEST(AssistantDocumentReader, PlainTextDecodingAndNormalisation)
{
    // A name without an extension is read as plain text. In the first case blanks at line ends go,
    // four empty lines shrink to one, CR LF becomes a line feed and the outer blanks are trimmed.
    // The UTF-16 bytes need their length of 8 spelled out, because a QByteArray built from the
    // pointer alone would stop at the first zero byte.
    const struct
    {
        const char16_t *name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {u"notes", "  a  \t\n\n\n\n\nb\t \r\nc  ", u"a\n\nb\nc"_s},
        {u"notes.md", "# Titre\n\n\n- point", u"# Titre\n\n- point"_s},
        {u"table.csv", "a;b\n1;2", u"a;b\n1;2"_s},
        {u"data.json", "{\"a\": 1}", u"{\"a\": 1}"_s},
        {u"utf16.txt",
         QByteArray("\xff\xfe"
                    "\xe9\x00t\x00\xe9\x00",
                    8),
         u"été"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(AssistantDocumentReader::document(c.bytes, QString::fromUtf16(c.name)).text,
                  c.text);
    }
}

TEST(AssistantDocumentReader, WordParagraphRules)
{
    // The word "hors" lies outside a run and must not appear. The second paragraph contains
    // another one: its inner text is counted in the outer paragraph, giving "extint", and then
    // again as a paragraph of its own, giving "int".
    const QString xml = uR"(<w:document xmlns:w="w"><w:body>
<w:p><w:r><w:t>Un </w:t></w:r><w:r><w:t>deux</w:t><w:tab/><w:t>trois</w:t><w:br/><w:t>quatre</w:t></w:r>hors</w:p>
<w:p><w:r><w:t>ext</w:t></w:r><w:p><w:r><w:t>int</w:t></w:r></w:p></w:p>
</w:body></w:document>)"_s;
    EXPECT_EQ(AssistantDocumentReader::word(StoredZip::archive({{u"word/document.xml"_s, xml}})),
              u"Un deux\ttrois\nquatre\nextint\nint"_s);
}

// Slides in number order, headers counting positions; layouts and masters never read.
TEST(AssistantDocumentReader, SlidesInNumberOrder)
{
    // The entries are stored out of order, and sorting by name would put slide10 before slide2.
    // The malformed layout and relations files would raise an XML error if they were opened. The
    // slide numbered 10 is third in the deck, so its header says 3.
    const QByteArray deck = StoredZip::archive({
        {u"ppt/slides/slide10.xml"_s, pptxSlide.arg(u"dix"_s)},
        {u"ppt/slides/slide2.xml"_s, pptxSlide.arg(u"deux"_s)},
        {u"ppt/slideLayouts/slideLayout1.xml"_s, u"<broken"_s},
        {u"ppt/slideMasters/slideMaster1.xml"_s, pptxSlide.arg(u"maître"_s)},
        {u"ppt/slides/_rels/slide1.xml.rels"_s, u"<broken"_s},
        {u"ppt/slides/slide1.xml"_s, pptxSlide.arg(u"un"_s)},
    });
    EXPECT_EQ(AssistantDocumentReader::slides(deck),
              u"Diapositive 1\nun\n\nDiapositive 2\ndeux\n\nDiapositive 3\ndix"_s);
    {
        L10n::Scope english(u"en"_s);
        // The header word follows the language in effect when the text is extracted.
        EXPECT_TRUE(AssistantDocumentReader::slides(deck).startsWith(u"Slide 1\n"_s));
    }
    // One unreadable slide fails the whole deck. The text of the good slide is not returned on its
    // own.
    const QByteArray broken = StoredZip::archive({
        {u"ppt/slides/slide1.xml"_s, pptxSlide.arg(u"un"_s)},
        {u"ppt/slides/slide2.xml"_s, u"<p:sld"_s},
    });
    EXPECT_EQ(failure([&] { AssistantDocumentReader::slides(broken); }),
              u"Le document contient un fichier XML invalide."_s);
}

TEST(AssistantDocumentReader, HtmlWalk)
{
    // The first page shows the separators: a line feed for br, blocks and table rows, a tab
    // between cells, and nothing from title, style or script. The second has no body, an oddly
    // written doctype, a comment and a noscript element, and only the div gives text.
    const struct
    {
        const char16_t *html;
        const char16_t *text;
    } cases[] = {
        {u"<!DOCTYPE html><html><head><title>T</title><style>p{}</style></head><body>"
         "<h1>Titre</h1><script>alert(1)</script><p>Un <a href=x>lien</a><br>suite</p>"
         "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table></body></html>",
         u"Titre\nUn lien\nsuite\nA\tB\n1\t2"},
        {u"<!doctype HTML ><div>Sans corps</div><!-- note --><noscript>x</noscript>",
         u"Sans corps"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.html).toStdString());
        EXPECT_EQ(
            AssistantDocumentReader::document(QString::fromUtf16(c.html).toUtf8(), u"page.htm"_s)
                .text,
            QString::fromUtf16(c.text));
    }
}

TEST(AssistantRTF, ControlWordsAndDestinations)
{
    const struct
    {
        const char *rtf;
        const char16_t *text;
    } cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Times;}}{\colortbl;\red0;}\f0 Caf\'e9\par fin})",
         u"Café\nfin"},
        {R"({\rtf1{\*\generator Writer;}{\info{\title T}}Un\tab deux\line trois})",
         u"Un\tdeux\ntrois"},
        {R"({\rtf1\uc1 \u233?t\u233? \u-10179?\u-8704?})", u"été \U0001F600"},
        {R"({\rtf1\uc0 \u233 x})", u"éx"},
        {R"({\rtf1 a\{b\}c\\d\~e})", u"a{b}c\\d\u00A0e"},
        {R"({\rtf1 A\cell B\cell\row})", u"A\tB\t\n"},
        {"{\\rtf1 x\\bin4 \x01\x02}\x03y}", u"xy"},
        {R"({\rtf1{\field{\*\fldinst HYPERLINK "u"}{\fldrslt lien}}})", u"lien"},
        {R"({\rtf1 \ldblquote a\rdblquote\emdash b})", u"\u201Ca\u201D\u2014b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(AssistantRTF::text(QByteArray(c.rtf)), QString::fromUtf16(c.text));
    }
}

// Hostile or damaged files are refused, quickly and without deep recursion.
TEST(AssistantRTF, RefusesDamagedAndHostileFiles)
{
    // A reader that called itself for each group would exhaust the stack on these 20 million
    // opening braces.
    const QByteArray deep = "{\\rtf1" + QByteArray(20'000'000, '{');
    // Groups that close at once never nest deeply, so the depth limit does not stop this one
    // early. The outer group is never closed.
    const QByteArray endless = "{\\rtf1" + QByteArray("{}").repeated(5'000'000);
    // The short cases are an empty file, an unclosed group, one brace too many, bad hexadecimal
    // digits, a \bin length beyond the end of the data, and a missing opening brace. The one built
    // from maximumDepth has balanced braces and goes one level too deep, counting the outer group,
    // so depth alone can refuse it.
    const QByteArray cases[] = {
        "",
        "{\\rtf1 unclosed",
        "{\\rtf1 a}}",
        "{\\rtf1 \\'zz}",
        "{\\rtf1 \\bin999 ab}",
        "\\rtf1 a}",
        deep,
        "{\\rtf1" + QByteArray(AssistantRTF::maximumDepth, '{') +
            QByteArray(AssistantRTF::maximumDepth + 1, '}'),
        endless,
    };
    for (const QByteArray &rtf : cases) {
        // Only the first 40 bytes go into the trace, as some cases are many megabytes long.
        SCOPED_TRACE(rtf.left(40).toStdString());
        EXPECT_EQ(failure([&] { AssistantRTF::text(rtf); }), u"Document RTF illisible."_s);
    }
    // At the depth limit itself the file is read.
    const int depth = AssistantRTF::maximumDepth - 1;
    const QByteArray atLimit =
        "{\\rtf1" + QByteArray(depth, '{') + "x" + QByteArray(depth + 1, '}');
    EXPECT_EQ(AssistantRTF::text(atLimit), u"x"_s);
}

TEST(AssistantRTF, StopsWhenAsked)
{
    std::stop_source source;
    // The stop is requested before reading starts, so the result does not depend on timing.
    source.request_stop();
    const QByteArray long_ = "{\\rtf1 " + QByteArray("a\\par ").repeated(100'000) + "}";
    EXPECT_THROW(AssistantRTF::text(long_, source.get_token()), CancellationError);
    // The token must also pass through document() to the RTF reader, and the cancellation must
    // come out as such, not as a message about the file.
    EXPECT_THROW(AssistantDocumentReader::document(long_, u"a.rtf"_s, source.get_token()),
                 CancellationError);
    // The same bytes read without a token: 100,000 times a letter and a line feed. The last line
    // feed is kept, as this function does not trim.
    EXPECT_EQ(AssistantRTF::text(long_).size(), 200'000);
}

TEST(AssistantDocument, JsonRoundTripGivesANewId)
{
    const AssistantDocument first =
        AssistantDocumentReader::read(fixtures + u"pandoc-syllabus.docx"_s);
    const AssistantDocument second =
        AssistantDocumentReader::read(fixtures + u"pandoc-syllabus.docx"_s);
    // Both come from the same file, so name and text agree and the difference lies in the id that
    // each reading creates.
    EXPECT_NE(first, second);
    EXPECT_NE(first.id, second.id);

    AssistantDocument cut = first;
    // Set by hand so that the round trip has to carry a true value, which the short fixture would
    // not produce.
    cut.truncated = true;
    const QByteArray json = cut.toJSON().toJson();
    // Searches the whole JSON text, so the check works only while neither the name nor the
    // contents of the fixture contain the letters "id".
    EXPECT_FALSE(json.contains("id"));
    const AssistantDocument decoded = AssistantDocument::fromJSON(JSONValue::parse(json));
    EXPECT_EQ(decoded.name, cut.name);
    EXPECT_EQ(decoded.text, cut.text);
    EXPECT_TRUE(decoded.truncated);
    EXPECT_NE(decoded.id, cut.id);

    // In turn: truncated is missing, truncated is a string, name is a number, and the top level is
    // an array.
    const char *invalid[] = {
        R"({"name": "a", "text": "b"})",
        R"({"name": "a", "text": "b", "truncated": "no"})",
        R"({"name": 1, "text": "b", "truncated": false})",
        R"(["a"])",
    };
    for (const char *text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(
            failure([&] { AssistantDocument::fromJSON(JSONValue::parse(text)); }).isEmpty());
    }
    // An unknown key is ignored, while a missing or mistyped known one is an error.
    EXPECT_EQ(AssistantDocument::fromJSON(
                  JSONValue::parse(R"({"name": "a", "text": "b", "truncated": false, "x": 1})"))
                  .text,
              u"b"_s);
}

TEST(AssistantDocumentReader, ContentTypesEndWithPlainText)
{
    const QStringList types = AssistantDocumentReader::contentTypes();
    // Guards first() and last(), which must not be called on an empty list.
    ASSERT_GE(types.size(), 2);
    EXPECT_EQ(types.first(), u"application/pdf"_s);
    EXPECT_EQ(types.last(), u"text/plain"_s);
    // RTF is known under two type names, and either one is enough.
    EXPECT_TRUE(types.contains(u"application/rtf"_s) || types.contains(u"text/rtf"_s));
    EXPECT_TRUE(types.contains(
        u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s));
}

// The English texts change the quotation marks and the spacing before the colon along with the
// words.
TEST(AssistantDocumentReader, MessagesReadInEnglish)
{
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(
        failure([] { AssistantDocumentReader::document(fixture(u"encrypted.pdf"_s), u"a.pdf"_s); }),
        u"“a.pdf”: Password-protected PDF."_s);
    EXPECT_EQ(
        failure([] { AssistantDocumentReader::document(" ", u"a.txt"_s); }),
        u"“a.txt” contains no readable text. A scanned PDF must first be converted to text."_s);
}
