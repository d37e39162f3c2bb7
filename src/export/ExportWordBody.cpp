/*
 * Lays out the visible body of the Word export, from the title lines to the closing date, as one
 * string of WordprocessingML. build() is the entry point: it writes the cover, key facts and
 * chronology, then the free sections, the outcomes and one chapter per part, and each chapter
 * writes a card per step. The pieces are made by the static helpers for runs, paragraphs and
 * tables, which keep no state. Rich text goes through markdown() and inlineRuns(), which record
 * links and ordered lists in the instance as they meet them, so document order decides the ids.
 */
#include "export/ExportColors.h"
#include "export/ExportWord.h"
#include "model/L10n.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The A4 width less both margins.
constexpr int kTextWidth = 9638;
// Beyond this many activities the chronology's segments no longer fit their minimum width.
constexpr qsizetype kMaxChronologySteps = 80;
// Floor for one segment, in twentieths of a point (3.5 pt), so a step of zero minutes still shows.
// At 80 steps the floors take 5600 of the 9638 units and leave 4038 to share out by duration.
constexpr int kMinSegment = 70;

using RunStyle = ExportWord::RunStyle;

// The bar, its legend and the squares of the table all take their colour from here, which is what
// lets a reader match them.
QString typeHex(const QString &type) { return ExportColors::hex(ExportColors::type(type)); }

// The look comes wholly from the paragraph style, so the id must be one that the styles part
// defines. The text is passed raw; run() escapes it.
QString styled(const QString &text, const QString &style)
{
    return ExportWord::paragraph(ExportWord::run(text, {}), {.style = style});
}

} // namespace

QString ExportWord::cover() const
{
    QString xml = styled(
        L10n::tr(content.students ? u"Consignes pour les élèves"_s : u"Scénario pédagogique"_s),
        u"Eyebrow"_s);
    xml += styled(content.title, u"Title"_s);
    xml += styled(content.summary().join(u"  ·  "_s), u"Subtitle"_s);
    return xml;
}

// Two facts share a row as label, value, label, value. Student exports and scenarios without facts
// get no table at all.
QString ExportWord::keyFacts() const
{
    if (content.students || content.facts.isEmpty())
        return {};
    const QString fill = u"F5F6F8"_s;
    const auto cell = [&](const QString &xml, int width) {
        return Cell{xml, width, fill, 1, std::nullopt};
    };
    QList<QList<Cell>> rows;
    for (qsizetype i = 0; i < content.facts.size(); i += 2) {
        QList<Cell> row;
        for (qsizetype k = i; k < i + 2; ++k) {
            if (k < content.facts.size()) {
                const ExportContent::Fact &fact = content.facts[k];
                row.append(cell(paragraph(run(fact.label, {.color = u"667085"_s, .size = 18}),
                                          {.spacing = spacing(0, 0)}),
                                1900));
                row.append(cell(paragraph(run(fact.value, {.bold = true, .size = 20}),
                                          {.spacing = spacing(0, 0)}),
                                2919));
            } else {
                // With five facts the third row has one fact and needs two blank cells, because
                // the row must fill the four-column grid. Each blank still holds a paragraph,
                // which a Word cell requires.
                row.append(cell(paragraph(QString()), 1900));
                row.append(cell(paragraph(QString()), 2919));
            }
        }
        rows.append(row);
    }
    // The columns add up to 9638, the full text width. The spacer also keeps this table apart from
    // the next one, since Word joins tables that have no paragraph between them.
    return table(rows, {1900, 2919, 1900, 2919}, line(u"insideH"_s, u"FFFFFF"_s, 12), {70, 120},
                 true, std::nullopt) +
           spacer(10);
}

// Writes a proportional colour bar with its legend when the durations allow it, then a table with
// one row per part in any case.
QString ExportWord::chronology() const
{
    if (content.parts.isEmpty())
        return {};
    QList<ExportContent::Step> steps;
    double total = 0;
    for (const ExportContent::Part &part : content.parts) {
        steps.append(part.steps);
        total += part.minutes;
    }
    const qsizetype n = steps.size();
    QString xml;
    // A zero total would divide by zero below, and an empty step list would leave widths.last()
    // without an element.
    if (total > 0 && n >= 1 && n <= kMaxChronologySteps) {
        QList<int> widths;
        int sum = 0;
        const double shared = double(kTextWidth - kMinSegment * int(n));
        for (const ExportContent::Step &step : steps) {
            const int width = int(std::trunc(step.minutes * shared / total)) + kMinSegment;
            widths.append(width);
            sum += width;
        }
        // Truncation loses a few units, which the last segment absorbs so that the bar spans
        // exactly the text width. Steps of 10, 20 and 30 minutes out of 60 share 9428 units and
        // get 1641, 3212 and 4784; the sum is 9637, so the last becomes 4785.
        widths.last() += kTextWidth - sum;

        xml += paragraph(run(L10n::tr(u"Déroulé"_s),
                             {.bold = true, .caps = true, .color = u"667085"_s, .size = 16}),
                         {.keepNext = true, .spacing = spacing(200, 80)});
        QList<Cell> bar;
        for (qsizetype i = 0; i < n; ++i) {
            // An exact line of 20 units (1 pt) keeps the empty paragraph lower than the 220-unit
            // row, whose cell fill is the visible bar.
            const QString segment = paragraph(
                QString(), {.spacing = spacing(0, 0) + u" w:line=\"20\" w:lineRule=\"exact\""_s});
            bar.append(
                {segment, widths[i], typeHex(steps[i].type), 1, line(u"right"_s, u"FFFFFF"_s, 12)});
        }
        xml += table({bar}, widths, none(), {0, 0}, true, 220);

        QString legend;
        for (const ExportContent::Share &share : content.shares) {
            legend += run(u"■ "_s, {.color = typeHex(share.type), .size = 22});
            legend += run(share.label + u' ', {.color = u"475467"_s, .size = 18});
            legend += run(ExportContent::clock(share.minutes), {.bold = true, .size = 18});
            legend += run(u"    "_s, {.size = 18});
        }
        xml += paragraph(legend, {.spacing = spacing(100, 160)});
    }

    const auto cell = [](const QString &runs, int width, bool right) {
        ParagraphOptions options{.spacing = spacing(0, 0)};
        if (right)
            options.align = u"right"_s;
        return Cell{paragraph(runs, options), width, std::nullopt, 1,
                    line(u"bottom"_s, u"E4E7EC"_s, 4)};
    };
    const RunStyle header{.bold = true, .caps = true, .color = u"667085"_s, .size = 15};
    QList<QList<Cell>> rows{{cell(run(L10n::tr(u"Séance"_s), header), 5600, false),
                             cell(run(L10n::tr(u"Activités"_s), header), 2638, false),
                             cell(run(L10n::tr(u"Durée"_s), header), 1400, true)}};
    for (const ExportContent::Part &part : content.parts) {
        QStringList squares;
        for (const ExportContent::Step &step : part.steps)
            squares.append(run(u"■"_s, {.color = typeHex(step.type), .size = 22}));
        // The separator is a whole run because the joined pieces are already XML; a bare space
        // between runs would not be shown. A part without steps gets a grey dash.
        const QString dots = squares.isEmpty() ? run(u"—"_s, {.color = u"98A2B3"_s})
                                               : squares.join(run(u" "_s, {.size = 22}));
        rows.append({cell(run(QString::number(part.number) + u". "_s, {.color = u"667085"_s}) +
                              run(part.title, {.bold = true}),
                          5600, false),
                     cell(dots, 2638, false),
                     cell(run(ExportContent::clock(part.minutes), {}), 1400, true)});
    }
    xml += table(rows, {5600, 2638, 1400}, none(), {70, 60}, true, std::nullopt);
    return xml + spacer(4);
}

// One base colour gives four shades: the full one for the edge bars, light behind the heading and
// instructions, pale behind the facts, dark for text. Not const, because markdown() may add links
// and lists.
QString ExportWord::activityCard(const ExportContent::Step &step)
{
    const quint32 rgb = ExportColors::type(step.type);
    const QString color = ExportColors::hex(rgb);
    const QString light = ExportColors::hex(ExportColors::lightTint(rgb));
    const QString pale = ExportColors::hex(ExportColors::paleTint(rgb));
    const QString dark = ExportColors::hex(ExportColors::darkShade(rgb));

    QString xml =
        paragraph(run(step.number + u' ', {.color = dark}) + run(step.typeLabel, {}),
                  {.style = u"Heading2"_s,
                   .border = u"<w:left w:val=\"single\" w:sz=\"36\" w:space=\"8\" w:color=\""_s +
                             color + u"\"/>"_s,
                   .fill = light});
    if (!step.title.isEmpty()) {
        xml += styled(L10n::tr(u"Titre"_s), u"FieldLabel"_s);
        xml += paragraph(run(step.title, {.bold = true, .size = 22}), {.spacing = spacing(0, 120)});
    }
    QList<ExportContent::Fact> facts = step.facts;
    // fiche() recognises this fact by the same translated label and splits its value at the same "
    // ; ", so both must change together there and here.
    if (!step.competencies.isEmpty())
        facts.append({L10n::tr(u"Compétences"_s), step.competencies.join(u" ; "_s)});
    xml += fiche(facts, pale);
    if (!step.description.isEmpty()) {
        xml += styled(L10n::tr(u"Description"_s), u"FieldLabel"_s);
        xml += markdown(step.description, {});
    }
    if (!step.instructions.isEmpty()) {
        const QString label =
            L10n::tr(content.students ? u"Consignes"_s : u"Consignes pour les élèves"_s);
        const QString inside = paragraph(run(label, {.color = dark}), {.style = u"FieldLabel"_s}) +
                               markdown(step.instructions, {});
        // Without a description this table would follow the facts table directly, and Word would
        // merge the two.
        xml += spacer(6);
        // A one-cell table gives the tinted box with its coloured left edge. Its row may split
        // across pages, unlike those of the other tables, because instructions can be long.
        xml += table({{{inside, kTextWidth, light, 1, std::nullopt}}}, {kTextWidth},
                     line(u"left"_s, color, 24), {60, 200}, false, std::nullopt);
    }
    if (!step.notes.isEmpty()) {
        xml += styled(L10n::tr(u"Notes"_s), u"FieldLabel"_s);
        xml += markdown(step.notes, {.color = u"475467"_s});
    }
    return xml + spacer(8);
}

QString ExportWord::chapter(const ExportContent::Part &part)
{
    QString xml = paragraph(run(QString::number(part.number) + u". "_s, {.color = u"98A2B3"_s}) +
                                run(part.title, {}),
                            {.style = u"Heading1"_s});
    xml += styled(content.partSummary(part), u"Meta"_s);
    const std::pair<QString, QString> panels[] = {
        {L10n::tr(u"Objectifs"_s), part.objectives},
        {L10n::tr(u"Intentions pédagogiques"_s), part.intentions}};
    for (const auto &[label, text] : panels) {
        if (!text.isEmpty())
            xml += styled(label, u"Heading3"_s) + markdown(text, {});
    }
    for (const ExportContent::Step &step : part.steps)
        xml += activityCard(step);
    if (!part.notes.isEmpty())
        xml +=
            styled(L10n::tr(u"Notes de l’enseignant"_s), u"Heading3"_s) + markdown(part.notes, {});
    return xml;
}

// Call it once per instance: a second call would go on from the recorded links and list count and
// give different ids.
QString ExportWord::build(const QDateTime &date)
{
    QString xml = cover() + keyFacts() + chronology();
    for (const ExportContent::Section &section : content.sections)
        xml += styled(section.title, u"Heading1"_s) + markdown(section.markdown, {});
    if (!content.outcomes.isEmpty()) {
        xml += styled(L10n::tr(u"Acquis d’apprentissage"_s), u"Heading1"_s);
        // Numbering 1 is the one markdown() uses for its unordered lists, so outcomes look the
        // same and do not raise the ordered-list count.
        for (const QString &outcome : content.outcomes)
            xml +=
                paragraph(inlineRuns(outcome, {}), {.style = u"ListParagraph"_s, .numbering = 1});
    }
    for (const ExportContent::Part &part : content.parts)
        xml += chapter(part);
    return xml + styled(ExportContent::exportedOn(date), u"Meta"_s);
}

} // namespace lumetra
