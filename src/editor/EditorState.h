#pragma once

#include "editor/DocumentUndo.h"
#include "editor/EditorActions.h"
#include "editor/EditorFile.h"
#include "editor/EditorNavigation.h"
#include "editor/LaunchOptions.h"
#include "editor/OpenDocument.h"
#include "editor/ReadOnlyReason.h"
#include "editor/ScenarioBinding.h"
#include "editor/StudioPane.h"
#include "model/ScenarioDocument.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace lumetra {

class DocumentController;
class EditorState;

// What an editor window needs from the rest of the application.
struct EditorContext
{
    DocumentController *controller = nullptr;
    LaunchOptions launch;
    // Asks the user for a save folder (which then becomes the save folder); none when
    // cancelled.
    std::function<std::optional<QString>()> chooseFolder;
    // The scenario merge for undo (base, local, remote; view state merged like content).
    DocumentUndo::Merge merge;
    // Whether two scenarios differ only in view state (the read-only guard's test).
    ScenarioBinding::SameContent sameContent;
    // Where the account linking and the document's sync attach once the account exists:
    // called when the window first shows its editor.
    std::function<void(EditorState &)> attachAccount;
    // Called once the window's file has moved (renamed after its title, or copied into the save
    // folder), so that what is keyed by its path follows it; paths in, absolute.
    std::function<void(const QString &from, const QString &to)> fileMoved;
    // Delay of the rename after a title change.
    int renameDelayMs = 2000;
};

// One editor window without its widgets. It owns the scenario binding (what panes read and
// edit), the navigation (what the window shows) and the file lifecycle, and runs what joins
// them: the editor's commands, replacing the scenario and the questions it asks.
class EditorState : public QObject
{
    Q_OBJECT

public:
    using Sheet = EditorNavigation::Sheet;

    EditorState(OpenDocument *document, EditorContext context, QObject *parent = nullptr);

    OpenDocument *document() const { return m_document; }
    DocumentController *controller() const { return m_context.controller; }
    ScenarioBinding &binding() { return m_binding; }
    EditorNavigation &navigation() { return m_navigation; }
    EditorFile &file() { return m_file; }
    const EditorFile &file() const { return m_file; }
    Scenario scenario() const { return m_binding.scenario(); }

    // The pane a document opens on when no launch argument chooses one.
    static StudioPane initialPane(const ScenarioDocument &document);
    // The layout stored in the scenario: "columns" when absent, "" when not a string.
    static QString storedLayout(const Scenario &scenario);
    QString layout() const { return storedLayout(scenario()); }
    bool detailsVisible() const;
    void setDetailsVisible(bool visible);
    void chooseLayout(const QString &layout);

    bool started() const { return m_started; }
    const LaunchOptions &launchOptions() const { return m_context.launch; }
    bool readOnly() const { return m_binding.readOnly(); }
    // A read-only file comes first: it is the reason the user can do something about.
    ReadOnlyReason readOnlyReason() const { return m_readOnlyReason; }
    // Read-only as a shared scenario; also closes the assistant, which cannot act on a
    // read-only scenario. A read-only file makes the window read-only by itself.
    void setReadOnly(bool readOnly);

    // The file changed on disk in a way that does not merge with this window's edits: both
    // changed the same thing, or the file no longer reads as a scenario. Until the user
    // answers, the window's edits are not saved over it.
    bool hasDiskConflict() const { return m_diskConflict.has_value(); }
    // The file's version can be taken (it reads as a scenario).
    bool diskConflictReadable() const { return m_diskConflict && m_diskConflict->document; }
    // A text field of the window holds the keyboard. A question asked now would take the keys
    // typed for the text, so the one about the changed file waits until the field is left;
    // meanwhile the edits stay in the window and no save writes over the file.
    void setTyping(bool typing);
    bool typing() const { return m_typing; }
    // The question about the changed file is to be asked now.
    bool diskQuestionDue() const { return hasDiskConflict() && !m_typing; }
    // Where both changed the same thing this window's edits win, the file's other changes come
    // in, and the next save writes the result over the file. One undo step.
    void keepOwnVersion();
    // Where both changed the same thing the file wins; this window's other edits stay. One undo
    // step.
    void takeFileVersion();

    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);

    const std::optional<QString> &deleteMoment() const { return m_deleteMoment; }
    void askDeleteMoment(const std::optional<QString> &id);
    void confirmDeleteMoment();

    void addMoment();

    // Replaces the open scenario by an imported or template one, asking first when it would
    // lose work.
    void replaceOrConfirm(const Scenario &scenario);
    const std::optional<Scenario> &pendingReplacement() const { return m_pendingReplacement; }
    void confirmReplacement();
    void cancelReplacement();
    // Reads and decodes a chosen file, then replaceOrConfirm(); failures go to the message.
    void importFile(const QString &path);

    void toggleAssistant();
    void exportScenario();
    void searchSite();
    void organize();
    EditorActions actions();

    // The window came on screen: the file's first steps, then the account's attachment.
    void appeared();

signals:
    void startedChanged(bool started);
    // Read-only or its reason changed.
    void readOnlyChanged();
    void diskConflictChanged();
    // The question about the file's new version is to be asked now (once per version).
    void diskQuestionDueNow();
    void messageChanged();
    void pendingReplacementChanged();
    void deleteMomentChanged();

private:
    void replaceWith(const Scenario &scenario);
    void applyReadOnly();
    void mergeFromDisk(const OpenDocument::DiskVersion &version);
    void setDiskConflict(const std::optional<OpenDocument::DiskVersion> &version);
    void askWhenDue();
    void setStarted(bool started);
    template <typename Body> void guarded(Body &&body);

    QPointer<OpenDocument> m_document;
    EditorContext m_context;
    ScenarioBinding m_binding;
    EditorNavigation m_navigation;
    EditorFile m_file;

    bool m_started = false;
    std::optional<QString> m_message;
    std::optional<Scenario> m_pendingReplacement;
    std::optional<QString> m_deleteMoment;
    QString m_lastLayout;
    bool m_sharedReadOnly = false;
    ReadOnlyReason m_readOnlyReason = ReadOnlyReason::Shared;
    std::optional<OpenDocument::DiskVersion> m_diskConflict;
    bool m_typing = false;
    bool m_questionWaiting = false;
};

} // namespace lumetra
