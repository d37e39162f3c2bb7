/*
 * Finds the file that stands for a synced record and opens it through the document controller.
 * Documents already open are searched first, then the save folder, then the workspace's working
 * file. The folder lookup may create the record's copy or refresh an outdated one, but leaves
 * alone a file whose content differs from the record's base.
 */
#include "site/library/SiteDocumentOpener.h"

#include "editor/DocumentController.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "model/UserError.h"
#include "platform/SafeFiles.h"
#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

namespace {

// The scenario of a file without its markers; none when it cannot be read as one.
std::optional<Scenario> scenarioIn(const QByteArray &bytes)
{
    try {
        const JSONValue value = JSONValue::parse(bytes);
        if (!value.object())
            return std::nullopt;
        return ScenarioDocument::fromImported(Scenario{*value.object()}).scenario;
    } catch (const UserError &) {
        return std::nullopt;
    }
}

} // namespace

OpenDocument *SiteDocumentOpener::open(const QUuid &id, SiteSyncWorkspace &workspace,
                                       DocumentController &controller)
{
    const SyncDocumentIdentity identity{id, workspace.account().key};
    // Both sides of the comparison go through standardPath, so two spellings of one path can
    // match.
    const QString working = DocumentController::standardPath(workspace.workingFileURL(id));
    for (OpenDocument *document : controller.documents()) {
        if (document->isUntitled())
            continue;
        const QString path = DocumentController::standardPath(document->filePath());
        // The window may hold either the working file or a folder copy linked to this identity;
        // both count as the record being open.
        if (path == working || ScenarioFolder::isLinked(path, identity))
            return controller.open(path);
    }
    std::optional<QString> file = SiteFolderFile::url(identity, workspace);
    if (!file)
        file = workspace.workingFile(id);
    return controller.open(*file);
}

std::optional<QString> SiteFolderFile::url(const SyncDocumentIdentity &identity,
                                           SiteSyncWorkspace &workspace)
{
    const std::optional<QString> folder = ScenarioFolder::current();
    if (!folder)
        return std::nullopt;
    const std::optional<SiteSyncRecord> record = workspace.record(identity.id);
    if (!record)
        return std::nullopt;
    // The record's current content in file form, used both to write a copy and to tell whether an
    // existing one is up to date.
    const QByteArray rendered = ScenarioDocument::data(record->local, identity, false);
    const QStringList linked = ScenarioFolder::files(identity, *folder);
    if (linked.isEmpty()) {
        const QString path =
            ScenarioFolder::availableURL(ScenarioFolder::fileName(record->local.name()), *folder);
        SafeFiles::writeNew(path, rendered);
        ScenarioFolder::hideExtension(path);
        return path;
    }
    const QString &file = linked.first();
    QByteArray bytes;
    try {
        bytes = SafeFiles::read(file);
    } catch (const UserError &) {
        // A file that cannot be read is not overwritten; its path is returned and the caller's
        // open deals with it.
        return file;
    }
    // Identical bytes need no write, and without a base nothing shows that the file is merely
    // older.
    if (bytes == rendered || !record->base)
        return file;
    // With base A and record B, a file holding A is rewritten as B, while one holding C is
    // returned untouched. Unparsable content gives nullopt, which never equals the base present
    // here.
    if (scenarioIn(bytes) == record->base) {
        SafeFiles::writeReplacing(file, rendered);
        ScenarioFolder::hideExtension(file);
    }
    return file;
}

} // namespace lumetra
