#pragma once

#include "site/sync/SiteSyncRecords.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumetra {

class DocumentSync;
class SiteSyncWorkspace;

// The sheet of the toolbar's sync button: adds a scenario to the account, synchronises it on
// demand, and offers the way out of a conflict or a deletion on the site. Shown only while the
// account has a workspace.
class ScenarioSyncSheet : public QDialog
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Opens a window of the application by its identifier ("site-account").
        std::function<void(const QString &)> openWindow;
        // Shows a record in a document window; throws UserError.
        std::function<void(const QUuid &)> openRecord;
    };

    // The web service's name in the texts that name it.
    static inline const QString serviceName = QStringLiteral("Lumetra");

    ScenarioSyncSheet(DocumentSync &sync, Hooks hooks, QWidget *parent = nullptr);

    // When a record was last synchronised: an abbreviated date and a short time, in the
    // interface language as every text around it.
    static QString lastSyncText(const QDateTime &when);

    bool busy() const { return m_busy; }
    QPushButton *syncButton() const { return m_syncButton; }
    std::optional<QString> message() const { return m_message; }
    // The synchronisation that "Synchroniser" runs.
    QCoro::Task<void> synchronize();

signals:
    void busyChanged(bool busy);

private:
    std::optional<SiteSyncRecord> record() const;
    void refresh();
    void keepCopy();
    void opened(const SiteSyncRecord &copy);
    void setBusy(bool busy);
    void setMessage(std::optional<QString> message);

    QPointer<DocumentSync> m_documentSync;
    QPointer<SiteSyncWorkspace> m_workspace;
    Hooks m_hooks;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_syncButton = nullptr;
    std::optional<QString> m_message;
    bool m_busy = false;
};

} // namespace lumetra
