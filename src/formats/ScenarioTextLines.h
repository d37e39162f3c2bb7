#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

namespace lumetra {

// The lines that steer the Markdown reader, shared with the Markdown writer so that a field text
// holding such a line comes back as text instead of changing the document's structure.
namespace ScenarioTextLines {

// Whether the folded name is one of the names.
bool oneOf(const QString &name, std::initializer_list<const char16_t *> names);

// The line patterns the reader matches and steers() looks for.
struct LinePatterns
{
    QRegularExpression boldField;
    QRegularExpression dayLine;
    QRegularExpression listItem;
    QRegularExpression momentNumber;
};
const LinePatterns &linePatterns();
// A moment's duration line ("Durée : 30 min").
bool isDurationLine(QStringView line);

// Folded level-two heading names that the reader takes as sections or scenario fields.
bool isSectionHeading(const QString &name);
// Table A: the meta key of a scenario heading or list label before the first moment.
std::optional<QString> scenarioHeading(const QString &name);
bool isOutcomesHeading(const QString &name);
// Table B: the labels of an activity's list items.
// The labels of an activity's facts (duration, modes, AI use, competencies), folded.
bool isActivityFact(const QString &label);
// The facts and the title: the labels whose value holds one line, which a Markdown tool may wrap.
bool isOneLineActivityLabel(const QString &label);
bool isActivityLabel(const QString &label);
// Table C: the scenario list labels.
bool isMetaLabel(const QString &label);

// The scenario facts that the rich exports show and the readers read back: one text per meaning
// in each language, so that what a writer labels a reader knows.
enum class MetaFact {
    Mode,
    SchoolSystem,
    Level,
    GroupSize,
    Designers,
    Teachers,
    PlannedTime,
    DesignedTime,
    DayHours
};
// The fact's label in the interface language.
QString metaLabel(MetaFact fact);
// The fact that a folded label names, in either language or by an older name.
std::optional<MetaFact> metaFact(const QString &label);
// The scenario mode's text in the interface language, for the modes that have one of their own
// ("onsite", "online", "hybrid"); none for the others.
std::optional<QString> scenarioModeLabel(const QString &mode);

// A line the reader could take for structure in some place of the document.
bool steers(QStringView line);
// The text with each steering line behind a backslash, a Markdown escape; code fences closed
// inside the text stay as they are, since the reader takes their lines as text.
QString escaped(const QString &text);
// The line without its escape when the writer put one there; none for any other line.
std::optional<QString> unescaped(QStringView line);
// The start of a fence line ("```" or "~~~"), none for other lines.
std::optional<QString> fenceMarker(QStringView line);

// Whether "## " + title would be read back as a moment of exactly this title.
bool isPlainMomentTitle(const QString &title);

} // namespace ScenarioTextLines
} // namespace lumetra
