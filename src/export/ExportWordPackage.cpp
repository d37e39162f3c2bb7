/*
 * Builds the XML parts of a WordprocessingML (.docx) package as strings and packs them into one
 * archive. ExportWord::document() calls parts(), where an ExportWord writer first builds the body;
 * the links and the ordered-list count read from that writer then shape the relationships and
 * numbering parts. The parts find each other through relationship ids, part names and style ids
 * repeated in separate strings, so a name changed in one place must change in the others. The
 * language tag is looked up at each call, so the output follows the interface language of that
 * moment.
 */
#include "export/ExportWord.h"
#include "export/ScenarioExporter.h"
#include "formats/ExportPayload.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// An XML declaration is only valid at the very start of a part, so each builder puts this string
// first.
const QString kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"_s;
const QString kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
// Serves twice: as the namespace behind the r: prefix in the document, and as the stem of
// relationship types, for instance kR + "/styles".
const QString kR = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
// Also used twice: the namespace of both relationship parts and the stem of the core-properties
// relationship type.
const QString kPackageRelationships =
    u"http://schemas.openxmlformats.org/package/2006/relationships"_s;
const QString kMain = u"application/vnd.openxmlformats-officedocument.wordprocessingml"_s;

// Two outcomes only: any language other than "en" is tagged fr-FR.
QString languageTag() { return L10n::language() == u"en"_s ? u"en-US"_s : u"fr-FR"_s; }

// The arguments go into the attributes as they are, so a caller must escape whatever could hold
// XML special characters. An empty mode leaves TargetMode out, which by the packaging rules means
// a part inside the package, found relative to the folder of the source part.
QString relationship(const QString &id, const QString &type, const QString &target,
                     const QString &mode = {})
{
    return u"<Relationship Id=\""_s + id + u"\" Type=\""_s + type + u"\" Target=\""_s + target +
           u'"' + (mode.isEmpty() ? QString() : u" TargetMode=\""_s + mode + u'"') + u"/>"_s;
}

// Abstract list 0 holds the bullets and abstract list 1 the decimal numbers. All bullet lists can
// share numId 1, while ordered lists take numId 2 upwards: orderedLists = 2 yields 2 and 3, and 0
// yields the bullets alone. The schema wants every w:abstractNum before the first w:num.
QString numbering(int orderedLists)
{
    QString xml =
        kDeclaration + u"<w:numbering xmlns:w=\""_s + kW + u"\">"_s +
        u"<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"
        u"<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
        u"<w:lvlText w:val=\"•\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"357\" "
        u"w:hanging=\"247\"/></w:pPr><w:rPr><w:color w:val=\"667085\"/></w:rPr></w:lvl>"
        u"</w:abstractNum>"
        u"<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/>"
        u"<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
        u"<w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"357\" "
        u"w:hanging=\"300\"/></w:pPr></w:lvl></w:abstractNum>"
        u"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"_s;
    // Paragraphs with the same numId count on from one another, so each ordered list gets its own
    // w:num with a start override that sets it back to 1. The id is i + 1 because 1 belongs to the
    // bullets.
    for (int i = 1; i <= orderedLists; ++i) {
        xml += u"<w:num w:numId=\""_s + QString::number(i + 1) +
               u"\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
               u"<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"_s;
    }
    return xml + u"</w:numbering>"_s;
}

QString footer(const QString &title)
{
    // The title stands on the left and "page / pages" at a right tab. The tab position is the text
    // width in twentieths of a point: page width 11906 less two margins of 1134 gives 9638, so it
    // must follow any change to the page setup in parts(). The "1" inside each field is just the
    // stored result, shown until the fields are recalculated.
    return kDeclaration + u"<w:ftr xmlns:w=\""_s + kW +
           u"\"><w:p><w:pPr><w:pStyle w:val=\"Meta\"/><w:tabs><w:tab w:val=\"right\" "
           u"w:pos=\"9638\"/></w:tabs><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>"_s +
           ExportWord::run(title, {}) +
           u"<w:r><w:tab/></w:r><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r>"
           u"</w:fldSimple>"_s +
           ExportWord::run(u" / "_s, {}) +
           u"<w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>"
           u"</w:ftr>"_s;
}

// The fixed ids come first; rIdFooter is the one the section properties in parts() refer to. The
// targets have no "word/" because they are resolved from the folder of document.xml.
QString documentRelationships(const QStringList &links)
{
    QString xml = kDeclaration + u"<Relationships xmlns=\""_s + kPackageRelationships + u"\">"_s +
                  relationship(u"rIdStyles"_s, kR + u"/styles"_s, u"styles.xml"_s) +
                  relationship(u"rIdNumbering"_s, kR + u"/numbering"_s, u"numbering.xml"_s) +
                  relationship(u"rIdSettings"_s, kR + u"/settings"_s, u"settings.xml"_s) +
                  relationship(u"rIdFooter"_s, kR + u"/footer"_s, u"footer1.xml"_s);
    // A link's id comes from its position, so links[0] becomes rIdLink1 and reordering the list
    // would redirect the ids. The address is escaped because a plain "&" would make the XML
    // malformed, and "External" keeps it from being looked up as a part of the package.
    for (qsizetype n = 0; n < links.size(); ++n) {
        xml += relationship(u"rIdLink"_s + QString::number(n + 1), kR + u"/hyperlink"_s,
                            ScenarioExporter::xml(links[n]), u"External"_s);
    }
    return xml + u"</Relationships>"_s;
}

QString settings()
{
    // Compatibility mode 15 keeps Word from opening the file in the compatibility mode of older
    // formats, which would change the layout.
    return kDeclaration + u"<w:settings xmlns:w=\""_s + kW +
           u"\"><w:defaultTabStop w:val=\"708\"/><w:hyphenationZone w:val=\"425\"/>"
           u"<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat><w:compatSetting "
           u"w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
           u"w:val=\"15\"/></w:compat></w:settings>"_s;
}

// The title is free text and therefore escaped. The date is converted to UTC first so that
// Qt::ISODate ends it with "Z"; a local time would be written without an offset and leave the
// instant unclear.
QString core(const QString &title, const QDateTime &date)
{
    return kDeclaration +
           u"<cp:coreProperties "
           u"xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           u"xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>"_s +
           ScenarioExporter::xml(title) +
           u"</dc:title><dc:creator>Lumetra</dc:creator><dc:language>"_s + languageTag() +
           u"</dc:language><dcterms:created xsi:type=\"dcterms:W3CDTF\">"_s +
           date.toUTC().toString(Qt::ISODate) + u"</dcterms:created></cp:coreProperties>"_s;
}

// A part's type comes from its Override if there is one, otherwise from the Default for its
// extension. Part names begin with "/" here, whereas the entry names in parts() do not.
QString contentTypes()
{
    QString xml = kDeclaration +
                  u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  u"<Default Extension=\"rels\" "
                  u"ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                  u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                  u"<Default Extension=\"json\" ContentType=\"application/json\"/>"_s;
    // Without its row, a part would fall back to plain application/xml and Word would not
    // recognise its role. A new part with a type of its own needs a row here as well as its entry
    // and relationship.
    const std::pair<const char16_t *, QString> overrides[] = {
        {u"/word/document.xml", kMain + u".document.main+xml"_s},
        {u"/word/styles.xml", kMain + u".styles+xml"_s},
        {u"/word/numbering.xml", kMain + u".numbering+xml"_s},
        {u"/word/settings.xml", kMain + u".settings+xml"_s},
        {u"/word/footer1.xml", kMain + u".footer+xml"_s},
        {u"/docProps/core.xml", u"application/vnd.openxmlformats-package.core-properties+xml"_s}};
    for (const auto &[part, type] : overrides) {
        xml += u"<Override PartName=\""_s + QString::fromUtf16(part) + u"\" ContentType=\""_s +
               type + u"\"/>"_s;
    }
    return xml + u"</Types>"_s;
}

// A reader starts from this part to find the main document, so its targets are relative to the
// package root.
QString packageRelationships()
{
    return kDeclaration + u"<Relationships xmlns=\""_s + kPackageRelationships + u"\">"_s +
           relationship(u"rId1"_s, kR + u"/officeDocument"_s, u"word/document.xml"_s) +
           relationship(u"rId2"_s, kPackageRelationships + u"/metadata/core-properties"_s,
                        u"docProps/core.xml"_s) +
           u"</Relationships>"_s;
}

// One row of the style table. The texts are pasted into the XML unescaped, so they must already be
// valid there.
struct ParagraphStyle
{
    // The key that paragraphs use in w:pStyle, as the footer does with "Meta".
    const char16_t *id;
    // Word recognises its built-in styles by names such as "heading 1", so those must keep this
    // exact spelling.
    const char16_t *name;
    // Style id given to the paragraph typed after this one; Title leads to Subtitle.
    const char16_t *next;
    // Content of w:pPr without the outline level, which styles() adds after it.
    const char16_t *paragraph;
    // Counted from 0, so Heading1 has 0 and Heading4 has 3.
    int outline; // -1: none
    // Content of w:rPr; sizes are in half-points, so 17 means 8.5 pt. An empty text leaves the
    // inherited look.
    const char16_t *run;
};

// Run properties in schema order: bold, italic, caps, colour, letter spacing, size.
const ParagraphStyle kParagraphStyles[] = {
    {u"Eyebrow", u"Surtitre", u"Normal", u"<w:spacing w:before=\"0\" w:after=\"40\"/>", -1,
     u"<w:b/><w:caps/><w:color w:val=\"667085\"/><w:spacing w:val=\"20\"/><w:sz w:val=\"17\"/>"
     u"<w:szCs w:val=\"17\"/>"},
    {u"Title", u"Title", u"Subtitle",
     u"<w:spacing w:before=\"0\" w:after=\"80\" w:line=\"240\" w:lineRule=\"auto\"/>", -1,
     u"<w:b/><w:color w:val=\"101828\"/><w:sz w:val=\"56\"/><w:szCs w:val=\"56\"/>"},
    {u"Subtitle", u"Subtitle", u"Normal", u"<w:spacing w:before=\"0\" w:after=\"240\"/>", -1,
     u"<w:color w:val=\"475467\"/><w:sz w:val=\"23\"/><w:szCs w:val=\"23\"/>"},
    {u"Heading1", u"heading 1", u"Normal",
     u"<w:keepNext/><w:keepLines/><w:pBdr><w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"4\" "
     u"w:color=\"1F2933\"/></w:pBdr><w:spacing w:before=\"480\" w:after=\"80\"/>",
     0, u"<w:b/><w:color w:val=\"101828\"/><w:sz w:val=\"34\"/><w:szCs w:val=\"34\"/>"},
    {u"Heading2", u"heading 2", u"Normal",
     u"<w:keepNext/><w:keepLines/><w:spacing w:before=\"280\" w:after=\"100\"/><w:ind "
     u"w:left=\"120\" w:right=\"120\"/>",
     1, u"<w:b/><w:color w:val=\"101828\"/><w:sz w:val=\"25\"/><w:szCs w:val=\"25\"/>"},
    {u"Heading3", u"heading 3", u"Normal",
     u"<w:keepNext/><w:keepLines/><w:spacing w:before=\"220\" w:after=\"60\"/>", 2,
     u"<w:b/><w:caps/><w:color w:val=\"667085\"/><w:spacing w:val=\"10\"/><w:sz w:val=\"18\"/>"
     u"<w:szCs w:val=\"18\"/>"},
    {u"Heading4", u"heading 4", u"Normal",
     u"<w:keepNext/><w:spacing w:before=\"160\" w:after=\"40\"/>", 3,
     u"<w:b/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/>"},
    {u"FieldLabel", u"Intitulé de champ", u"Normal",
     u"<w:keepNext/><w:spacing w:before=\"160\" w:after=\"40\"/>", -1,
     u"<w:b/><w:caps/><w:color w:val=\"667085\"/><w:spacing w:val=\"10\"/><w:sz w:val=\"16\"/>"
     u"<w:szCs w:val=\"16\"/>"},
    {u"Meta", u"Informations", u"Normal", u"<w:spacing w:before=\"0\" w:after=\"160\"/>", -1,
     u"<w:color w:val=\"667085\"/><w:sz w:val=\"19\"/><w:szCs w:val=\"19\"/>"},
    {u"Quote", u"Quote", u"Normal",
     u"<w:pBdr><w:left w:val=\"single\" w:sz=\"18\" w:space=\"8\" w:color=\"D0D5DD\"/></w:pBdr>"
     u"<w:ind w:left=\"200\"/>",
     -1, u"<w:i/><w:color w:val=\"475467\"/>"},
    {u"ListParagraph", u"List Paragraph", u"Normal",
     u"<w:spacing w:after=\"40\"/><w:ind w:left=\"357\"/><w:contextualSpacing/>", -1, u""},
};

} // namespace

QString ExportWord::styles(const QString &namespaceW)
{
    // Set for all four script slots, so that no slot falls back to another font.
    const QString arial =
        u"<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"_s;
    QString xml = kDeclaration + u"<w:styles xmlns:w=\""_s + namespaceW +
                  u"\"><w:docDefaults><w:rPrDefault><w:rPr>"_s + arial +
                  u"<w:color w:val=\"1F2933\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
                  u"<w:lang w:val=\""_s +
                  languageTag() +
                  u"\" w:eastAsia=\"en-US\" w:bidi=\"ar-SA\"/></w:rPr></w:rPrDefault><w:pPrDefault>"
                  u"<w:pPr><w:spacing w:after=\"100\" w:line=\"284\" w:lineRule=\"auto\"/></w:pPr>"
                  u"</w:pPrDefault></w:docDefaults>"
                  u"<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name "
                  u"w:val=\"Normal\"/><w:qFormat/><w:rPr>"_s +
                  arial + u"</w:rPr></w:style>"_s;
    // Each style is based on Normal and states just its differences: Heading4 names no colour and
    // so keeps 1F2933 from the defaults.
    for (const ParagraphStyle &style : kParagraphStyles) {
        // The outline level follows the other paragraph properties because the schema places it
        // after spacing, indents and contextualSpacing.
        xml += u"<w:style w:type=\"paragraph\" w:styleId=\""_s + QString::fromUtf16(style.id) +
               u"\"><w:name w:val=\""_s + QString::fromUtf16(style.name) +
               u"\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\""_s +
               QString::fromUtf16(style.next) + u"\"/><w:qFormat/><w:pPr>"_s +
               QString::fromUtf16(style.paragraph) +
               (style.outline >= 0
                    ? u"<w:outlineLvl w:val=\""_s + QString::number(style.outline) + u"\"/>"_s
                    : QString()) +
               u"</w:pPr><w:rPr>"_s + QString::fromUtf16(style.run) + u"</w:rPr></w:style>"_s;
    }
    return xml +
           u"<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
           u"<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/>"
           u"</w:style><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name "
           u"w:val=\"Hyperlink\"/><w:basedOn w:val=\"DefaultParagraphFont\"/><w:rPr><w:color "
           u"w:val=\"2F6FD6\"/><w:u w:val=\"single\"/></w:rPr></w:style><w:style w:type=\"table\" "
           u"w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
           u"<w:semiHidden/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top "
           u"w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" "
           u"w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
           u"</w:style></w:styles>"_s;
}

QList<std::pair<QString, QString>> ExportWord::parts(const Scenario &scenario, bool students,
                                                     const QDateTime &date)
{
    ExportWord writer{ExportContent(scenario, students)};
    // Must run before links and orderedLists are read below, since the relationships and numbering
    // have to match this body.
    const QString body = writer.build(date);
    // The section properties must be the last child of the body. The sizes are in twentieths of a
    // point: A4 paper, margins of 1134 (2 cm), and 567 (1 cm) for header and footer.
    const QString document =
        kDeclaration + u"<w:document xmlns:w=\""_s + kW + u"\" xmlns:r=\""_s + kR +
        u"\"><w:body>"_s + body +
        u"<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/><w:pgSz "
        u"w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" "
        u"w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body>"
        u"</w:document>"_s;
    // The payload is tied to the document by the CRC of its UTF-8 bytes, so the document text must
    // be final here; a later edit would no longer match the checksum.
    const QString payload = ExportPayload::encode(scenario, StoredZip::crc32(document.toUtf8()));
    return {{u"[Content_Types].xml"_s, contentTypes()},
            {u"_rels/.rels"_s, packageRelationships()},
            {u"word/document.xml"_s, document},
            {u"word/_rels/document.xml.rels"_s, documentRelationships(writer.links)},
            {u"word/styles.xml"_s, styles(kW)},
            {u"word/numbering.xml"_s, numbering(writer.orderedLists)},
            {u"word/settings.xml"_s, settings()},
            {u"word/footer1.xml"_s, footer(writer.content.title)},
            {u"docProps/core.xml"_s, core(writer.content.title, date)},
            {ExportPayload::wordEntry.toString(), payload}};
}

// Nothing is caught here: an exception while the parts are built reaches the caller before any
// archive is made.
QByteArray ExportWord::document(const Scenario &scenario, bool students, const QDateTime &date)
{
    return StoredZip::deflated(parts(scenario, students, date));
}

} // namespace lumetra
