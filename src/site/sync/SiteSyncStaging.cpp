/*
 * Takes a scenario from an open document into its record in two attempts: a checkpoint of that
 * record alone, then an ordinary commit when the store takes none. Account, record and expected
 * copy are checked before anything changes.
 */
#include "site/account/SiteSyncError.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "site/sync/SiteSyncWorkspacePrivate.h"

namespace lumetra {

using Kind = SiteSyncError::Kind;

void SiteSyncWorkspace::stage(const SyncDocumentIdentity &identity, const Scenario &scenario,
                              const std::optional<Scenario> &previous, bool persistAsync)
{
    if (identity.accountKey != account().key)
        throw SiteSyncError(Kind::wrongAccount);
    SiteSyncState &state = d->state;
    const std::optional<qsizetype> at = state.position(identity.id);
    if (!at)
        throw SiteSyncError(Kind::missing);
    const SiteSyncRecord &current = state.records().at(*at);
    if (current.local == scenario)
        return;
    // Checked after the equality test, so a scenario the record already holds is accepted even
    // when `previous` is out of date.
    if (previous && current.local != *previous)
        throw SiteSyncError(Kind::localChanged);
    SiteSyncRecord updated = current;
    updated.local = scenario;
    if (state.checkpoint(*at, updated, persistAsync))
        return;
    state.commitRecord(*at, std::move(updated));
}

} // namespace lumetra
