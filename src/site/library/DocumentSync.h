#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

class DocumentCollaboration;
class DocumentController;
class DocumentSyncObserver;
class EditorState;
class OrganizationStore;
class SiteAccountModel;
class SiteSyncWorkspace;

// The account side of one editor window: links a new scenario to the account once it is
// connected, keeps a DocumentSyncObserver while the document's identity belongs to the
// account's workspace, and holds the window's checkpoint across observers. Made by the window
// once it shows its editor; destroying it stages what is pending. Main thread.
class DocumentSync : public QObject
{
    Q_OBJECT

public:
    // What the account does when a record's design left it (deleted on the site, a share
    // left): the record's unchanged files go to the trash and their windows close.
    static std::function<void(const SyncDocumentIdentity &, const std::optional<QString> &,
                              const std::optional<Scenario> &)>
    removedFromSite(DocumentController &controller);

    // What the toolbar's account button does now.
    enum class Click { openAccount, wrongAccount, showSheet };

    DocumentSync(EditorState &editor, SiteAccountModel &account, OrganizationStore &organization,
                 DocumentCollaboration *collaboration = nullptr, QObject *parent = nullptr);
    ~DocumentSync() override;

    SiteAccountModel &account() const { return m_account; }
    SiteSyncWorkspace *workspace() const;
    EditorState &editor() const { return m_editor; }
    DocumentSyncObserver *observer() const { return m_observer.get(); }
    const Scenario &checkpoint() const { return m_checkpoint; }
    Click click() const;

    // The sync sheet opens: what was typed just before goes into the record first.
    void sheetOpened();
    // The sync sheet's stage before its own pass: the window's edits go into the record against
    // what the record last received from it. Throws UserError.
    void stageForSync(const SyncDocumentIdentity &identity);
    // The document now belongs to a record that holds its scenario (the sheet added it).
    void linked(const SyncDocumentIdentity &identity);

signals:
    // The workspace, the document's identity or its record changed: the label follows.
    void changed();

private:
    void evaluate();
    void linkNewScenario();

    EditorState &m_editor;
    SiteAccountModel &m_account;
    OrganizationStore &m_organization;
    DocumentCollaboration *m_collaboration;
    Scenario m_checkpoint;
    QPointer<SiteSyncWorkspace> m_workspace;
    std::unique_ptr<DocumentSyncObserver> m_observer;
    std::optional<SyncDocumentIdentity> m_observed;
    bool m_evaluating = false;
};

} // namespace lumetra
