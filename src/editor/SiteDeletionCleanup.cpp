#include "editor/SiteDeletionCleanup.h"

#include "editor/DocumentController.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"

#include <QSet>

namespace lumetra {

void SiteDeletionCleanup::apply(DocumentController &controller,
                                const SyncDocumentIdentity &identity,
                                const std::optional<QString> &workingFile)
{
    const QList<OpenDocument *> open = controller.documents();
    QSet<QString> discard;
    if (const std::optional<QString> folder = ScenarioFolder::current()) {
        for (const QString &file : ScenarioFolder::files(identity, *folder))
            discard.insert(DocumentController::standardPath(file));
    }
    for (OpenDocument *document : open) {
        if (!document->isUntitled() && ScenarioFolder::isLinked(document->filePath(), identity))
            discard.insert(DocumentController::standardPath(document->filePath()));
    }
    const QString working =
        workingFile ? DocumentController::standardPath(*workingFile) : QString();
    for (OpenDocument *document : open) {
        if (document->isUntitled())
            continue;
        const QString file = DocumentController::standardPath(document->filePath());
        if (!working.isEmpty() && file == working) {
            // The sync store already deleted this file: writing it would bring it back.
            controller.close(document);
        } else if (discard.contains(file)) {
            // The file goes to the trash with its last edits, so nothing typed is lost.
            try {
                document->flush();
            } catch (const UserError &) {
            }
            controller.close(document);
        }
    }
    for (const QString &file : std::as_const(discard)) {
        if (file != working)
            SafeFiles::moveToTrash(file);
    }
}

} // namespace lumetra
