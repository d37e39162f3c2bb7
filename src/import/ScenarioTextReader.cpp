/*
 * Parses the Markdown export line by line into a Scenario. After two searches, for the title and
 * for the field that takes unlabelled text, Reader offers each line to the fence, heading and
 * label handlers in turn, and what none of them takes is buffered as text. flush() delivers the
 * buffer to the destination set by target() and then clears that destination. Any step that
 * changes the destination, or closes an activity or a moment, therefore has to flush first, or the
 * text would land in the wrong place. markdown() runs the reader and reports the paragraphs that
 * found no destination.
 */
#include "import/ScenarioTextReader.h"

#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTextReader {

namespace {

constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

struct Patterns
{
    QRegularExpression level2{u"^##\\s+(.+)$"_s, patternOptions};
    QRegularExpression level3{u"^###\\s+(.+)$"_s, patternOptions};
    // The captured text is the activity's type: `1.2 Quiz` gives `Quiz`.
    QRegularExpression step{u"^\\d+\\.\\d+\\s+(.+)$"_s, patternOptions};
    // The part after the dash is optional and may be a title or a duration: `Activity 3 - 20 min`
    // captures `20 min`, `Activity 3` captures nothing.
    QRegularExpression activity{
        u"^(?:Activit[eé]|Activity)\\s+\\d+(?:\\.\\d+)?(?:\\s*(?:---|--|[\u2014\u2013-])\\s*(.+))?$"_s,
        patternOptions};
    QRegularExpression headingDuration{
        u"^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*(min|minutes?|m|h|heures?|hours?)\\s*$"_s,
        patternOptions};
    QRegularExpression quotedField{
        u"^>\\s*(Objectifs|Objectives|Choix p[eé]dagogiques|Pedagogical choices|Pedagogical intentions|Teaching intentions|Notes)\\s*:\\s*(.*)$"_s,
        patternOptions};
    QRegularExpression quotePrefix{u"^> ?"_s, patternOptions};
    // The space after the dot is looked at but not consumed, so it can open the next separator. `a
    // · · b` thus splits into three parts with an empty one in the middle, where consuming it
    // would lose the empty fact.
    QRegularExpression factSeparator{u" \u00B7(?= )"_s, patternOptions};
    QRegularExpression firstNumber{u"([0-9]+(?:[.,][0-9]+)?)"_s, patternOptions};
};

const Patterns &patterns()
{
    thread_local const Patterns p;
    return p;
}

using ScenarioTextLines::isOutcomesHeading;
using ScenarioTextLines::isSectionHeading;
using ScenarioTextLines::oneOf;
using ScenarioTextLines::scenarioHeading;

// Minutes of an activity heading such as "30 min" or "2 h". Hours are converted rather than
// handed to the minutes-only reader, which would end the whole import on a heading it accepted.
double headingMinutes(const QString &text, const QRegularExpressionMatch &match)
{
    QString digits = match.captured(1);
    digits.replace(u',', u'.');
    // The unit's first letter is enough, as the pattern admits only minute and hour spellings:
    // `1,5 h` becomes 1.5, then 90 minutes.
    const bool hours = match.captured(2).startsWith(u'h', Qt::CaseInsensitive);
    const auto value = ImportValues::number(digits);
    if (value) {
        const double minutes = hours ? *value * 60 : *value;
        // Zero and anything above the maximum are not returned here but fall through to the call
        // below.
        if (minutes > 0 && minutes <= ImportValues::maximumDuration)
            return minutes;
    }
    return ImportValues::duration(text); // throws the duration message
}

// Keeps views into the text, not copies, so the text must outlive the reader. Serves one read(),
// which uses up the state gathered on the way.
class Reader
{
public:
    explicit Reader(QStringView text)
        : m_scenario(Scenario::blank())
        , m_meta(m_scenario.meta())
    {
        m_lines = text.split(u'\n');
    }

    // Paragraphs of text that had no destination.
    qsizetype dropped() const { return m_dropped; }

    Scenario read()
    {
        const Patterns &p = patterns();
        bool titled = false;
        // Looked for before the main pass, so that a file without a title fails before anything is
        // parsed.
        for (QStringView line : m_lines) {
            if (line.startsWith(u"# ")) {
                m_titleLine = line.toString();
                titled = true;
                break;
            }
        }
        if (!titled)
            throw ScenarioError::invalid(
                L10n::tr(u"Le fichier ne contient pas de titre de scénario reconnu."_s));
        m_meta.insert(u"name"_s, ImportValues::cleaned(QStringView(m_titleLine).mid(2)));

        // Also settled in advance, since it governs activities from the first one on: if this
        // heading occurs anywhere, unlabelled activity text goes to the instructions, otherwise to
        // the description.
        for (QStringView line : m_lines) {
            const QString folded = ImportValues::token(line);
            if (oneOf(folded, {u"## consignes pour les eleves", u"## instructions for students",
                               u"## instructions for learners", u"## student instructions"})) {
                m_defaultField = u"instructions"_s;
                break;
            }
        }

        for (m_next = 0; m_next < m_lines.size();) {
            // The index moves on before the line is handled, so that wrapped() and the facts line
            // in textLine() can consume the lines after it by advancing m_next further.
            const QString line = m_lines[m_next++].toString();
            // Comes first, so that a heading or label inside a code block stays text.
            if (fence(line))
                continue;
            // Compares the whole line, so a later repeat of the title is skipped as well.
            if (line == m_titleLine)
                continue;
            if (const auto m = p.level2.match(line); m.hasMatch() && levelTwo(m.captured(1)))
                continue;
            // levelThree() may refuse a heading it does not know, which then passes through
            // labelled() and can end up as text; levelTwo() refuses none.
            if (const auto m = p.level3.match(line); m.hasMatch() && levelThree(m.captured(1)))
                continue;
            if (labelled(line))
                continue;
            textLine(line);
        }

        // The last field is still in the buffer at this point, and closeBoth() moves away the
        // objects it belongs to, so the order matters.
        flush();
        closeBoth();
        if (!m_structure)
            throw ScenarioError::invalid(L10n::tr(
                u"Aucune structure de scénario reconnue. Importez un fichier Markdown exporté par Lumetra."_s));
        // The metadata was filled in a separate copy and goes back only now, once the whole text
        // has been read.
        m_scenario.fields.insert(u"meta"_s, m_meta);
        m_scenario.setMoments(m_moments);
        return m_scenario;
    }

private:
    // Where the buffered text goes at the next flush(). For the first three destinations m_key
    // names the field; Outcomes has a fixed one.
    enum class Kind { None, Meta, MomentField, ActivityField, Outcomes };

    void target(Kind kind, const QString &key = {})
    {
        m_kind = kind;
        m_key = key;
    }

    void flush()
    {
        // Blank lines around the text are trimmed, and a lone hyphen counts as an empty field.
        QString text = m_buffer.join(u'\n').trimmed();
        if (text == u"-")
            text.clear();
        switch (m_kind) {
        case Kind::Meta:
            m_meta.insert(m_key, text);
            break;
        case Kind::MomentField:
            if (m_moment)
                m_moment->fields.insert(m_key, text);
            break;
        case Kind::ActivityField:
            if (m_activity)
                m_activity->fields.insert(m_key, text);
            break;
        case Kind::Outcomes:
            m_meta.insert(u"sliders"_s, ImportValues::outcomes(text));
            break;
        case Kind::None:
            // The text above the first section or moment is the document's front matter.
            if (m_structure)
                m_dropped += paragraphs(m_buffer);
            break;
        }
        m_buffer.clear();
        // The destination lasts for one flush. Callers set the new one after flushing; text that
        // follows without one is counted as dropped once the structure has begun.
        target(Kind::None);
    }

    void closeActivity()
    {
        // Pending text must be flushed before this, since the activity is moved into the list and
        // can no longer be written to.
        if (m_activity && m_moment)
            m_activities.append(std::move(*m_activity));
        m_activity.reset();
    }

    void closeBoth()
    {
        // The activity goes first, so that it is in the list handed to the moment; the list is
        // then emptied for the next moment.
        closeActivity();
        if (m_moment) {
            m_moment->setActivities(m_activities);
            m_moments.append(std::move(*m_moment));
        }
        m_moment.reset();
        m_activities.clear();
    }

    bool fence(const QString &line)
    {
        if (const auto marker = ScenarioTextLines::fenceMarker(line)) {
            // Only the marker that opened the block closes it; a different one inside is content.
            // The marker lines themselves stay in the text.
            if (m_fence.isEmpty())
                m_fence = *marker;
            else if (m_fence == *marker)
                m_fence.clear();
            m_buffer << line;
            return true;
        }
        if (!m_fence.isEmpty()) {
            m_buffer << line;
            return true;
        }
        return false;
    }

    void openMoment(const QString &group)
    {
        flush();
        closeBoth();
        // The match of the number pattern is cut from the front, so the moment keeps its title
        // without the numbering.
        QString title = group;
        if (const auto m = ScenarioTextLines::linePatterns().momentNumber.match(title);
            m.hasMatch())
            title.remove(0, m.capturedLength());
        m_moment = Moment::blank(ImportValues::cleaned(title));
        m_structure = true;
    }

    bool levelTwo(const QString &group)
    {
        const QString name = ImportValues::token(group);
        // The order of the tests matters. A section heading closes what is open. Within a moment
        // any other heading starts the next moment, even one named like a scenario field; those
        // names count only while no moment is open. An unknown name starts a moment.
        if (isSectionHeading(name)) {
            flush();
            closeBoth();
            m_structure = true;
        } else if (m_moment) {
            openMoment(group);
        } else if (const auto key = scenarioHeading(name)) {
            flush();
            target(Kind::Meta, *key);
        } else if (isOutcomesHeading(name)) {
            flush();
            target(Kind::Outcomes);
        } else {
            openMoment(group);
        }
        return true;
    }

    bool levelThree(const QString &group)
    {
        const Patterns &p = patterns();
        const QString name = ImportValues::token(group);
        // Before the first moment only the scenario's own fields are accepted at this level, so a
        // numbered activity heading there is refused and handled as an ordinary line.
        if (!m_moment) {
            if (const auto key = scenarioHeading(name)) {
                flush();
                target(Kind::Meta, *key);
                return true;
            }
            if (isOutcomesHeading(name)) {
                flush();
                target(Kind::Outcomes);
                return true;
            }
            return false;
        }
        const auto step = p.step.match(group);
        // A step heading such as `1.2 Quiz` wins over the worded form; when neither matches, the
        // heading may still name a field of the moment.
        const auto numbered = step.hasMatch() ? step : p.activity.match(group);
        if (numbered.hasMatch()) {
            flush();
            closeActivity();
            m_activity = Activity::blank();
            if (step.hasMatch()) {
                // In a step heading the text is the type. After `Activity 3 -` it is a duration if
                // it reads as one, else a title.
                m_activity->fields.insert(u"type"_s,
                                          ImportValues::choice(step.captured(1), u"type"_s));
            } else if (const QString rest = numbered.captured(1); !rest.isEmpty()) {
                if (const auto d = p.headingDuration.match(rest); d.hasMatch())
                    m_activity->fields.insert(u"duration"_s, headingMinutes(rest, d));
                else
                    m_activity->fields.insert(u"title"_s, ImportValues::cleaned(rest));
            }
            // Text right below the heading, with no label of its own, goes to the field chosen at
            // the start of read().
            target(Kind::ActivityField, m_defaultField);
            return true;
        }
        QString field;
        if (oneOf(name, {u"objectifs", u"objectives"}))
            field = u"objectives"_s;
        // Both English spellings have been written for these two headings.
        else if (oneOf(name, {u"notes de l'enseignant", u"teacher notes", u"teacher's notes"}))
            field = u"notes"_s;
        else if (oneOf(name, {u"intentions pedagogiques", u"pedagogical intentions",
                              u"teaching intentions", u"pedagogical choices"}))
            field = u"intentions"_s;
        // An unknown heading does not end the current field; the line goes back to the caller and
        // may join the field's text.
        if (field.isEmpty())
            return false;
        flush();
        // Closed because the moment's field ends the activity: labels that follow must not be read
        // as the activity's.
        closeActivity();
        target(Kind::MomentField, field);
        return true;
    }

    bool labelled(const QString &line)
    {
        const Patterns &p = patterns();
        const ScenarioTextLines::LinePatterns &shared = ScenarioTextLines::linePatterns();
        if (m_moment) {
            // `> Objectifs : lire` sets the moment's objectives and buffers `lire`. An open
            // activity stays open, but text now goes to the moment until the next label.
            if (const auto m = p.quotedField.match(line); m.hasMatch()) {
                flush();
                const QString label = ImportValues::token(m.captured(1));
                target(Kind::MomentField, oneOf(label, {u"objectifs", u"objectives"})
                                              ? u"objectives"_s
                                          : label == u"notes" ? u"notes"_s
                                                              : u"intentions"_s);
                if (!m.captured(2).isEmpty())
                    m_buffer << m.captured(2);
                return true;
            }
        }
        if (line.startsWith(u'>') && m_kind == Kind::MomentField) {
            QString text = line;
            // Removes the mark and at most one space, so deeper indentation in the quote survives.
            text.remove(0, p.quotePrefix.match(line).capturedLength());
            m_buffer << text;
            return true;
        }
        if (m_activity) {
            if (const auto m = shared.boldField.match(line); m.hasMatch()) {
                flush();
                // Any bold field other than the notes is taken as the instructions.
                target(Kind::ActivityField, ImportValues::token(m.captured(1)) == u"notes"
                                                ? u"notes"_s
                                                : u"instructions"_s);
                return true;
            }
        }
        if (!m_activity && !m_moment) {
            if (const auto m = shared.dayLine.match(line); m.hasMatch()) {
                flush();
                metaField(u"1 jour"_s, m.captured(1));
                return true;
            }
        }
        const auto item = shared.listItem.match(line);
        if (!item.hasMatch())
            return false;
        const QString label = ImportValues::token(item.captured(1));
        QString value = ImportValues::cleaned(item.captured(2));
        // wrapped() consumes lines, so it is called only for labels whose value is a single line.
        // For a text field those lines must stay where they are and reach the buffer with their
        // breaks.
        if ((m_activity && ScenarioTextLines::isOneLineActivityLabel(label)) ||
            (!m_moment && ScenarioTextLines::isMetaLabel(label)))
            value = ImportValues::cleaned(value + wrapped());
        if (m_activity && activityLabel(label, value))
            return true;
        // Within a moment the scenario's labels no longer apply: a list item the activity did not
        // claim is ordinary text.
        if (m_moment)
            return false;
        if (const auto key = scenarioHeading(label)) {
            flush();
            target(Kind::Meta, *key);
            if (!value.isEmpty())
                m_buffer << value;
            return true;
        }
        if (isOutcomesHeading(label)) {
            flush();
            target(Kind::Outcomes);
            if (!value.isEmpty())
                m_buffer << value;
            return true;
        }
        if (ScenarioTextLines::isMetaLabel(label)) {
            flush();
            metaField(label, value);
            return true;
        }
        return false;
    }

    // The lines that a Markdown tool wrapped off a list item: indented, up to the paragraph's
    // end or the next item.
    QString wrapped()
    {
        QString rest;
        while (m_next < m_lines.size()) {
            const QStringView next = m_lines[m_next];
            const QStringView trimmed = next.trimmed();
            // The empty test has to come first, because front() needs a character. For `- Titre :
            // Lire un` followed by an indented `texte`, this adds ` texte` to the value.
            if (trimmed.isEmpty() || !next.front().isSpace() || trimmed.startsWith(u"- "))
                break;
            rest += u' ' + trimmed;
            ++m_next;
        }
        return rest;
    }

    // Table B; true when the label is one of the activity's.
    bool activityLabel(const QString &label, const QString &value)
    {
        // The reference stays valid through flush(), which writes to the activity but never closes
        // it.
        JSONObject &f = m_activity->fields;
        auto choose = [&](const QString &key) {
            // Flushed before the insertion: if the pending text had the same key, a later flush
            // would overwrite the value just set.
            flush();
            f.insert(key, ImportValues::choice(value, key));
        };
        auto textField = [&](const QString &key) {
            flush();
            target(Kind::ActivityField, key);
            if (!value.isEmpty())
                m_buffer << value;
        };
        if (oneOf(label, {u"titre", u"title"})) {
            flush();
            // A title given on the line is final, and the text after it returns to the default
            // field. With an empty value the following lines make up the title.
            if (!value.isEmpty()) {
                f.insert(u"title"_s, value);
                target(Kind::ActivityField, m_defaultField);
            } else {
                target(Kind::ActivityField, u"title"_s);
            }
        } else if (oneOf(label, {u"duree", u"duration"})) {
            flush();
            f.insert(u"duration"_s, ImportValues::duration(value));
        } else if (oneOf(label, {u"groupe", u"group"})) {
            choose(u"groupMode"_s);
        } else if (oneOf(label, {u"enseignement", u"teaching"})) {
            choose(u"teachingMode"_s);
        } else if (oneOf(label, {u"rythme", u"pacing", u"pace"})) {
            choose(u"syncMode"_s);
        } else if (oneOf(label, {u"modalite", u"mode of delivery", u"delivery mode", u"setting"})) {
            choose(u"locationMode"_s);
        } else if (oneOf(label, {u"evaluation", u"assessment"})) {
            choose(u"evaluationMode"_s);
        } else if (label == u"aias") {
            flush();
            ImportValues::aias(value, *m_activity);
        } else if (oneOf(label, {u"competences", u"competencies"})) {
            flush();
            f.insert(u"tools"_s, ImportValues::tools(value));
        } else if (label == u"description") {
            textField(u"description"_s);
        } else if (oneOf(label, {u"consignes", u"consignes pour les eleves", u"instructions",
                                 u"instructions for students", u"instructions for learners",
                                 u"student instructions"})) {
            textField(u"instructions"_s);
        } else if (label == u"notes") {
            textField(u"notes"_s);
        } else {
            return false;
        }
        return true;
    }

    // Table C.
    void metaField(const QString &label, const QString &value)
    {
        using ScenarioTextLines::MetaFact;
        // A label without a known fact changes nothing.
        const auto fact = ScenarioTextLines::metaFact(label);
        if (!fact)
            return;
        switch (*fact) {
        case MetaFact::Mode:
            m_meta.insert(u"modeDelivery"_s, ImportValues::choice(value, u"locationMode"_s));
            break;
        case MetaFact::SchoolSystem:
            m_meta.insert(u"schoolSystem"_s, ImportValues::school(value, std::nullopt));
            break;
        case MetaFact::Level: {
            // The level is read against the school system stored so far, so the system's line has
            // to come before the level's to have an effect on it.
            const JSONValue system = m_meta.value(u"schoolSystem"_s);
            m_meta.insert(u"schoolLevel"_s,
                          ImportValues::school(value, system.isString()
                                                          ? std::optional(system.toString())
                                                          : std::nullopt));
            break;
        }
        case MetaFact::GroupSize:
            m_meta.insert(u"sizeClass"_s, value);
            break;
        case MetaFact::Designers:
            m_meta.insert(u"designers"_s, value);
            break;
        case MetaFact::Teachers:
            m_meta.insert(u"trainers"_s, value);
            break;
        case MetaFact::PlannedTime:
            ImportValues::learningTime(value, m_meta);
            break;
        case MetaFact::DayHours:
            // Takes the first number wherever it stands: `7,5 h` gives 7.5. A value of zero or
            // above 24 is ignored without an error.
            if (const auto m = patterns().firstNumber.match(value); m.hasMatch()) {
                QString digits = m.captured(1);
                digits.replace(u',', u'.');
                if (const auto hours = ImportValues::number(digits);
                    hours && *hours > 0 && *hours <= 24)
                    m_meta.insert(u"dayHours"_s, *hours);
            }
            break;
        // Recognised so that the line does not end up as text, but not stored.
        case MetaFact::DesignedTime:
            break;
        }
    }

    void textLine(const QString &line)
    {
        // A line this call returns a value for is buffered in that form and skips the tests below,
        // so it is never read as facts or as a duration.
        if (auto text = ScenarioTextLines::unescaped(line)) {
            m_buffer << std::move(*text);
            return;
        }
        // An outcome is one line: an indented line after it is the rest that a Markdown tool
        // wrapped.
        if (m_kind == Kind::Outcomes && !line.isEmpty() && line.front().isSpace() &&
            !m_buffer.isEmpty() && !m_buffer.last().trimmed().isEmpty() &&
            !line.trimmed().isEmpty() && !line.trimmed().startsWith(u"- ")) {
            m_buffer.last() += u' ' + line.trimmed();
            return;
        }
        // The facts line is considered only at the start of a description, before any real text,
        // so a middle dot in later prose does not trigger it.
        if (m_activity && m_kind == Kind::ActivityField && m_key == u"description" &&
            line.contains(u'\u00B7') && bufferIsBlank()) {
            // A Markdown tool may wrap the facts line: the lines of its paragraph are joined
            // until the six facts are there.
            const auto split = [](const QString &text) {
                return text.split(patterns().factSeparator);
            };
            QString facts = line;
            qsizetype end = m_next;
            while (end < m_lines.size() && !m_lines[end].trimmed().isEmpty()) {
                const QStringList parts = split(facts);
                // Six parts end the search unless the last one closes with a colon, which means
                // that its value was wrapped onto the next line.
                if (parts.size() >= 6 && !parts.last().trimmed().endsWith(u':'))
                    break;
                facts += u' ' + m_lines[end++].trimmed();
            }
            // Empty facts leave "·  ·" behind, which Markdown tools collapse to "· ·".
            QStringList parts = split(facts);
            for (QString &part : parts)
                part = part.trimmed();
            // Five facts are the minimum. With fewer, m_next has not moved, so the lines read
            // ahead are handled again as ordinary text and nothing is lost.
            if (parts.size() > 4) {
                m_next = end;
                flush();
                const QString keys[] = {u"type"_s, u"groupMode"_s, u"teachingMode"_s,
                                        u"locationMode"_s, u"evaluationMode"_s};
                // The position alone tells the facts apart, so the keys must keep the order of the
                // line. The sixth part, when there is one, goes to aias().
                for (int i = 0; i < 5; ++i)
                    m_activity->fields.insert(keys[i], ImportValues::choice(parts[i], keys[i]));
                if (parts.size() >= 6)
                    ImportValues::aias(parts[5], *m_activity);
                // Set again because flush() cleared it: the lines after the facts are the
                // description itself.
                target(Kind::ActivityField, u"description"_s);
                return;
            }
        }
        // Left out of the buffer, so it neither joins the moment's text nor counts as dropped.
        if (m_moment && !m_activity && ScenarioTextLines::isDurationLine(line))
            return;
        m_buffer << line;
    }

    static qsizetype paragraphs(const QStringList &lines)
    {
        // Counts runs of lines that are not blank, a lone hyphen being blank here as in flush():
        // `a`, `b`, an empty line and `c` make two.
        qsizetype count = 0;
        bool inside = false;
        for (const QString &line : lines) {
            const bool blank = line.trimmed().isEmpty() || line.trimmed() == u"-";
            if (!blank && !inside)
                ++count;
            inside = !blank;
        }
        return count;
    }

    bool bufferIsBlank() const
    {
        for (const QString &l : m_buffer) {
            for (QChar c : l) {
                // Hyphens pass as blank too, so a `-` left for an empty field does not hide the
                // facts line after it.
                if (c != u' ' && c != u'-')
                    return false;
            }
        }
        return true;
    }

    QList<QStringView> m_lines;
    // Index of the line after the one in hand.
    qsizetype m_next = 0;
    // Kept with its `# ` mark, to be compared with whole lines.
    QString m_titleLine;
    // Must stay declared before m_meta, whose initializer reads it; members are initialized in
    // order of declaration.
    Scenario m_scenario;
    JSONObject m_meta;
    QList<Moment> m_moments;
    std::optional<Moment> m_moment;
    QList<Activity> m_activities;
    // Set only while m_moment is set, as levelThree() creates it inside a moment and closeBoth()
    // ends both.
    std::optional<Activity> m_activity;
    QStringList m_buffer;
    Kind m_kind = Kind::None;
    QString m_key;
    // The marker of the code block being read, empty outside one. A block left open runs to the
    // end of the text.
    QString m_fence;
    QString m_defaultField = u"description"_s;
    // True from the first section or moment on. It separates front matter, which may be discarded
    // uncounted, from text that counts as dropped, and a text that never sets it is rejected.
    bool m_structure = false;
    qsizetype m_dropped = 0;
};

} // namespace

Scenario markdown(QStringView text, qsizetype *dropped)
{
    Reader reader(text);
    Scenario scenario = reader.read();
    // Added to the caller's count, which must therefore hold a value beforehand; it stays
    // untouched if read() throws.
    if (dropped)
        *dropped += reader.dropped();
    return scenario;
}

} // namespace lumetra::ScenarioTextReader
