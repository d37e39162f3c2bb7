/*
 * Pins down the XML layer under the Office readers: how a part's bytes become a tree, how nodes,
 * attributes and text runs are looked up in it, and which input is refused. Most tests parse a
 * small literal with R::part and query the tree; the others expect a refusal with an exact
 * message. Those messages depend on the language in force, so the tests that compare them open an
 * L10n::Scope first.
 */
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

namespace R = ScenarioOfficeReader;

const QString entities = u"Les déclarations d’entités XML ne sont pas acceptées."_s;
const QString invalidXml = u"Le document contient un fichier XML invalide."_s;

QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

TEST(OfficeXML, FindsElementsAndAttributesByLocalName)
{
    const XMLTree tree =
        R::part("<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\"><w:p r:id=\"rId1\" Id=\"upper\">"
                "<w:r><w:t>a</w:t></w:r><w:p><w:t>b</w:t></w:p></w:p>tail<x:p xmlns:x=\"urn:x\"/>"
                "</w:document>");
    const QList<XMLNode> top = tree.document().children();
    const QList<XMLNode> ps = R::descendants(top, u"p");
    // Fatal, because the lines below index up to ps[2].
    ASSERT_EQ(ps.size(), 3);
    EXPECT_EQ(ps[0].name(), u"w:p"_s);
    EXPECT_EQ(ps[2].name(), u"x:p"_s);
    // A listed node that matches comes first, then the matches nested in it.
    EXPECT_EQ(R::descendants({ps[0]}, u"p"), QList<XMLNode>({ps[0], ps[1]}));
    // The prefix is ignored but the case is not: r:id answers to "id", while Id on the same
    // element is a separate attribute.
    EXPECT_EQ(R::attribute(ps[0], u"id"), u"rId1"_s);
    EXPECT_EQ(R::attribute(ps[0], u"Id"), u"upper"_s);
    EXPECT_EQ(R::attribute(ps[1], u"id"), QString());
    EXPECT_EQ(R::attribute(ps[0], u"xmlns"), QString());
    // Direct children only: the outer w:p and x:p count, the w:p nested inside the first does not.
    EXPECT_EQ(R::children(top.first(), u"p").size(), 2);
    // Both w:t elements lie one level deeper, under w:r and the inner w:p.
    EXPECT_EQ(R::children(ps[0], u"t").size(), 0);
    // All text below the node in document order, "a", "b" and "tail", whatever element holds it.
    EXPECT_EQ(top.first().stringValue(), u"abtail"_s);
    const QList<XMLNode> kids = top.first().children();
    // The word "tail" stands between the two p elements and is a node of its own; asking it for an
    // attribute must give an empty string.
    const XMLNode text = kids[1];
    ASSERT_EQ(text.kind(), XMLNode::Kind::Text);
    EXPECT_EQ(R::attribute(text, u"id"), QString());
    EXPECT_EQ(R::descendants({}, u"p").size(), 0);
}

TEST(OfficeXML, TextRunsJoinRichTextRunsWithNothingBetween)
{
    const XMLTree tree = R::part("<sst xmlns=\"urn:s\"><si><r><t xml:space=\"preserve\">Séance </t>"
                                 "</r><r><rPr/><t>un</t></r><r><t> </t></r><t>!</t></si></sst>");
    const QList<XMLNode> items = R::descendants(tree.document().children(), u"si");
    ASSERT_EQ(items.size(), 1);
    // Four t elements give "Séance ", "un", " " and "!". The run holding a single space must
    // survive, or the result would read "un!".
    EXPECT_EQ(R::textRuns(items.first()), u"Séance un !"_s);
    // Inside CDATA nothing is markup, so <b> and &amp; come out as typed and join the plain text
    // on either side.
    const XMLTree cdata = R::part("<si><t>a<![CDATA[<b>&amp;]]>c</t></si>");
    EXPECT_EQ(R::textRuns(cdata.document().children().first()), u"a<b>&amp;c"_s);
    // The node itself does not count.
    const XMLNode t = R::descendants(items, u"t").first();
    EXPECT_EQ(R::textRuns(t), QString());
}

TEST(OfficeXML, RefusesDeclarationsWhateverTheEncoding)
{
    L10n::Scope fr(u"fr"_s);
    const QString doctype = u"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"_s;
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    // The comment case is well-formed XML and is refused all the same, so the search covers the
    // whole text and not just real declarations. In UTF-16 and UTF-32 zero bytes separate the
    // letters, so a plain byte search for the opener would miss it. The undeclared entity contains
    // no declaration and therefore gets the parser's message instead.
    const Case cases[] = {
        {"doctype", doctype.toUtf8(), entities},
        {"entity opener in a comment, lower case", "<a><!-- <!entity --></a>", entities},
        {"doctype in UTF-16 with a BOM", encoded(doctype, QStringConverter::Utf16LE, true),
         entities},
        {"doctype in UTF-16 without a BOM",
         encoded(u"<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>"_s, QStringConverter::Utf16LE, false),
         entities},
        {"doctype in UTF-16 BE without a BOM",
         encoded(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE a><a/>"_s,
                 QStringConverter::Utf16BE, false),
         entities},
        {"doctype in UTF-32 with a BOM", encoded(doctype, QStringConverter::Utf32LE, true),
         entities},
        {"doctype in UTF-32 BE without a BOM",
         encoded(u"<!DOCTYPE a><a/>"_s, QStringConverter::Utf32BE, false), entities},
        {"undeclared entity", "<a>&x;</a>", invalidXml},
        {"malformed", "<a><b></a>", invalidXml},
        {"two roots", "<a/><b/>", invalidXml},
        {"not UTF-8", "<a>\xe9</a>", u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::expectRefusal([&] { R::part(c.bytes); }, c.message);
    }
}

TEST(OfficeXML, RefusalsAreTranslated)
{
    L10n::Scope en(u"en"_s);
    test::expectRefusal([] { R::part("<!DOCTYPE a><a/>"); },
                        u"XML entity declarations are not accepted."_s);
    test::expectRefusal([] { R::part("<a>"); }, u"The document contains an invalid XML file."_s);
    // The two letters that open a zip archive with nothing after them: an archive cut short, not a
    // foreign file type.
    test::expectRefusal([] { R::word("PK"); },
                        u"Invalid, damaged or unsupported Office archive."_s);
}

TEST(OfficeXML, ReadsUtf16PartsFromTheirStoredBytes)
{
    // The declaration names UTF-16, which agrees with the bytes as stored; it would contradict
    // them if they were converted to UTF-8 before parsing.
    const QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a><t>été</t></a>"_s;
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const XMLTree tree = R::part(encoded(xml, encoding, true));
        EXPECT_EQ(R::textRuns(tree.document().children().first()), u"été"_s);
    }
}

TEST(OfficeXML, DepthIsCappedAtItsBound)
{
    L10n::Scope fr(u"fr"_s);
    // Builds depth elements inside one another with a text at the bottom: nested(2) is
    // <a><a>x</a></a>.
    const auto nested = [](int depth) -> QByteArray {
        return QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
    };
    const XMLTree deepest = R::part(nested(XMLTree::maximumDepth));
    // The text node under the last element does not use up a level, so exactly maximumDepth
    // elements are accepted.
    EXPECT_EQ(R::descendants(deepest.document().children(), u"a").size(), XMLTree::maximumDepth);
    test::expectRefusal([&] { R::part(nested(XMLTree::maximumDepth + 1)); }, invalidXml);
    // Far past the bound the result must still be an ordinary refusal, not a stack used up by the
    // nesting.
    test::expectRefusal([&] { R::part(nested(100000)); }, invalidXml);
}

} // namespace
} // namespace lumetra
