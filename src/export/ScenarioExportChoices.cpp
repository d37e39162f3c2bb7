#include "export/ScenarioExportChoices.h"

#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/SafeFiles.h"

using namespace Qt::StringLiterals;

namespace lumetra {

ScenarioExportChoices::ScenarioExportChoices(Scenario scenario)
    : m_scenario(std::move(scenario))
{
    for (const Moment &moment : m_scenario.moments())
        m_selected.insert(moment.id());
}

void ScenarioExportChoices::setSelected(const QString &momentId, bool on)
{
    if (on)
        m_selected.insert(momentId);
    else
        m_selected.remove(momentId);
}

QString ScenarioExportChoices::momentLabel(const Moment &moment)
{
    const QString title = moment[u"title"_s];
    return title.isEmpty() ? L10n::tr(u"Sans titre"_s) : title;
}

QString ScenarioExportChoices::momentsHeader() const
{
    return L10n::fmt(u"Moments à exporter (%lld/%lld)"_s, qint64(m_selected.size()),
                     qint64(m_scenario.moments().size()));
}

QString ScenarioExportChoices::versionFooter() const
{
    return m_students
               ? L10n::tr(u"Les moments, les activités et les consignes destinées aux élèves."_s)
               : L10n::tr(u"Toutes les informations du scénario pédagogique."_s);
}

bool ScenarioExportChoices::canExport() const
{
    return !m_selected.isEmpty() || m_scenario.moments().isEmpty();
}

QString ScenarioExportChoices::proposedFileName() const
{
    return ScenarioExporter::fileName(m_scenario, m_students, m_format);
}

std::optional<QByteArray> ScenarioExportChoices::build()
{
    try {
        return ScenarioExporter::data(m_scenario, m_format, m_students, m_selected);
    } catch (const UserError &error) {
        m_error = error.message();
        return std::nullopt;
    }
}

bool ScenarioExportChoices::save(const QString &path, const QByteArray &bytes)
{
    try {
        SafeFiles::writeReplacing(path, bytes);
        return true;
    } catch (const UserError &error) {
        m_error = error.message();
        return false;
    }
}

} // namespace lumetra
