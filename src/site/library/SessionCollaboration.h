/*
 * Adapts a CollaborationSession to the DocumentCollaboration interface, so that the document sync
 * depends on the interface alone.
 */
#pragma once

#include "site/library/DocumentCollaboration.h"

#include <functional>

namespace lumetra {

class CollaborationSession;

// A window's presence session as the document sync sees it.
class SessionCollaboration : public DocumentCollaboration
{
public:
    SessionCollaboration(CollaborationSession &session, std::function<bool()> online);

    bool shared() const override;
    void noteLocalChange(const Scenario &from, const Scenario &to) override;
    void startPresence(SiteSyncWorkspace &workspace, const QUuid &recordID) override;
    void stopPresence() override;

private:
    // Not owned: the session must outlive this object.
    CollaborationSession &m_session;
    // Handed to the session at each run.
    std::function<bool()> m_online;
};

} // namespace lumetra
