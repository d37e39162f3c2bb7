/*
 * Keeps the message of the last failed pass per record id. Entries are checked against the sync
 * state when read, so one left behind by a vanished record is neither shown nor counted.
 */
#include "site/sync/SiteSyncFailures.h"

#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/sync/SiteSyncState.h"

namespace lumetra {

SiteSyncFailures::SiteSyncFailures(const SiteSyncState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

std::optional<QString> SiteSyncFailures::lastFailure(const QUuid &id) const
{
    const auto found = m_lastFailures.constFind(id);
    if (found == m_lastFailures.constEnd() || !m_state.position(id))
        return std::nullopt;
    return *found;
}

bool SiteSyncFailures::failing() const
{
    for (auto it = m_lastFailures.constBegin(); it != m_lastFailures.constEnd(); ++it) {
        const std::optional<SiteSyncRecord> r = m_state.record(it.key());
        // A failure counts only while its record's status is pending; a kept message alone is not
        // enough.
        if (r && r->status() == SiteSyncStatus::pending)
            return true;
    }
    return false;
}

void SiteSyncFailures::record(const QUuid &id, std::exception_ptr failure)
{
    std::optional<QString> message;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError &) {
            // A cancelled pass proves nothing either way, so an earlier message stays.
            return;
        } catch (const UserError &error) {
            message = error.message();
        } catch (...) {
            message = SiteSyncError(SiteSyncError::Kind::unavailable).message();
        }
    }
    // Signals only real changes: the same message twice in a row emits once, and a success emits
    // only if it clears an entry.
    if (message ? m_lastFailures.value(id) == *message : !m_lastFailures.contains(id))
        return;
    if (message)
        m_lastFailures.insert(id, *message);
    else
        m_lastFailures.remove(id);
    emit failuresChanged();
}

} // namespace lumetra
