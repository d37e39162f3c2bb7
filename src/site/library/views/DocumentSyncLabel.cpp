/*
 * Chooses the icon and text that stand for a document's sync state and puts them on an action. The
 * overloads narrow down step by step: from the editor's sync object or an identity to a record,
 * then from the record's status to a look. Every route without a usable record ends in the same
 * invitation to synchronise, except that a missing workspace gives the account look.
 */
#include "site/library/views/DocumentSyncLabel.h"

#include "editor/EditorState.h"
#include "editor/OpenDocument.h"
#include "model/L10n.h"
#include "site/account/SiteAccountAuth.h"
#include "site/library/DocumentSync.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/FA.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace lumetra {

DocumentSyncLabel::Look DocumentSyncLabel::of(const std::optional<SiteSyncRecord> &record)
{
    if (!record)
        return {u"icloud"_s, L10n::tr(u"Synchroniser"_s)};
    const SiteSyncStatus status = record->status();
    const QString text = label(status);
    switch (status) {
    case SiteSyncStatus::local:
        return {u"internaldrive"_s, text};
    case SiteSyncStatus::pending:
        return {u"arrow.triangle.2.circlepath"_s, text};
    case SiteSyncStatus::synced:
        return {u"checkmark.icloud"_s, text};
    case SiteSyncStatus::conflict:
        return {u"exclamationmark.arrow.triangle.2.circlepath"_s, text};
    case SiteSyncStatus::deletedOnSite:
        return {u"icloud.slash"_s, text};
    }
    // Reached only by a status outside the enumerators; the cases above all return.
    return {u"icloud"_s, text};
}

DocumentSyncLabel::Look DocumentSyncLabel::of(const std::optional<SiteSyncRecord> &record,
                                              bool signedIn)
{
    // Only the synced look is replaced. Pending, conflict and deleted records look the same signed
    // in or out.
    if (!signedIn && record && record->status() == SiteSyncStatus::synced)
        return {u"internaldrive"_s, label(SiteSyncStatus::local)};
    return of(record);
}

DocumentSyncLabel::Look DocumentSyncLabel::of(const DocumentSync &sync)
{
    const SiteSyncWorkspace *workspace = sync.workspace();
    if (!workspace)
        return account();
    const OpenDocument *document = sync.editor().document();
    const std::optional<SyncDocumentIdentity> identity =
        document ? document->document().syncIdentity : std::nullopt;
    // A document linked under another account is treated like one that was never linked, as is an
    // editor with no document.
    if (!identity || identity->accountKey != workspace->account().key)
        return of(std::optional<SiteSyncRecord>());
    return of(workspace->record(identity->id), sync.account().auth().connected());
}

DocumentSyncLabel::Look DocumentSyncLabel::of(const std::optional<SyncDocumentIdentity> &identity,
                                              const SiteSyncWorkspace &workspace)
{
    if (!identity || identity->accountKey != workspace.account().key)
        return of(std::optional<SiteSyncRecord>());
    return of(workspace.record(identity->id));
}

DocumentSyncLabel::Look DocumentSyncLabel::account()
{
    return {u"person.crop.circle"_s, L10n::tr(u"Mon compte"_s)};
}

void DocumentSyncLabel::apply(QAction &action, const Look &look)
{
    // The action's data holds the icon name, because a QIcon cannot be compared with a name. Other
    // code must not store its own data on this action, or the comparison fails and the icon is set
    // again.
    if (action.text() == look.text && action.data().toString() == look.icon)
        return;
    action.setText(look.text);
    action.setIcon(FA::icon(look.icon));
    action.setData(look.icon);
}

} // namespace lumetra
