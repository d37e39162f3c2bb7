#pragma once

#include "model/Scenario.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace lumetra {

// One ready-made scenario of the template library, with what the gallery filters on.
struct TemplateEntry
{
    QString id;
    // A subject code of TemplateCatalog::subjects().
    QString subject;
    // A stage code of TemplateCatalog::stages().
    QString stage;
    Scenario scenario;

    QString title() const;
    QString summary() const;
    // "fr" or "en": the language the scenario is written in.
    QString language() const;
    bool operator==(const TemplateEntry &other) const = default;
};

// The "models" resource: an array of {"id", "subject", "stage", "scenario"} objects.
namespace TemplateCatalog {

struct Code
{
    QString code;
    QString label;
};

// Every entry is decoded like a file (leniently); a malformed entry fails the whole catalogue,
// since the resource is ours. Throws ScenarioError or JSONSyntaxError.
QList<TemplateEntry> decode(QByteArrayView bytes);
// The built-in templates, read once from :/models.json.
const QList<TemplateEntry> &builtIn();

// Codes with their labels in the current interface language, in display order.
QList<Code> subjects();
QList<Code> stages();
QString subjectLabel(const QString &code);
QString stageLabel(const QString &code);
// "45 min", "2 h" or "2 h 20 min".
QString durationLabel(double minutes);

} // namespace TemplateCatalog

// The gallery's search and filters; an empty filter value lets every entry through.
struct TemplateFilter
{
    QString search;
    QString subject;
    QString stage;
    QString language;

    bool matches(const TemplateEntry &entry) const;
    QList<TemplateEntry> apply(const QList<TemplateEntry> &entries) const;
    bool operator==(const TemplateFilter &other) const = default;
};

} // namespace lumetra
