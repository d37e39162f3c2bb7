/*
 * Builds WordprocessingML from plain values by string concatenation, and turns rich text into runs
 * and paragraphs. Text enters through run(), which escapes it; the other helpers wrap XML they are
 * given and insert it unchanged. markdown() splits a text into blocks and passes their content to
 * inlineRuns(), which makes one run or hyperlink per span. These two also write to the instance:
 * links and orderedLists grow as ids are handed out, so whoever writes the matching package parts
 * must read them after the body is complete. Child elements are appended in the order the schema
 * prescribes.
 */
#include "export/ExportWord.h"
#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "richtext/RichText.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The value goes in unescaped, so pass only text without quotes, ampersands or angle brackets,
// such as the font names used here.
QString attribute(const QString &name, const QString &value)
{
    return u' ' + name + u"=\""_s + value + u'"';
}

// A break in a run of its own can stand between finished runs and hyperlinks, so it serves as the
// separator when lines are joined.
QString breakRun() { return u"<w:r><w:br/></w:r>"_s; }

} // namespace

ExportWord::ExportWord(ExportContent content)
    : content(std::move(content))
{
}

// The order of the tests is the schema's order for run properties; a new property has to go in at
// its proper place and not simply at the end.
QString ExportWord::RunStyle::xml() const
{
    QString properties;
    if (style)
        properties += u"<w:rStyle w:val=\""_s + *style + u"\"/>"_s;
    if (font) {
        properties += u"<w:rFonts"_s + attribute(u"w:ascii"_s, *font) +
                      attribute(u"w:hAnsi"_s, *font) + attribute(u"w:cs"_s, *font) + u"/>"_s;
    }
    if (bold)
        properties += u"<w:b/>"_s;
    if (italic)
        properties += u"<w:i/>"_s;
    if (caps)
        properties += u"<w:caps/>"_s;
    if (color)
        properties += u"<w:color w:val=\""_s + *color + u"\"/>"_s;
    // Sizes are half-points, so 15 means 7.5 pt. The second element repeats the size for complex
    // scripts, which Word sizes separately.
    if (size) {
        const QString value = QString::number(*size);
        properties += u"<w:sz w:val=\""_s + value + u"\"/><w:szCs w:val=\""_s + value + u"\"/>"_s;
    }
    return properties.isEmpty() ? QString() : u"<w:rPr>"_s + properties + u"</w:rPr>"_s;
}

// The preserve attribute keeps leading and trailing spaces, which callers rely on for pieces such
// as "1. " before a title. A line feed in the text does not break the line; that takes breakRun().
QString ExportWord::run(const QString &text, const RunStyle &style)
{
    return u"<w:r>"_s + style.xml() + u"<w:t xml:space=\"preserve\">"_s +
           ScenarioExporter::xml(text) + u"</w:t></w:r>"_s;
}

QString ExportWord::paragraph(const QString &runs) { return paragraph(runs, ParagraphOptions()); }

// The runs must already be XML. As with run properties, the sequence below follows the schema, and
// a paragraph with no options gets no properties element.
QString ExportWord::paragraph(const QString &runs, const ParagraphOptions &options)
{
    QString properties;
    if (options.style)
        properties += u"<w:pStyle w:val=\""_s + *options.style + u"\"/>"_s;
    if (options.keepNext)
        properties += u"<w:keepNext/>"_s;
    if (options.numbering) {
        properties += u"<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\""_s +
                      QString::number(*options.numbering) + u"\"/></w:numPr>"_s;
    }
    if (options.border)
        properties += u"<w:pBdr>"_s + *options.border + u"</w:pBdr>"_s;
    if (options.fill)
        properties +=
            u"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\""_s + *options.fill + u"\"/>"_s;
    if (options.spacing)
        properties += u"<w:spacing "_s + *options.spacing + u"/>"_s;
    if (options.indent)
        properties += u"<w:ind "_s + *options.indent + u"/>"_s;
    if (options.align)
        properties += u"<w:jc w:val=\""_s + *options.align + u"\"/>"_s;
    if (!properties.isEmpty())
        properties = u"<w:pPr>"_s + properties + u"</w:pPr>"_s;
    return u"<w:p>"_s + properties + runs + u"</w:p>"_s;
}

// Values are twentieths of a point: spacing(200, 80) is 10 pt before and 4 pt after. It returns
// bare attributes so that callers can append a line height, as spacer() does.
QString ExportWord::spacing(int before, int after)
{
    return u"w:before=\""_s + QString::number(before) + u"\" w:after=\""_s +
           QString::number(after) + u'"';
}

// The "exact" rule makes the height independent of the font: 6 points become a line of 120 units.
QString ExportWord::spacer(int points)
{
    ParagraphOptions options;
    options.spacing = spacing(0, 0) + u" w:line=\""_s + QString::number(points * 20) +
                      u"\" w:lineRule=\"exact\""_s;
    return paragraph(QString(), options);
}

// Size counts eighths of a point, so 12 draws 1.5 pt. The edge becomes the element name and must
// be one that the enclosing border element accepts.
QString ExportWord::line(const QString &edge, const QString &color, int size)
{
    return u"<w:"_s + edge + u" w:val=\"single\" w:sz=\""_s + QString::number(size) +
           u"\" w:space=\"0\" w:color=\""_s + color + u"\"/>"_s;
}

const QString &ExportWord::none()
{
    static const QString borders = [] {
        QString text;
        for (const char16_t *edge : {u"top", u"left", u"bottom", u"right", u"insideH", u"insideV"})
            text += u"<w:"_s + QString::fromUtf16(edge) + u" w:val=\"nil\"/>"_s;
        return text;
    }();
    return borders;
}

// The margins are vertical first, then horizontal. With the fixed layout Word does not fit columns
// to their content, so the cell widths and spans of each row should add up to the columns.
QString ExportWord::table(const QList<QList<Cell>> &rows, const QList<int> &columns,
                          const QString &borders, std::pair<int, int> margins, bool cantSplit,
                          std::optional<int> height)
{
    int width = 0;
    for (int column : columns)
        width += column;
    const QString vertical = QString::number(margins.first);
    const QString horizontal = QString::number(margins.second);
    QString xml = u"<w:tbl><w:tblPr><w:tblW w:w=\""_s + QString::number(width) +
                  u"\" w:type=\"dxa\"/><w:tblBorders>"_s + borders +
                  u"</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>"_s;
    for (const auto &[edge, value] :
         {std::pair{u"top", vertical}, std::pair{u"left", horizontal},
          std::pair{u"bottom", vertical}, std::pair{u"right", horizontal}}) {
        xml +=
            u"<w:"_s + QString::fromUtf16(edge) + u" w:w=\""_s + value + u"\" w:type=\"dxa\"/>"_s;
    }
    xml += u"</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>"_s;
    for (int column : columns)
        xml += u"<w:gridCol w:w=\""_s + QString::number(column) + u"\"/>"_s;
    xml += u"</w:tblGrid>"_s;
    QString rowProperties;
    if (cantSplit)
        rowProperties += u"<w:cantSplit/>"_s;
    // An exact height clips taller content; leave it unset for rows that hold text.
    if (height) {
        rowProperties +=
            u"<w:trHeight w:val=\""_s + QString::number(*height) + u"\" w:hRule=\"exact\"/>"_s;
    }
    for (const QList<Cell> &row : rows) {
        xml += u"<w:tr><w:trPr>"_s + rowProperties + u"</w:trPr>"_s;
        for (const Cell &cell : row) {
            xml += u"<w:tc><w:tcPr><w:tcW w:w=\""_s + QString::number(cell.width) +
                   u"\" w:type=\"dxa\"/>"_s;
            if (cell.span >= 2)
                xml += u"<w:gridSpan w:val=\""_s + QString::number(cell.span) + u"\"/>"_s;
            if (cell.borders)
                xml += u"<w:tcBorders>"_s + *cell.borders + u"</w:tcBorders>"_s;
            if (cell.fill)
                xml +=
                    u"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\""_s + *cell.fill + u"\"/>"_s;
            // Cell XML must end with a paragraph, or Word treats the document as damaged. A blank
            // cell therefore needs an empty paragraph, not an empty string.
            xml += u"<w:vAlign w:val=\"top\"/></w:tcPr>"_s + cell.xml + u"</w:tc>"_s;
        }
        xml += u"</w:tr>"_s;
    }
    return xml + u"</w:tbl>"_s;
}

// A span can add bold or italic to the given style but not remove them, so text inside a bold
// style stays bold.
QString ExportWord::inlineRuns(const QString &text, const RunStyle &style)
{
    QString xml;
    for (const RichText::Span &span : RichText::spans(text)) {
        RunStyle derived = style;
        derived.bold = span.bold || style.bold;
        derived.italic = span.italic || span.math || style.italic;
        if (span.code) {
            derived.color = u"B42318"_s;
            derived.font = u"Menlo"_s;
        }
        // Tested after code, so the math font wins if a span is both.
        if (span.math)
            derived.font = u"Cambria Math"_s;
        if (!span.link) {
            xml += run(span.text, derived);
            continue;
        }
        // Appending first makes the id the one-based position: the first link is rIdLink1, at
        // index 0. A repeated address gets a new entry and id each time.
        links.append(*span.link);
        derived.style = u"Hyperlink"_s;
        xml += u"<w:hyperlink r:id=\"rIdLink"_s + QString::number(links.size()) +
               u"\" w:history=\"1\">"_s + run(span.text, derived) + u"</w:hyperlink>"_s;
    }
    return xml;
}

QString ExportWord::markdown(const QString &text, const RunStyle &style)
{
    QString xml;
    for (const RichText::Block &block : RichText::blocks(text)) {
        switch (block.kind) {
        case RichText::Block::Kind::Paragraph: {
            // Lines are parsed one by one and rejoined with breaks, so the line structure of the
            // source survives inside one paragraph.
            QStringList lines;
            for (const QString &line : block.lines)
                lines.append(inlineRuns(line, style));
            xml += paragraph(lines.join(breakRun()));
            break;
        }
        // Headings of any level become Heading4, below the Heading1 to Heading3 that the body uses
        // for its own structure.
        case RichText::Block::Kind::Heading:
            xml += paragraph(inlineRuns(block.text, style), {.style = u"Heading4"_s});
            break;
        case RichText::Block::Kind::List: {
            // Unordered lists share numbering 1. The first ordered list gets 2 and the next 3; an
            // id of its own lets each list count separately, and the numbering part needs an entry
            // for every id up to orderedLists + 1.
            int id = 1;
            if (block.ordered)
                id = ++orderedLists + 1;
            for (const QString &item : block.items) {
                xml += paragraph(inlineRuns(item, style),
                                 {.style = u"ListParagraph"_s, .numbering = id});
            }
            break;
        }
        case RichText::Block::Kind::Quote:
            xml += paragraph(inlineRuns(block.text, style), {.style = u"Quote"_s});
            break;
        case RichText::Block::Kind::Math: {
            RunStyle math = style;
            math.italic = true;
            math.font = u"Cambria Math"_s;
            // The formula is written as its source text without inline parsing, so its symbols are
            // not read as markup. It is split by hand because run() cannot express a line break.
            QStringList lines;
            for (const QString &line : block.text.split(u'\n'))
                lines.append(run(line, math));
            xml += paragraph(lines.join(breakRun()), {.align = u"center"_s});
            break;
        }
        }
    }
    return xml;
}

// Ordinary facts come first, four to a band, with a row of labels above a row of values;
// competencies follow at full width.
QString ExportWord::fiche(const QList<ExportContent::Fact> &facts, const QString &fill)
{
    const RunStyle labelStyle{.bold = true, .caps = true, .color = u"667085"_s, .size = 15};
    const QString competencies = L10n::tr(u"Compétences"_s);
    QList<ExportContent::Fact> ordinary;
    QList<ExportContent::Fact> wide;
    for (const ExportContent::Fact &fact : facts)
        (fact.label == competencies ? wide : ordinary).append(fact);

    QList<QList<Cell>> rows;
    // Five facts make two bands and so four rows; the second band has one fact and three blank
    // cells that carry on the fill.
    for (qsizetype first = 0; first < ordinary.size(); first += 4) {
        QList<Cell> labels;
        QList<Cell> values;
        for (qsizetype k = first; k < first + 4; ++k) {
            const bool present = k < ordinary.size();
            labels.append(
                {present ? paragraph(run(ordinary[k].label, labelStyle), {.spacing = spacing(0, 0)})
                         : u"<w:p></w:p>"_s,
                 2409, fill, 1, std::nullopt});
            values.append({present ? paragraph(run(ordinary[k].value, {.bold = true, .size = 20}),
                                               {.spacing = spacing(0, 40)})
                                   : u"<w:p></w:p>"_s,
                           2409, fill, 1, std::nullopt});
        }
        rows.append(labels);
        rows.append(values);
    }
    // A span of 4 covers the whole grid, and 9636 is four times 2409.
    for (const ExportContent::Fact &fact : wide) {
        rows.append({{paragraph(run(fact.label, labelStyle), {.spacing = spacing(0, 0)}), 9636,
                      fill, 4, std::nullopt}});
        QString pieces;
        // Each competency gets its own paragraph. A value without the separator yields one piece,
        // so the cell is never left without a paragraph.
        for (const QString &piece : fact.value.split(u" ; "_s))
            pieces += paragraph(run(piece, {.size = 19}), {.spacing = spacing(0, 20)});
        rows.append({{pieces, 9636, fill, 4, std::nullopt}});
    }
    return table(rows, {2409, 2409, 2409, 2409}, none(), {50, 140}, true, std::nullopt);
}

} // namespace lumetra
