/*
 * Forwards the document sync's collaboration calls to one CollaborationSession, adding only the
 * network check that a run needs.
 */
#include "site/library/SessionCollaboration.h"

#include "site/sync/CollaborationSession.h"

namespace lumetra {

SessionCollaboration::SessionCollaboration(CollaborationSession &session,
                                           std::function<bool()> online)
    : m_session(session)
    , m_online(std::move(online))
{
}

bool SessionCollaboration::shared() const { return m_session.shared(); }

void SessionCollaboration::noteLocalChange(const Scenario &from, const Scenario &to)
{
    m_session.noteLocalChange(from, to);
}

void SessionCollaboration::startPresence(SiteSyncWorkspace &workspace, const QUuid &recordID)
{
    // A session already running for this record keeps going, so repeated starts are harmless; a
    // different record makes the session run for that one.
    if (m_session.runningRecord() != recordID)
        m_session.run(workspace, recordID, m_online);
}

void SessionCollaboration::stopPresence() { m_session.stop(); }

} // namespace lumetra
