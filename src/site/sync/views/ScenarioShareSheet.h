#pragma once

#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteRecords.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lumetra {

class CollaborationSession;
class SiteAccountModel;
class SiteSyncWorkspace;

// The members of a synced scenario's share: the owner invites a teacher by the e-mail address of
// their account, changes roles and removes members; a member sees who has access and may leave.
// Everything lives on the site; the sheet keeps its last reply. It cannot close while a change
// is being sent, and what arrives after it closed is dropped.
// The words of sharing, shared by the sheet's rows, menus and invitation field.
namespace ScenarioSharing {

QString roleLabel(SiteShareRole role);
// "editor" reads as editor, every other text (owner aside) as viewer.
SiteShareRole roleOf(const QString &text);
bool validEmail(const QString &email);

} // namespace ScenarioSharing

class ScenarioShareSheet : public QDialog
{
    Q_OBJECT
public:
    // What the sheet reads of the window's document, each time it needs it.
    struct Document
    {
        std::function<std::optional<SyncDocumentIdentity>()> identity;
        std::function<QString()> name;
    };

    // The workspace, account and session outlive the sheet or it stops using them.
    ScenarioShareSheet(Document document, SiteSyncWorkspace &workspace, SiteAccountModel &account,
                       CollaborationSession &session, QWidget *parent = nullptr);
    ~ScenarioShareSheet() override;

    // The site id of the scenario; none until the record of this account has been uploaded.
    std::optional<qint64> remoteID() const;

    const std::optional<SiteSharing> &sharing() const { return m_sharing; }
    const std::optional<QString> &message() const { return m_message; }
    bool busy() const { return m_busy; }
    bool loading() const { return m_loading; }
    void setInviteRole(SiteShareRole role);
    // The text the status area shows when it holds no member list.
    QString statusText() const;

    QLineEdit *emailField() const { return m_email; }
    QPushButton *inviteButton() const { return m_invite; }
    QPushButton *leaveButton() const { return m_leave; }
    QWidget *memberRow(qint64 memberID) const;
    // The removal or leave question while it is open.
    QMessageBox *question() const { return m_question; }

    // The sheet's tasks, returned so that a caller may wait for them; each ends in the view state.
    QCoro::Task<void> load();
    QCoro::Task<void> invite(const QString &typed);
    QCoro::Task<void> changeRole(const SiteMember &member, SiteShareRole role);
    QCoro::Task<void> remove(const SiteMember &member);
    QCoro::Task<void> leave();
    // Opens the removal or leave question; its destructive answer runs the action.
    void askRemoval(const SiteMember &member);
    void askLeave();

    void reject() override;
    // Waits a moment for the member list before showing: a sheet that grows while the window
    // manager places it may be left unframed at the screen's corner.
    int exec() override;
    static constexpr std::chrono::milliseconds firstListWait{600};

signals:
    // After every change of the view state.
    void stateChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::optional<SiteUser> currentUser() const;
    QString describe(std::exception_ptr failure) const;
    bool start();
    void finish(std::exception_ptr failure);
    void setSharing(std::optional<SiteSharing> sharing);
    // A reply of a change made here: it replaces the list and outdates any load.
    void adoptReply(std::optional<SiteSharing> sharing);
    void followRemoteID();
    void refresh();
    // Grows the sheet to hold what it shows now; it never squeezes its rows.
    void fitContent();
    void rebuildMembers();
    QWidget *makeMemberRow(const SiteMember &member, bool canManage, qint64 self);
    QToolButton *makeRoleMenu(SiteShareRole role, std::function<void(SiteShareRole)> chosen,
                              QWidget *parent);

    Document m_document;
    QPointer<SiteSyncWorkspace> m_workspace;
    QPointer<SiteAccountModel> m_account;
    QPointer<CollaborationSession> m_session;

    std::optional<SiteSharing> m_sharing;
    SiteShareRole m_inviteRole = SiteShareRole::editor;
    bool m_loading = false;
    bool m_busy = false;
    std::optional<QString> m_message;
    // Which load is current: a newer load, a change of site id or an action's reply makes an
    // older load's answer stale.
    quint64 m_loadEpoch = 0;
    std::optional<qint64> m_loadedFor;
    bool m_closed = false;

    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_members = nullptr;
    QVBoxLayout *m_memberList = nullptr;
    QLabel *m_alone = nullptr;
    QWidget *m_inviteSection = nullptr;
    QLineEdit *m_email = nullptr;
    QToolButton *m_inviteRoleMenu = nullptr;
    QWidget *m_progress = nullptr;
    QPushButton *m_invite = nullptr;
    QLabel *m_roleHelp = nullptr;
    QWidget *m_leaveRow = nullptr;
    QLabel *m_leaveText = nullptr;
    QPushButton *m_leave = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
    QPointer<QMessageBox> m_question;
};

} // namespace lumetra
