/*
 * Keeps the choices made for one export and turns them into bytes and then a file. build() passes
 * the scenario, format, version and selected moments to ScenarioExporter::data(), and save()
 * writes the bytes it is handed. Both report a UserError through m_error and an empty or false
 * result. isDocumentFile() steers the proposed name away from files of open documents and also
 * guards the write itself.
 */
#include "export/ScenarioExportChoices.h"

#include "export/ScenarioExporter.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/ExportedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

ScenarioExportChoices::ScenarioExportChoices(Scenario scenario)
    : m_scenario(std::move(scenario))
{
    // Reads the member, because the parameter has already been moved from.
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

QString ScenarioExportChoices::contentType() const
{
    // Matching by extension needs only a name, so no file called "export" has to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        u"export."_s + ScenarioFormats::rawValue(m_format), QMimeDatabase::MatchExtension);
    return type.isDefault() ? u"application/octet-stream"_s : type.name();
}

QString ScenarioExportChoices::proposedFileName(const QString &folder) const
{
    const QString name = proposedFileName();
    const QDir dir(folder);
    if (!isDocumentFile(dir.filePath(name)))
        return name;
    // Only the last dot separates the extension: "a.b.docx" splits into "a.b" and "docx". The
    // first try is then "a.b (export).docx" in French, the next "a.b (export 2).docx". Names of
    // other existing files are not avoided.
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString extension = info.suffix();
    for (int n = 1;; ++n) {
        const QString suffix =
            n == 1 ? L10n::tr(u" (export)"_s) : L10n::fmt(u" (export %lld)"_s, qint64(n));
        const QString candidate = base + suffix + u'.' + extension;
        if (!isDocumentFile(dir.filePath(candidate)))
            return candidate;
    }
}

bool ScenarioExportChoices::isDocumentFile(const QString &path) const
{
    // Symbolic links and differently written paths to the same file count as that file.
    const auto same = [](const QString &a, const QString &b) {
        // canonicalFilePath() resolves links but is empty for a missing file, so two missing files
        // would look equal. It is therefore used only when both exist; otherwise the cleaned
        // absolute paths are compared, where "/a/../b" equals "/b".
        const QFileInfo left(a);
        const QFileInfo right(b);
        if (left.exists() && right.exists())
            return left.canonicalFilePath() == right.canonicalFilePath();
        return QDir::cleanPath(left.absoluteFilePath()) ==
               QDir::cleanPath(right.absoluteFilePath());
    };
    // Empty entries match nothing.
    return std::any_of(m_documentFiles.cbegin(), m_documentFiles.cend(),
                       [&](const QString &file) { return !file.isEmpty() && same(file, path); });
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
    // The path can be any the caller passes, not just a proposed one, so it is checked again
    // before writing.
    if (isDocumentFile(path)) {
        m_error = L10n::tr(u"Ce fichier est celui d’un scénario ouvert. Choisissez un autre nom "
                           u"pour l’export."_s);
        return false;
    }
    try {
        // Type and name come from the current choices, not from the bytes, so format and version
        // must still be those used in build().
        ExportedFile{bytes, contentType(), proposedFileName()}.write(path);
        return true;
    } catch (const UserError &error) {
        m_error = error.message();
        return false;
    }
}

} // namespace lumetra
