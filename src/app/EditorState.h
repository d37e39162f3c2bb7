#pragma once

#include "app/DocumentUndo.h"
#include "app/EditorActions.h"
#include "app/LaunchOptions.h"
#include "app/OpenDocument.h"
#include "app/StudioPane.h"
#include "model/ScenarioDocument.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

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
    std::function<bool(const Scenario &, const Scenario &)> sameContent;
    // Where the account linking and the document's sync attach once the account exists:
    // called when the window first shows its editor.
    std::function<void(EditorState &)> attachAccount;
    // Delay of the rename after a title change.
    int renameDelayMs = 2000;
};

// The state and operations of one editor window, without its widgets: the pane and sheets
// shown, the scenario binding with its read-only guard and undo, the menu actions, file
// import, adoption into the save folder and renaming after the title.
class EditorState : public QObject
{
    Q_OBJECT

public:
    static constexpr int revealDelayMs = 80;
    static constexpr int focusHoldMs = 500;

    EditorState(OpenDocument *document, EditorContext context, QObject *parent = nullptr);

    OpenDocument *document() const { return m_document; }
    DocumentController *controller() const { return m_context.controller; }
    QUndoStack *undoStack() { return &m_undoStack; }

    // The scenario binding: every view writes through here. A read-only window lets view
    // state through and drops other changes silently.
    Scenario scenario() const;
    void setScenario(const Scenario &scenario);

    // The pane a document opens on when no launch argument chooses one.
    static StudioPane initialPane(const ScenarioDocument &document);
    // The layout stored in the scenario: "columns" when absent, "" when not a string.
    static QString storedLayout(const Scenario &scenario);
    QString layout() const { return storedLayout(scenario()); }
    bool detailsVisible() const;
    void setDetailsVisible(bool visible);
    void chooseLayout(const QString &layout);

    // The window's current file: the renamed one, else the one it opened; empty when untitled.
    QString currentFile() const;
    QString fileURL() const { return m_fileURL; }

    bool started() const { return m_started; }
    StudioPane pane() const { return m_pane; }
    void setPane(StudioPane pane);
    bool showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool show);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString boardLayout() const { return m_boardLayout; }

    enum class Sheet { None, Models, Export, Import, Sync, Share, Organize };
    // At most one sheet shows at a time; the launch arguments may ask for several at once, the
    // later ones then wait for the earlier ones to close.
    Sheet sheet() const;
    void requestSheet(Sheet sheet);
    void dismissSheet(Sheet sheet);

    const std::optional<QString> &message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);

    const std::optional<QString> &focusMoment() const { return m_focusMoment; }
    void setFocusMoment(const std::optional<QString> &id);
    const std::optional<QString> &deleteMoment() const { return m_deleteMoment; }
    void askDeleteMoment(const std::optional<QString> &id);
    void confirmDeleteMoment();

    void addMoment();
    void reveal(const QString &momentID);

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
    EditorActions actions();

    // The window came on screen: adopts a non-JSON file and starts the first rename wait.
    void appeared();
    bool adopted() const { return m_adopted; }
    void adoptIntoFolder();

signals:
    void scenarioChanged();
    void startedChanged(bool started);
    void paneChanged(StudioPane pane);
    void showAssistantChanged(bool show);
    void readOnlyChanged(bool readOnly);
    void boardLayoutChanged(const QString &layout);
    void sheetChanged(Sheet sheet);
    void messageChanged();
    void pendingReplacementChanged();
    void focusMomentChanged();
    void deleteMomentChanged();
    void siteSearchFocusRequested();
    void fileChanged();

private:
    void documentChanged();
    void replaceWith(const Scenario &scenario);
    void setStarted(bool started);
    void renameFileAfterTitle();
    template <typename Body> void guarded(Body &&body);

    QPointer<OpenDocument> m_document;
    EditorContext m_context;
    QUndoStack m_undoStack;
    DocumentUndo m_undo;
    QString m_fileURL;

    bool m_started = false;
    StudioPane m_pane = StudioPane::Board;
    bool m_showAssistant = false;
    QList<Sheet> m_sheets;
    bool m_readOnly = false;
    std::optional<QString> m_message;
    std::optional<Scenario> m_pendingReplacement;
    std::optional<QString> m_focusMoment;
    std::optional<QString> m_deleteMoment;
    bool m_adopted = false;
    QString m_fileTitle;
    QString m_renamedFileURL;
    QString m_boardLayout;
    QString m_lastLayout;
    QString m_lastName;

    QTimer m_renameTimer;
    QTimer m_focusReset;
    QTimer m_revealTimer;
    std::optional<QString> m_revealID;
};

} // namespace lumetra
