/*
 * Puts a size check in front of the importer and can pair the decoded scenario with the stamp of
 * the file it came from.
 */
#include "editor/ScenarioFiles.h"

#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

Scenario ScenarioFiles::read(const QString &path, ScenarioImporter::Report *report)
{
    const QFileInfo info(path);
    // The size the file system reports decides before a byte is read.
    if (info.exists() && info.size() > ScenarioImporter::maximumBytes)
        throw ScenarioError::invalid(L10n::tr(u"Le document dépasse 20 Mo."_s));
    return ScenarioImporter::decodeFile(path, report);
}

Scenario ScenarioFiles::readVersion(const QString &path, SafeFiles::FileStamp &version,
                                    ScenarioImporter::Report *report)
{
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        const SafeFiles::FileStamp before = SafeFiles::stamp(path);
        // Only the read that is kept reports.
        ScenarioImporter::Report read;
        // If this throws, the caller's report and version stay untouched.
        Scenario scenario = ScenarioFiles::read(path, &read);
        if (report)
            *report = read;
        // A file rewritten during the first read is read again; the third result is returned
        // regardless, with the stamp taken before it, so a later comparison can still notice the
        // change.
        if (SafeFiles::stamp(path) == before || attempt == attempts) {
            version = before;
            return scenario;
        }
    }
}

QStringList ScenarioFiles::extensions() { return ScenarioImporter::contentTypes(); }

} // namespace lumetra
