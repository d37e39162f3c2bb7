#pragma once

#include "editor/DocumentUndo.h"
#include "editor/EditorActions.h"
#include "editor/EditorFile.h"
#include "editor/EditorNavigation.h"
#include "editor/LaunchOptions.h"
#include "editor/OpenDocument.h"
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
    bool readOnly() const { return m_binding.readOnly(); }
    // Also closes the assistant, which cannot act on a read-only scenario.
    void setReadOnly(bool readOnly);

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
    void messageChanged();
    void pendingReplacementChanged();
    void deleteMomentChanged();

private:
    void replaceWith(const Scenario &scenario);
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
};

} // namespace lumetra
