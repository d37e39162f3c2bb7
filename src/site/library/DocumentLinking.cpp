/*
 * Joins a scenario saved on this computer to the account. The link starts with the readiness
 * check, then changes the document's flags, its file, the workspace and the organization entry in
 * that order. A UserError while the file is written or the record is added puts the earlier flags
 * back before it reaches the caller.
 */
#include "site/library/DocumentLinking.h"

#include "editor/DocumentController.h"
#include "editor/OpenDocument.h"
#include "library/OrganizationStore.h"
#include "model/ScenarioFolder.h"
#include "model/UserError.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QFileInfo>

namespace lumetra {

bool DocumentLinking::ready(const OpenDocument &document)
{
    const ScenarioDocument &flags = document.document();
    if (!flags.pendingUpload || flags.syncIdentity || document.isUntitled() ||
        !document.savesInPlace())
        return false;
    const std::optional<QString> folder = ScenarioFolder::current();
    if (!folder)
        return false;
    // The file must lie directly in the save folder, since a subfolder gives another parent. Both
    // sides are standardized before they are compared.
    const QString parent = QFileInfo(document.filePath()).absolutePath();
    if (DocumentController::standardPath(parent) != DocumentController::standardPath(*folder))
        return false;
    return ScenarioFolder::hasContent(flags.scenario);
}

std::optional<SyncDocumentIdentity> DocumentLinking::link(OpenDocument &document,
                                                          SiteSyncWorkspace &workspace,
                                                          OrganizationStore &organization)
{
    if (!ready(document))
        return std::nullopt;
    const SyncDocumentIdentity identity{QUuid::createUuid(), workspace.account().key};
    const ScenarioDocument waiting = document.document();
    ScenarioDocument linked = waiting;
    linked.syncIdentity = identity;
    linked.pendingUpload = false;
    document.setFlags(linked);
    try {
        document.flush();
        workspace.addLocal(document.currentScenario(), identity.id);
    } catch (const UserError &) {
        // When addLocal() was the step that failed, the file already holds the new identity, so
        // the old flags must be written out again.
        document.setFlags(waiting);
        try {
            document.flush();
        } catch (const UserError &) {
        }
        // Rethrows the first error; one from the restoring write is dropped above.
        throw;
    }
    organization.promoteKey(
        OrganizationStore::fileKey(document.filePath(), ScenarioFolder::current()),
        OrganizationStore::syncKey(identity.accountKey, identity.id));
    return identity;
}

} // namespace lumetra
