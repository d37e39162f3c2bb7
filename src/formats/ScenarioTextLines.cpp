/*
 * Decides which Markdown lines carry a scenario's structure, and marks such lines inside free text
 * so that they can be read back as text. The label lookups compare exact strings, so their callers
 * must fold a label with FoldedText::token first, while the functions that take a raw line or
 * title fold it themselves. One test, steers(), serves both directions: escaping adds a backslash
 * where it holds, and unescaping removes one where it holds for the rest of the line. A change to
 * a label set or pattern therefore changes what gets escaped as well as what is recognised.
 */
#include "formats/ScenarioTextLines.h"

#include "formats/FoldedText.h"
#include "model/L10n.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTextLines {

namespace {

// With Unicode properties on, \s and \d also match characters beyond ASCII, such as the no-break
// space.
constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

bool isLabel(const QString &label)
{
    // The test sees one line without its place in the document, so a label known in one context is
    // enough to count.
    return scenarioHeading(label) || isOutcomesHeading(label) || isActivityLabel(label) ||
           isMetaLabel(label);
}

} // namespace

bool oneOf(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names) {
        // The comparison is exact, with case and accents counted, so "Notes" does not match
        // "notes".
        if (name == QStringView(n))
            return true;
    }
    return false;
}

const LinePatterns &linePatterns()
{
    // Each thread compiles its own set on its first call. The fields are filled by position, so
    // the expressions must stay in the order LinePatterns declares them. The list item's label
    // stops at the first colon: "- Title: a: b" gives "Title" and "a: b".
    thread_local const LinePatterns p{
        QRegularExpression(
            u"^\\*\\*(Consignes pour les [eé]l[eè]ves|Instructions for students|Instructions for learners|Student instructions|Notes)\\*\\*\\s*$"_s,
            patternOptions),
        QRegularExpression(u"^-\\s*(?:1 jour|1 day)\\s*=\\s*(.+)$"_s, patternOptions),
        QRegularExpression(u"^-\\s*([^:]+):\\s*(.*)$"_s, patternOptions),
        QRegularExpression(u"^\\d+\\.\\s*"_s, patternOptions)};
    return p;
}

bool isDurationLine(QStringView line)
{
    const QString folded = FoldedText::token(line);
    return folded.startsWith(u"duree :") || folded.startsWith(u"duration:") ||
           folded.startsWith(u"duration :");
}

bool isSectionHeading(const QString &name)
{
    return oneOf(name, {u"parametres", u"settings", u"seances", u"sessions",
                        u"consignes pour les eleves", u"instructions for students",
                        u"instructions for learners", u"student instructions"});
}

std::optional<QString> scenarioHeading(const QString &name)
{
    // The result is a key, not a text to show, and both languages lead to the same one: "materiel
    // enseignant" and "teacher materials" give "teacherMaterials".
    if (name == u"description")
        return u"description"_s;
    if (oneOf(name,
              {u"commande institutionnelle", u"institutional brief", u"institutional mandate"}))
        return u"command"_s;
    if (oneOf(name, {u"materiel enseignant", u"teacher materials"}))
        return u"teacherMaterials"_s;
    if (oneOf(name, {u"objectifs", u"objectives"}))
        return u"personas"_s;
    return std::nullopt;
}

bool isOutcomesHeading(const QString &name)
{
    return oneOf(name, {u"acquis d'apprentissage", u"learning outcomes"});
}

bool isActivityFact(const QString &label)
{
    return oneOf(label, {u"duree", u"duration", u"groupe", u"group", u"enseignement", u"teaching",
                         u"rythme", u"pacing", u"pace", u"modalite", u"mode of delivery",
                         u"delivery mode", u"setting", u"evaluation", u"assessment", u"aias",
                         u"competences", u"competencies"});
}

bool isOneLineActivityLabel(const QString &label)
{
    // The label sets are nested: facts are one-line labels, and one-line labels are activity
    // labels. A name added to isActivityFact() thus reaches isActivityLabel() and, through
    // isLabel(), steers().
    return oneOf(label, {u"titre", u"title"}) || isActivityFact(label);
}

bool isActivityLabel(const QString &label)
{
    return isOneLineActivityLabel(label) ||
           oneOf(label, {u"description", u"consignes", u"consignes pour les eleves",
                         u"instructions", u"instructions for students",
                         u"instructions for learners", u"student instructions", u"notes"});
}

bool isMetaLabel(const QString &label) { return metaFact(label).has_value(); }

QString metaLabel(MetaFact fact)
{
    // metaFact() builds its lookup from these texts, so a reworded label is recognised in its new
    // form only, unless the old one joins the older names there. The empty text after the switch
    // is for a value outside the enumerators.
    switch (fact) {
    case MetaFact::Mode:
        return L10n::tr(u"Mode"_s);
    case MetaFact::SchoolSystem:
        return L10n::tr(u"Système scolaire"_s);
    case MetaFact::Level:
        return L10n::tr(u"Niveau"_s);
    case MetaFact::GroupSize:
        return L10n::tr(u"Taille du groupe"_s);
    case MetaFact::Designers:
        return L10n::tr(u"Concepteur(s)"_s);
    case MetaFact::Teachers:
        return L10n::tr(u"Enseignant(s)"_s);
    case MetaFact::PlannedTime:
        return L10n::tr(u"Durée prévue"_s);
    case MetaFact::DesignedTime:
        return L10n::tr(u"Durée conçue"_s);
    case MetaFact::DayHours:
        return L10n::tr(u"Heures par jour"_s);
    }
    return {};
}

std::optional<MetaFact> metaFact(const QString &label)
{
    // A new MetaFact must be added here too, or its label could be written but not recognised.
    constexpr MetaFact all[] = {MetaFact::Mode,        MetaFact::SchoolSystem, MetaFact::Level,
                                MetaFact::GroupSize,   MetaFact::Designers,    MetaFact::Teachers,
                                MetaFact::PlannedTime, MetaFact::DesignedTime, MetaFact::DayHours};
    // Both languages' labels, folded once per thread; the English table does not change.
    thread_local const QHash<QString, MetaFact> byLabel = [&] {
        QHash<QString, MetaFact> names;
        for (const char *language : {"fr", "en"}) {
            // metaLabel() answers in the current language, so the scope sets that language for one
            // turn of the loop.
            const L10n::Scope scope(QString::fromLatin1(language));
            for (const MetaFact fact : all)
                names.insert(FoldedText::token(metaLabel(fact)), fact);
        }
        // Older labels, and those of documents written by hand.
        const std::pair<const char16_t *, MetaFact> older[] = {
            {u"mode du scenario", MetaFact::Mode},     {u"scenario mode", MetaFact::Mode},
            {u"learning time", MetaFact::PlannedTime}, {u"planned time", MetaFact::PlannedTime},
            {u"1 jour", MetaFact::DayHours},           {u"1 day", MetaFact::DayHours},
            {u"designed time", MetaFact::DesignedTime}};
        // These names go in without folding, so they must be written folded above. Inserting
        // replaces an equal key, so an older name wins over a current label of the same spelling.
        for (const auto &[name, fact] : older)
            names.insert(QString::fromUtf16(name), fact);
        return names;
    }();
    const auto found = byLabel.constFind(label);
    if (found == byLabel.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> scenarioModeLabel(const QString &mode)
{
    if (mode == u"onsite")
        return L10n::tr(u"Présentiel"_s);
    if (mode == u"online")
        return L10n::tr(u"Distanciel"_s);
    if (mode == u"hybrid")
        return L10n::tr(u"Hybride"_s);
    return std::nullopt;
}

std::optional<QString> fenceMarker(QStringView line)
{
    // Indented fences count, and only three characters are kept: "```cpp" and "````" both give
    // "```".
    const QStringView stripped = line.trimmed();
    if (stripped.startsWith(u"```") || stripped.startsWith(u"~~~"))
        return stripped.left(3).toString();
    return std::nullopt;
}

bool steers(QStringView line)
{
    // A line the writer escaped steers behind its backslashes too, so that one more comes off.
    while (line.startsWith(u'\\'))
        line = line.mid(1);
    // An empty line, or one made only of backslashes, does not steer.
    if (line.isEmpty())
        return false;
    const QChar first = line.front();
    // Headings of every level (and the title line), quoted moment fields.
    if (first == u'#' || first == u'>')
        return true;
    if (fenceMarker(line))
        return true;
    const LinePatterns &p = linePatterns();
    const QString text = line.toString();
    // The pattern needs the bold label alone on its line: "**Notes**" steers, "**Notes** on
    // reading" does not.
    if (first == u'*' && p.boldField.match(text).hasMatch())
        return true;
    if (first == u'-') {
        // The day line has an equals sign where list items have a colon, as in "- 1 jour = 6 h",
        // so the list pattern alone would miss it.
        if (p.dayLine.match(text).hasMatch())
            return true;
        if (const auto m = p.listItem.match(text);
            m.hasMatch() && isLabel(FoldedText::token(m.captured(1))))
            return true;
    }
    // The activity's pedagogy line and the moment's duration line.
    if (line.count(u" \u00B7 ") >= 4)
        return true;
    return isDurationLine(line);
}

QString escaped(const QString &text)
{
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    QStringList out;
    out.reserve(lines.size());
    QStringList unclosed;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        // A block closes at the next line with the same marker, so a "~~~" line between two "```"
        // lines is content.
        if (const auto marker = fenceMarker(line); marker && !unclosed.contains(*marker)) {
            qsizetype close = i + 1;
            while (close < lines.size() && fenceMarker(lines[close]) != marker)
                ++close;
            if (close < lines.size()) {
                // Copies the block with both its fences. With fences at 2 and 5, i leaves this
                // loop as 6, the decrement makes it 5, and the outer loop goes on at 6.
                for (; i <= close; ++i)
                    out << lines[i].toString();
                --i;
                continue;
            }
            // Without a closing fence the line falls through to steers(), which holds for it, so
            // it is escaped and cannot open a block over the text that follows.
            unclosed << *marker;
        }
        // Lines that already begin with a backslash get one more when they steer: "# A" becomes
        // "\# A", and "\# A" becomes "\\# A". Removing one backslash then restores either.
        out << (steers(line) ? u"\\"_s + line : line.toString());
    }
    return out.join(u'\n');
}

std::optional<QString> unescaped(QStringView line)
{
    // A backslash before an ordinary line is the user's own: "\hello" gives none.
    if (line.startsWith(u'\\') && steers(line.mid(1)))
        return line.mid(1).toString();
    return std::nullopt;
}

bool isPlainMomentTitle(const QString &title)
{
    const QString name = FoldedText::token(title);
    if (name.isEmpty() || isSectionHeading(name) || scenarioHeading(name) ||
        isOutcomesHeading(name))
        return false;
    // A title such as "2. Lecture" is refused because its start matches the moment number pattern.
    return !linePatterns().momentNumber.match(title.trimmed()).hasMatch();
}

} // namespace lumetra::ScenarioTextLines
