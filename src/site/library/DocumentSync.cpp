/*
 * Keeps the document of one editor window attached to the matching account workspace. Changes of
 * the account or the document lead to evaluate(), which links a waiting scenario, adopts the
 * current workspace, replaces the observer if the identity differs and then announces the result.
 * The checkpoint is shared state: the observer works on it through a pointer, and staging without
 * a matching observer reads and advances it directly.
 */
#include "site/library/DocumentSync.h"

#include "editor/EditorState.h"
#include "editor/SiteDeletionCleanup.h"
#include "model/UserError.h"
#include "site/library/DocumentLinking.h"
#include "site/library/DocumentSyncObserver.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"

namespace lumetra {

DocumentSync::DocumentSync(EditorState &editor, SiteAccountModel &account,
                           OrganizationStore &organization, DocumentCollaboration *collaboration,
                           QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_account(account)
    , m_organization(organization)
    , m_collaboration(collaboration)
    , m_checkpoint(editor.scenario())
{
    connect(&m_account, &SiteAccountModel::changed, this, &DocumentSync::evaluate);
    if (OpenDocument *document = m_editor.document())
        connect(document, &OpenDocument::changed, this, &DocumentSync::evaluate);
    evaluate();
}

// The observer goes first: it stages into the workspace and writes the editor's state.
DocumentSync::~DocumentSync() { m_observer.reset(); }

std::function<void(const SyncDocumentIdentity &, const std::optional<QString> &,
                   const std::optional<Scenario> &)>
DocumentSync::removedFromSite(DocumentController &controller)
{
    // Holds the controller by reference, so the returned function must not be called after the
    // controller is gone.
    return [&controller](const SyncDocumentIdentity &identity,
                         const std::optional<QString> &workingFile,
                         const std::optional<Scenario> &base) {
        SiteDeletionCleanup::apply(controller, identity, workingFile, base);
    };
}

SiteSyncWorkspace *DocumentSync::workspace() const { return m_account.workspace(); }

DocumentSync::Click DocumentSync::click() const
{
    SiteSyncWorkspace *current = workspace();
    if (!current)
        return Click::openAccount;
    const OpenDocument *document = m_editor.document();
    const std::optional<SyncDocumentIdentity> identity =
        document ? document->document().syncIdentity : std::nullopt;
    if (identity && identity->accountKey != current->account().key)
        return Click::wrongAccount;
    return Click::showSheet;
}

void DocumentSync::sheetOpened()
{
    if (m_observer)
        m_observer->flushStage(false);
}

void DocumentSync::stageForSync(const SyncDocumentIdentity &identity)
{
    // An observer that follows this identity does the staging itself; otherwise the code below
    // stages straight into the workspace.
    if (m_observer && m_observer->identity() == identity) {
        m_observer->flushStage(false, true);
        return;
    }
    SiteSyncWorkspace *current = workspace();
    if (!current)
        return;
    // Has to precede the read of the scenario, or input still pending in the editor would be left
    // out of the stage.
    m_editor.binding().commitPendingInput();
    const Scenario scenario = m_editor.scenario();
    current->stage(identity, scenario, m_checkpoint, false);
    // Advances only after stage() has returned. If it throws, the old checkpoint remains and the
    // next stage still covers these edits.
    m_checkpoint = scenario;
}

void DocumentSync::linked(const SyncDocumentIdentity &identity)
{
    OpenDocument *document = m_editor.document();
    if (!document)
        return;
    // Set before the flags, because setFlags() can lead to evaluate() and so to a new observer
    // that uses this checkpoint.
    m_checkpoint = m_editor.scenario();
    ScenarioDocument flags = document->document();
    flags.syncIdentity = identity;
    flags.pendingUpload = false;
    document->setFlags(flags);
    // On disk before the first upload, so that the file is never offered to the account again.
    try {
        if (document->savesInPlace())
            document->flush();
    } catch (const UserError &error) {
        m_editor.setMessage(error.message());
    }
}

void DocumentSync::linkNewScenario()
{
    OpenDocument *document = m_editor.document();
    SiteSyncWorkspace *current = workspace();
    if (!m_editor.started() || !document || !current || !m_account.networkAvailable() ||
        !DocumentLinking::ready(*document))
        return;
    // Becomes the checkpoint only if link() returns an identity; an error or an empty result
    // leaves the previous one.
    const Scenario scenario = m_editor.scenario();
    try {
        if (DocumentLinking::link(*document, *current, m_organization))
            m_checkpoint = scenario;
    } catch (const UserError &error) {
        m_editor.setMessage(error.message());
    }
}

void DocumentSync::evaluate()
{
    // Linking writes the document's flags, which calls back here.
    if (m_evaluating)
        return;
    m_evaluating = true;
    // Comes before the identity is read, so a scenario linked here gets its observer in this same
    // pass, and the nested call dropped above loses nothing.
    linkNewScenario();
    SiteSyncWorkspace *current = workspace();
    if (current != m_workspace) {
        m_observer.reset();
        // Forgetting the identity makes the comparison below differ: the same document under a new
        // workspace object gets a new observer instead of keeping none.
        m_observed.reset();
        if (m_workspace)
            disconnect(m_workspace, nullptr, this, nullptr);
        m_workspace = current;
        if (current) {
            connect(current, &SiteSyncWorkspace::recordsChanged, this, &DocumentSync::changed);
            connect(current, &SiteSyncWorkspace::syncingChanged, this, &DocumentSync::changed);
        }
    }
    const OpenDocument *document = m_editor.document();
    std::optional<SyncDocumentIdentity> identity =
        document ? document->document().syncIdentity : std::nullopt;
    // An identity of another account counts as none, so such a document is not observed.
    if (!current || (identity && identity->accountKey != current->account().key))
        identity.reset();
    if (identity != m_observed) {
        // Destroyed before its successor is built, since both use the same checkpoint and the old
        // one still stages what is pending.
        m_observer.reset();
        m_observed = identity;
        if (identity) {
            m_observer = std::make_unique<DocumentSyncObserver>(DocumentSyncObserver::Setup{
                .editor = &m_editor,
                .checkpoint = &m_checkpoint,
                .workspace = current,
                .collaboration = m_collaboration,
                .online = [this] { return m_account.networkAvailable(); },
            });
        }
    } else if (m_observer) {
        // With the identity unchanged, the signal may have been about the network, so the observer
        // is told on each such pass.
        m_observer->networkChanged();
    }
    // Cleared before the signal, so that a slot which causes another change gets a full
    // evaluation.
    m_evaluating = false;
    emit changed();
}

} // namespace lumetra
