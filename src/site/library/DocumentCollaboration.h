#pragma once

#include "model/Scenario.h"

#include <QUuid>

namespace lumetra {

class SiteSyncWorkspace;

// What the document sync needs of a window's presence session; a window without one passes
// none, and its document then syncs on the slower delay without any presence.
class DocumentCollaboration
{
public:
    virtual ~DocumentCollaboration() = default;
    // Someone else has access to the scenario: edits go out sooner.
    virtual bool shared() const = 0;
    // An edit of this window was staged; tells the presence loop which field moved.
    virtual void noteLocalChange(const Scenario &from, const Scenario &to) = 0;
    // Runs the presence loop of the record until stopPresence(); a new start replaces it.
    virtual void startPresence(SiteSyncWorkspace &workspace, const QUuid &recordID) = 0;
    virtual void stopPresence() = 0;
};

} // namespace lumetra
