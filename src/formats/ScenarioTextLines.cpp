#include "formats/ScenarioTextLines.h"

#include "formats/FoldedText.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTextLines {

namespace {

constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

bool isLabel(const QString &label)
{
    return scenarioHeading(label) || isOutcomesHeading(label) || isActivityLabel(label) ||
           isMetaLabel(label);
}

} // namespace

bool oneOf(const QString &name, std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names) {
        if (name == QStringView(n))
            return true;
    }
    return false;
}

const LinePatterns &linePatterns()
{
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

bool isActivityLabel(const QString &label)
{
    return oneOf(label, {u"titre",
                         u"title",
                         u"duree",
                         u"duration",
                         u"groupe",
                         u"group",
                         u"enseignement",
                         u"teaching",
                         u"rythme",
                         u"pacing",
                         u"pace",
                         u"modalite",
                         u"mode of delivery",
                         u"delivery mode",
                         u"setting",
                         u"evaluation",
                         u"assessment",
                         u"aias",
                         u"competences",
                         u"competencies",
                         u"description",
                         u"consignes",
                         u"consignes pour les eleves",
                         u"instructions",
                         u"instructions for students",
                         u"instructions for learners",
                         u"student instructions",
                         u"notes"});
}

bool isMetaLabel(const QString &label)
{
    return oneOf(label, {u"mode",
                         u"mode du scenario",
                         u"scenario mode",
                         u"systeme scolaire",
                         u"school system",
                         u"niveau",
                         u"level",
                         u"taille du groupe",
                         u"group size",
                         u"concepteur(s)",
                         u"designer(s)",
                         u"enseignant(s)",
                         u"teacher(s)",
                         u"duree prevue",
                         u"learning time",
                         u"planned time",
                         u"1 jour",
                         u"1 day",
                         u"heures par jour",
                         u"hours per day",
                         u"duree concue",
                         u"designed time"});
}

std::optional<QString> fenceMarker(QStringView line)
{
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
    if (first == u'*' && p.boldField.match(text).hasMatch())
        return true;
    if (first == u'-') {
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
        if (const auto marker = fenceMarker(line); marker && !unclosed.contains(*marker)) {
            qsizetype close = i + 1;
            while (close < lines.size() && fenceMarker(lines[close]) != marker)
                ++close;
            if (close < lines.size()) {
                for (; i <= close; ++i)
                    out << lines[i].toString();
                --i;
                continue;
            }
            unclosed << *marker;
        }
        out << (steers(line) ? u"\\"_s + line : line.toString());
    }
    return out.join(u'\n');
}

std::optional<QString> unescaped(QStringView line)
{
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
    return !linePatterns().momentNumber.match(title.trimmed()).hasMatch();
}

} // namespace lumetra::ScenarioTextLines
