#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace lumetra {

class SiteSyncState;

// Why each record's last synchronisation, automatic or not, did not get through, for the sync
// sheet and the account's state. Main thread.
class SiteSyncFailures : public QObject
{
    Q_OBJECT

public:
    // `state` must outlive the failures.
    explicit SiteSyncFailures(const SiteSyncState &state, QObject *parent = nullptr);

    // None once a synchronisation succeeds, or for a record no longer listed.
    std::optional<QString> lastFailure(const QUuid &id) const;
    // Some record of the list has unsent work whose last synchronisation failed.
    bool failing() const;
    // The outcome of a pass: none is a success. A cancelled pass, or one refused as busy before
    // it ran, leaves the last failure as it was.
    void record(const QUuid &id, std::exception_ptr failure);

signals:
    void failuresChanged();

private:
    const SiteSyncState &m_state;
    QHash<QUuid, QString> m_lastFailures;
};

} // namespace lumetra
