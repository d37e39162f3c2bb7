#pragma once

#include "site/sync/SiteSyncRecords.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace lumetra {

class SiteSyncWorkspace;

// The explanation of a record in conflict, its two versions on demand and the way out: keeping
// both. Embedded by the conflict sheet and the document's sync sheet.
class SiteConflictContent : public QWidget
{
    Q_OBJECT

public:
    using OnKept = std::function<void(const SiteSyncRecord &copy)>;

    SiteConflictContent(SiteSyncRecord record, SiteSyncWorkspace &workspace, OnKept onKept,
                        QWidget *parent = nullptr);

    // Built while "Examiner les versions" is open, none otherwise.
    QWidget *versions() const { return m_versions; }
    QToolButton *versionsToggle() const { return m_toggle; }
    QLabel *error() const { return m_error; }
    void keepBoth();

private:
    void showVersions(bool shown);
    QWidget *version(const QString &title, const QString &json);

    SiteSyncRecord m_record;
    QPointer<SiteSyncWorkspace> m_workspace;
    OnKept m_onKept;
    QToolButton *m_toggle = nullptr;
    QWidget *m_versions = nullptr;
    QLabel *m_error = nullptr;
};

// The library's sheet over a record in conflict; it follows the workspace and keeps only its
// title row once the conflict is gone.
class SiteConflictView : public QDialog
{
    Q_OBJECT

public:
    SiteConflictView(SiteSyncWorkspace &workspace, QUuid recordID, QWidget *parent = nullptr);

    SiteConflictContent *content() const { return m_content; }

private:
    void refresh();

    QPointer<SiteSyncWorkspace> m_workspace;
    QUuid m_recordID;
    SiteConflictContent *m_content = nullptr;
    std::optional<SiteSyncRecord> m_shown;
};

} // namespace lumetra
