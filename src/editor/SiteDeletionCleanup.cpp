/*
 * Collects the files linked to one synced identity, lets open documents write their edits, then
 * trashes the files that still equal the base and closes their windows. The order matters:
 * flushing comes before the comparison, and closing before the move to the trash. Paths are
 * compared in their standardPath() form throughout.
 */
#include "editor/SiteDeletionCleanup.h"

#include "editor/DocumentController.h"
#include "editor/SiteDeletionTrash.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"

#include <QSet>

namespace lumetra {

void SiteDeletionCleanup::apply(DocumentController &controller,
                                const SyncDocumentIdentity &identity,
                                const std::optional<QString> &workingFile,
                                const std::optional<Scenario> &base)
{
    // A copy of the list, so closing documents below does not disturb the loops over it.
    const QList<OpenDocument *> open = controller.documents();
    QSet<QString> linked;
    if (const std::optional<QString> folder = ScenarioFolder::current()) {
        for (const QString &file : ScenarioFolder::files(identity, *folder))
            linked.insert(DocumentController::standardPath(file));
    }
    for (OpenDocument *document : open) {
        if (!document->isUntitled() && ScenarioFolder::isLinked(document->filePath(), identity))
            linked.insert(DocumentController::standardPath(document->filePath()));
    }
    // Stays empty without a working file, which is why the closing loop tests for it.
    const QString working =
        workingFile ? DocumentController::standardPath(*workingFile) : QString();
    // The working file is neither flushed nor compared, only its window is closed.
    linked.remove(working);
    // What the windows hold is on disk before the files are compared with the base.
    for (OpenDocument *document : open) {
        if (!document->isUntitled() &&
            linked.contains(DocumentController::standardPath(document->filePath()))) {
            try {
                document->flush();
            } catch (const UserError &) {
            }
        }
    }
    const QStringList unchanged = SiteDeletionTrash::filesToTrash(linked.values(), base);
    const QSet<QString> discard(unchanged.cbegin(), unchanged.cend());
    for (OpenDocument *document : open) {
        if (document->isUntitled())
            continue;
        const QString file = DocumentController::standardPath(document->filePath());
        // The sync store already deleted its working file: writing it would bring it back.
        if ((!working.isEmpty() && file == working) || discard.contains(file))
            controller.close(document);
    }
    // Their windows were closed above, so no open document is left on these paths.
    for (const QString &file : discard)
        SafeFiles::moveToTrash(file);
}

} // namespace lumetra
