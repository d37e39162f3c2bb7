/*
 * Writes a scenario as one HTML page. document() reduces it to an ExportContent, has body() write
 * the visible part, then wraps that in a head holding the style sheet and the encoded scenario.
 * body() goes from the cover to the introduction, the outcomes and the parts, with appendPart()
 * calling appendStep() for each activity. Plain texts pass through esc() and rich texts through
 * markdown() or RichText::inlineHtml(), so a new field needs one of these before it is joined to
 * the markup. The body must be complete before the head, which carries its checksum.
 */
#include "export/ExportHTML.h"

#include "export/ExportColors.h"
#include "export/ScenarioExporter.h"
#include "formats/ExportPayload.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"
#include "richtext/KaTeX.h"
#include "richtext/RichText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::ExportHTML {

namespace {

// For plain text in elements and in quoted attributes. Rich text escaped this way would show its
// markup characters.
QString esc(const QString &text) { return RichText::escape(text); }

// The colon after a fact's label is plain text: a word processor turns a visually hidden one into
// a text frame apart from its paragraph, and the fact is no longer read as one.
QString colon() { return L10n::language() == u"en"_s ? u":"_s : u" :"_s; }

QString facts(const QList<ExportContent::Fact> &list, const QString &className)
{
    // An empty list gives no element at all, since a bare <ul> would still be announced or take up
    // room.
    if (list.isEmpty())
        return {};
    // The wide row is recognised by its translated label, so this must be the same text that
    // appendStep() gives the competencies.
    const QString competencies = L10n::tr(u"Compétences"_s);
    QString html = u"<ul class=\""_s + className + u"\">"_s;
    for (const ExportContent::Fact &fact : list) {
        html += u"<li"_s + (fact.label == competencies ? u" class=\"wide\""_s : QString()) +
                u"><strong>"_s + esc(fact.label) + colon() + u"</strong> <span>"_s +
                esc(fact.value) + u"</span></li>"_s;
    }
    return html + u"</ul>"_s;
}

QString typeStyle(const QString &type)
{
    // Three custom properties from one colour. They are inherited, so setting them on an outer
    // element colours everything inside it. There is no final semicolon: a declaration placed
    // after this text must bring its own.
    const quint32 rgb = ExportColors::type(type);
    return u"--c:#"_s + ExportColors::hex(rgb) + u";--tint:#"_s +
           ExportColors::hex(ExportColors::lightTint(rgb)) + u";--deep:#"_s +
           ExportColors::hex(ExportColors::darkShade(rgb));
}

QString percent(double value, double total)
{
    // A total of zero, or NaN, gives an empty text instead of a division by zero.
    if (!(total > 0))
        return {};
    // 45 of 120 minutes is 37.5 and is written 38. Each share is rounded on its own, so the
    // percentages need not add up to 100.
    const QString number = QString::number(std::round(value / total * 100.0), 'f', 0);
    return number + (L10n::language() == u"en"_s ? u"%"_s : u" %"_s);
}

// Takes the French source text, which is also the translation key, and escapes after translating.
QString label(const QString &text) { return esc(L10n::tr(text)); }

QString fieldLabel(const QString &text)
{
    return u"<p class=\"label\"><strong>"_s + label(text) + colon() + u"</strong></p>"_s;
}

void appendStep(QStringList &lines, const ExportContent &content, const ExportContent::Step &step)
{
    // The colours are set on the article so that the badge and the other elements inside inherit
    // them.
    lines.append(u"<article class=\"activity\" style=\""_s + typeStyle(step.type) + u"\">"_s);
    lines.append(u"<h3><span class=\"badge\">"_s + esc(step.number) +
                 u"</span> <span class=\"kind\">"_s + esc(step.typeLabel) + u"</span></h3>"_s);
    if (!step.title.isEmpty()) {
        lines.append(u"<p class=\"step-title\"><strong class=\"vh\">"_s + label(u"Titre"_s) +
                     u" :</strong> "_s + esc(step.title) + u"</p>"_s);
    }
    // A copy, as the content is const and the competencies join the facts only for this card, in
    // last place.
    QList<ExportContent::Fact> card = step.facts;
    if (!step.competencies.isEmpty())
        card.append({L10n::tr(u"Compétences"_s), step.competencies.join(u" ; "_s)});
    // A student card holds little more than the duration, hence the compact class.
    lines.append(facts(card, content.students ? u"fiche compact"_s : u"fiche"_s));
    // Description and notes are empty in student content, so these tests also keep them off the
    // student page.
    if (!step.description.isEmpty()) {
        lines.append(fieldLabel(u"Description"_s));
        lines.append(u"<div class=\"md\">"_s + markdown(step.description) + u"</div>"_s);
    }
    if (!step.instructions.isEmpty()) {
        // This element stays open over the next two entries and is closed together with the text.
        lines.append(u"<div class=\"consignes\">"_s);
        lines.append(
            fieldLabel(content.students ? u"Consignes"_s : u"Consignes pour les élèves"_s));
        lines.append(u"<div class=\"md\">"_s + markdown(step.instructions) + u"</div></div>"_s);
    }
    if (!step.notes.isEmpty()) {
        lines.append(fieldLabel(u"Notes"_s));
        lines.append(u"<div class=\"md muted\">"_s + markdown(step.notes) + u"</div>"_s);
    }
    lines.append(u"</article>"_s);
}

void appendPart(QStringList &lines, const ExportContent &content, const ExportContent::Part &part)
{
    lines.append(u"<section class=\"moment\"><h2><span class=\"num\">"_s +
                 QString::number(part.number) + u".</span> "_s + esc(part.title) + u"</h2>"_s);
    lines.append(u"<p class=\"moment-meta\">"_s + esc(content.partSummary(part)) + u"</p>"_s);
    // The wrapper is written only if one of the two panels will be inside it.
    if (!part.objectives.isEmpty() || !part.intentions.isEmpty()) {
        QString panels = u"<div class=\"panels\">"_s;
        const std::pair<QString, QString> pairs[] = {
            {u"Objectifs"_s, part.objectives}, {u"Intentions pédagogiques"_s, part.intentions}};
        for (const auto &[title, text] : pairs) {
            // With a single text filled in, its panel stands alone and no empty one is left beside
            // it.
            if (!text.isEmpty()) {
                panels += u"<div class=\"panel\"><h3>"_s + label(title) +
                          u"</h3><div class=\"md\">"_s + markdown(text) + u"</div></div>"_s;
            }
        }
        lines.append(panels + u"</div>"_s);
    }
    // Steps come before the teacher's notes, which close the part.
    for (const ExportContent::Step &step : part.steps)
        appendStep(lines, content, step);
    if (!part.notes.isEmpty()) {
        lines.append(u"<div class=\"panel teacher-notes\"><h3>"_s +
                     label(u"Notes de l’enseignant"_s) + u"</h3><div class=\"md\">"_s +
                     markdown(part.notes) + u"</div></div>"_s);
    }
    lines.append(u"</section>"_s);
}

} // namespace

QString markdown(const QString &text)
{
    QStringList pieces;
    for (const RichText::Block &block : RichText::blocks(text)) {
        switch (block.kind) {
        case RichText::Block::Kind::Paragraph: {
            // Line breaks typed within a paragraph are kept as <br>; only a new block starts a new
            // <p>.
            QStringList lines;
            for (const QString &line : block.lines)
                lines.append(RichText::inlineHtml(line));
            pieces.append(u"<p>"_s + lines.join(u"<br>"_s) + u"</p>"_s);
            break;
        }
        case RichText::Block::Kind::Heading: {
            // The page itself uses h1 to h3, so headings inside a text start at h5 and stay below
            // them in the outline. Level 2 gives h5, any other level h6.
            const QString tag = block.level == 2 ? u"h5"_s : u"h6"_s;
            pieces.append(u'<' + tag + u'>' + RichText::inlineHtml(block.text) + u"</"_s + tag +
                          u'>');
            break;
        }
        case RichText::Block::Kind::List: {
            const QString tag = block.ordered ? u"ol"_s : u"ul"_s;
            QString list = u'<' + tag + u'>';
            for (const QString &item : block.items)
                list += u"<li>"_s + RichText::inlineHtml(item) + u"</li>"_s;
            pieces.append(list + u"</"_s + tag + u'>');
            break;
        }
        case RichText::Block::Kind::Quote:
            pieces.append(u"<blockquote><p>"_s + RichText::inlineHtml(block.text) +
                          u"</p></blockquote>"_s);
            break;
        case RichText::Block::Kind::Math:
            // A closed formula keeps its $$ marks and line ends as text, for renderMath() to find
            // when the page includes it. An unclosed one is shown as ordinary text with <br> for
            // its line ends.
            if (block.closed) {
                pieces.append(u"<p class=\"math-block\">$$\n"_s + esc(block.text) + u"\n$$</p>"_s);
            } else {
                // Escaping comes first; the other way round the inserted <br> would be escaped as
                // well.
                pieces.append(u"<p>$$<br>"_s + esc(block.text).replace(u'\n', u"<br>"_s) +
                              u"</p>"_s);
            }
            break;
        }
    }
    return pieces.join(u'\n');
}

QString body(const ExportContent &content, const QDateTime &date)
{
    QStringList lines;
    lines.append(
        u"<header class=\"cover\"><div class=\"eyebrow\">"_s +
        label(content.students ? u"Consignes pour les élèves"_s : u"Scénario pédagogique"_s) +
        u"</div>"_s);
    lines.append(u"<h1>"_s + esc(content.title) + u"</h1>"_s);
    QString summary = u"<div class=\"summary\">"_s;
    // Shown on both kinds of page.
    for (const QString &piece : content.summary())
        summary += u"<span>"_s + esc(piece) + u"</span>"_s;
    lines.append(summary + u"</div>"_s);
    // The two student facts, total duration and number of sessions, are already in the summary
    // just above.
    if (!content.students)
        lines.append(facts(content.facts, u"facts"_s));

    // Serves both as the condition for the timeline and as the whole for the percentages in the
    // legend.
    double total = 0;
    for (const ExportContent::Part &part : content.parts)
        total += part.minutes;
    // With no time at all the bars would have no width and the percentages no meaning, so both are
    // skipped.
    if (!content.parts.isEmpty() && total > 0) {
        QString timeline = u"<div class=\"timeline\" role=\"img\" aria-label=\""_s +
                           label(u"Déroulé des activités, proportionnel à leur durée"_s) + u"\">"_s;
        for (const ExportContent::Part &part : content.parts) {
            for (const ExportContent::Step &step : part.steps) {
                // The minutes are the flex-grow factor over a basis of 0, so widths follow
                // durations: 30 and 60 minutes take one and two thirds of the free width. CSS
                // needs a decimal point, where ExportContent::number() would write a comma in
                // French.
                timeline += u"<span style=\"flex:"_s + ScenarioExporter::numberText(step.minutes) +
                            u" 1 0;"_s + typeStyle(step.type) + u"\" title=\""_s +
                            esc(step.number + u" · "_s + step.typeLabel + u" · "_s +
                                ExportContent::clock(step.minutes)) +
                            u"\"></span>"_s;
            }
        }
        lines.append(timeline + u"</div>"_s);
        QString legend = u"<div class=\"legend\">"_s;
        for (const ExportContent::Share &share : content.shares) {
            legend += u"<span style=\""_s + typeStyle(share.type) + u"\"><i></i>"_s +
                      esc(share.label) + u" <b>"_s + ExportContent::clock(share.minutes) +
                      u"</b> · "_s + percent(share.minutes, total) + u"</span>"_s;
        }
        lines.append(legend + u"</div>"_s);
    }
    // Depends on the parts alone, so a scenario whose activities have no duration still gets its
    // table.
    if (!content.parts.isEmpty()) {
        QString table = u"<table class=\"overview\"><thead><tr><th>"_s + label(u"Séance"_s) +
                        u"</th><th>"_s + label(u"Activités"_s) + u"</th><th class=\"time\">"_s +
                        label(u"Durée"_s) + u"</th></tr></thead><tbody>"_s;
        for (const ExportContent::Part &part : content.parts) {
            table += u"<tr><td><span class=\"num\">"_s + QString::number(part.number) +
                     u".</span> "_s + esc(part.title) + u"</td><td><span class=\"dots\">"_s;
            // One dot per activity whatever its duration, so activities of zero minutes, invisible
            // in the timeline, can be seen here.
            for (const ExportContent::Step &step : part.steps) {
                table += u"<i style=\""_s + typeStyle(step.type) + u"\" title=\""_s +
                         esc(step.typeLabel) + u"\"></i>"_s;
            }
            table += u"</span></td><td class=\"time\">"_s + ExportContent::clock(part.minutes) +
                     u"</td></tr>"_s;
        }
        lines.append(table + u"</tbody></table>"_s);
    }
    lines.append(u"</header>"_s);

    // Sections and outcomes are empty for students, so their page goes straight from the cover to
    // the parts.
    for (const ExportContent::Section &section : content.sections) {
        lines.append(u"<section class=\"intro\"><h2>"_s + esc(section.title) +
                     u"</h2><div class=\"md\">"_s + markdown(section.markdown) +
                     u"</div></section>"_s);
    }
    if (!content.outcomes.isEmpty()) {
        QString outcomes = u"<section class=\"intro\"><h2>"_s + label(u"Acquis d’apprentissage"_s) +
                           u"</h2><ul class=\"outcomes\">"_s;
        // Rendered as inline text because the verb carries ** marks, and without block elements,
        // as each outcome is a single list item.
        for (const QString &outcome : content.outcomes)
            outcomes += u"<li>"_s + RichText::inlineHtml(outcome) + u"</li>"_s;
        lines.append(outcomes + u"</ul></section>"_s);
    }
    for (const ExportContent::Part &part : content.parts)
        appendPart(lines, content, part);
    lines.append(u"<footer><span>"_s + esc(ExportContent::exportedOn(date)) +
                 u"</span></footer>"_s);
    return lines.join(u'\n');
}

QString document(const Scenario &scenario, bool students, bool math, const QDateTime &date)
{
    // The title in the head and the body come from this one reduction and cannot differ.
    const ExportContent content(scenario, students);
    // The script comes last in the body, so the elements it goes through already exist when it
    // runs.
    const QString bodyText = u"<body><main>\n"_s + body(content, date) + u"\n</main>"_s +
                             (math ? u"<script>renderMath(document.body)</script>"_s : QString()) +
                             u"</body>"_s;
    // Covers the UTF-8 bytes from <body> to </body>, script included. The same text has to be
    // written unchanged below, or the stored checksum would no longer match the page.
    const quint32 checksum = StoredZip::crc32(bodyText.toUtf8());
    // "<" escaped as JSON so no scenario text can close the script element early.
    const QString payload = ExportPayload::encode(scenario, checksum).replace(u'<', u"\\u003c"_s);
    // The payload sits in the head, just after the marker, and the closing script tag that follows
    // ends its element. No character may be added between </head> and the body text without regard
    // to the checksum's range.
    return u"<!doctype html><html lang=\""_s + L10n::language() +
           u"\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           u"content=\"width=device-width, initial-scale=1\"><meta name=\"generator\" "
           u"content=\"Lumetra\">\n<title>"_s +
           esc(content.title) + u"</title>\n"_s + (math ? KaTeX::head() : QString()) +
           u"\n<style>"_s + styleSheet() + u"</style>\n"_s + ExportPayload::htmlMarker + payload +
           u"</script>\n</head>"_s + bodyText + u"</html>"_s;
}

} // namespace lumetra::ExportHTML
