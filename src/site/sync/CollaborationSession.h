#pragma once

#include "model/Scenario.h"
#include "site/account/SiteRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lumetra {

class SiteSyncWorkspace;

// The first participant of each teacher (user id), in order: one teacher in two windows counts
// once.
QList<SiteParticipant> distinctUsers(const QList<SiteParticipant> &participants);
// A focus cut at its first two colons: at most three parts, the third keeping any further colons.
QStringList splitFocus(const QString &focus);

// The live presence of one open scenario in one window: the other clients on it and what each
// edits, whether it is shared, and what this window edits. The window owns one for its whole
// life; its presence loop reports this window's focus to the site and reads the others'. Foci
// read "scenario::key", "moment:id:key" or "activity:id:key". Main thread.
class CollaborationSession : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using NetworkAvailable = std::function<bool()>;

    // The loop's rhythm; tests shorten it.
    struct Timing
    {
        std::chrono::milliseconds shared{2000};
        std::chrono::milliseconds alone{12000};
        // Pause after n failures in a row: n steps, at most failureMax.
        std::chrono::milliseconds failureStep{5000};
        std::chrono::milliseconds failureMax{60000};
        // A local change names this window's focus for so long.
        std::chrono::milliseconds recentWindow{20000};
        // First wait before a stale record is synchronised again for the same site revision;
        // doubled each time, at most syncRetryMax.
        std::chrono::milliseconds syncRetry{5000};
        std::chrono::milliseconds syncRetryMax{300000};
    };

    explicit CollaborationSession(QObject *parent = nullptr);
    ~CollaborationSession() override;

    const QString &clientID() const { return m_clientID; }
    const QList<SiteParticipant> &participants() const { return m_participants; }
    bool shared() const { return m_shared; }
    const std::optional<QString> &editingField() const { return m_editingField; }
    // A real change is reported at once while shared.
    void setEditingField(const std::optional<QString> &field);

    // After a local edit was staged: the copy before it and the copy after it.
    void noteLocalChange(const Scenario &from, const Scenario &to);
    // After an invitation: reported at once.
    void markShared();
    // Two sample co-editors on the scenario's first activity and second moment.
    void showDemo(const Scenario &scenario);

    // The first participant of each teacher, in order.
    QList<SiteParticipant> people() const;
    // Participants whose focus lies on that moment or activity.
    QList<SiteParticipant> participantsOn(const QString &item) const;
    // Participants whose focus is exactly that field.
    QList<SiteParticipant> participantsEditing(const QString &field) const;

    // Starts the presence loop of the record (ending a running one first); it asks `available`
    // before each request. The loop ends only through stop(), another run() or the session's
    // end, and tells the site that this client leaves when the scenario is shared.
    void run(SiteSyncWorkspace &workspace, const QUuid &recordID, NetworkAvailable available);
    void stop();
    bool running() const { return m_running.has_value(); }
    // The record the loop runs for.
    std::optional<QUuid> runningRecord() const { return m_running; }

    void setTiming(const Timing &timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }
    void setClock(Clock clock) { m_now = std::move(clock); }

    // One pause of the loop.
    class Gate;

signals:
    void participantsChanged();
    void sharedChanged();

private:
    QCoro::Task<void> loop(QPointer<SiteSyncWorkspace> workspace, QUuid id,
                           NetworkAvailable available, quint64 generation);
    void wake();
    void setParticipants(QList<SiteParticipant> participants);
    void setShared(bool shared);
    std::optional<QString> focusToSend() const;
    // Starts the record's synchronisation when the site holds a newer revision: once per new
    // revision, again for the same one only after a growing wait.
    void followRevision(SiteSyncWorkspace &workspace, const QUuid &id, qint64 siteRevision);
    std::chrono::milliseconds cadence(bool shared) const
    {
        return shared ? m_timing.shared : m_timing.alone;
    }

    const QString m_clientID;
    QList<SiteParticipant> m_participants;
    bool m_shared = false;
    std::optional<QString> m_editingField;
    std::optional<std::pair<QString, std::chrono::steady_clock::time_point>> m_recent;
    std::weak_ptr<Gate> m_sleep;
    bool m_pendingWake = false;

    std::optional<QUuid> m_running;
    QPointer<SiteSyncWorkspace> m_workspace;
    quint64 m_generation = 0;
    Timing m_timing;
    Clock m_now;

    qint64 m_syncRevision = 0;
    int m_syncAttempts = 0;
    std::chrono::steady_clock::time_point m_syncRetryAt;
};

} // namespace lumetra
