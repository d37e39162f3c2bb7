#pragma once

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace lumetra {

class SiteAccountModel;

// The sign-in control: a connect button, the browser wait with "Annuler", or the sign-out wait.
class SiteConnectionButton : public QWidget
{
    Q_OBJECT
public:
    explicit SiteConnectionButton(SiteAccountModel &model, QWidget *parent = nullptr);

    QPushButton *connectButton() const { return m_connect; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *statusLabel() const { return m_status; }

private:
    void refresh();

    SiteAccountModel &m_model;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_connect = nullptr;
};

// The account menu: who is signed in, the account's state, the profile page, and signing in or
// out (disabled while `locked` or while the model is busy).
class SiteAccountMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit SiteAccountMenu(SiteAccountModel &model, QWidget *parent = nullptr);

    void setLocked(bool locked);
    void setSyncing(bool syncing);
    // The menu's items as they are now (rebuilt on every change of the model).
    QMenu *accountMenu() const { return m_menu; }
    QAction *commandAction() const { return m_command; }
    QAction *profileAction() const { return m_profile; }
    QString symbol() const { return m_symbol; }

private:
    void refresh();

    SiteAccountModel &m_model;
    bool m_locked = false;
    bool m_syncing = false;
    QMenu *m_menu = nullptr;
    QPointer<QAction> m_command;
    QPointer<QAction> m_profile;
    QString m_symbol;
};

} // namespace lumetra
