/*
 * Holds the state of one editor window and turns user actions into scenario edits, file operations
 * and navigation requests. Edits go to m_binding as functions of the current scenario, and its
 * change signals come back to refresh the board layout or restart the rename timer. Panes and
 * sheets are left to m_navigation. A started window without a file, or one opened on a non-JSON
 * file, is handed over to a new window on a file in the save folder. The owner calls appeared()
 * once the window shows, which begins that handover and the first rename wait.
 */
#include "app/EditorState.h"

#include "app/DocumentController.h"
#include "app/MarkedScenarioFile.h"
#include "app/OpenDocument.h"
#include "app/ScenarioFiles.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/ScenarioFolder.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

// The document must not be null, as it is read at once. The binding and navigation initialisers
// read m_context, so that member has to be declared before them. A pane given at launch wins over
// initialPane().
EditorState::EditorState(OpenDocument *document, EditorContext context, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_context(std::move(context))
    , m_binding(document, m_context.merge, m_context.sameContent)
    , m_navigation(m_context.launch.pane.value_or(initialPane(document->document())))
    , m_fileURL(document->filePath())
{
    const ScenarioDocument &doc = document->document();
    const LaunchOptions &launch = m_context.launch;
    m_navigation.setShowAssistant(launch.assistant);
    if (launch.models)
        m_navigation.requestSheet(Sheet::Models);
    if (launch.exportSheet)
        m_navigation.requestSheet(Sheet::Export);
    // Set directly, because setStarted() would emit a signal and could begin adoption during
    // construction.
    m_started = doc.enteredEditor;
    m_fileTitle = doc.scenario.name();
    // Along with m_lastName, this is the baseline for the handlers below, which react only to a
    // difference from the last value seen.
    m_lastLayout = storedLayout(doc.scenario);
    m_navigation.setBoardLayout(m_lastLayout);
    m_lastName = m_fileTitle;

    m_renameTimer.setSingleShot(true);
    m_renameTimer.setInterval(m_context.renameDelayMs);
    connect(&m_renameTimer, &QTimer::timeout, this, &EditorState::renameFileAfterTitle);
    // A layout stored by an undo or a merge shows; the name waits for the rename.
    connect(&m_binding, &ScenarioBinding::viewStateChanged, this, [this] {
        const QString stored = layout();
        if (stored != m_lastLayout) {
            m_lastLayout = stored;
            m_navigation.setBoardLayout(stored);
        }
    });
    connect(&m_binding, &ScenarioBinding::metaChanged, this, [this] {
        const QString name = scenario().name();
        if (name != m_lastName) {
            m_lastName = name;
            // Restarts the full wait, so a title typed letter by letter leads to one rename after
            // the last change.
            m_renameTimer.start();
        }
    });
    // Save As moves the document to another file: the window follows the file it writes to.
    connect(document, &OpenDocument::filePathChanged, this, [this] {
        // The paths are compared in standard form, so another spelling of the same file is not
        // taken for a move. fileChanged() is emitted either way.
        const QString path = m_document ? m_document->filePath() : QString();
        if (!path.isEmpty() && DocumentController::standardPath(path) !=
                                   DocumentController::standardPath(currentFile()))
            m_renamedFileURL = path;
        emit fileChanged();
    });
}

// Turns a UserError into the window's message; other exceptions pass through. Steps completed
// before the throw are not undone.
template <typename Body> void EditorState::guarded(Body &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

// The AI flag comes first, then content. Without moments, an unnamed scenario opens on the
// settings and a named one on the board.
StudioPane EditorState::initialPane(const ScenarioDocument &document)
{
    if (document.startWithAI)
        return StudioPane::Assistant;
    if (!document.scenario.moments().isEmpty())
        return StudioPane::Board;
    if (document.scenario.name().isEmpty())
        return StudioPane::Settings;
    return StudioPane::Board;
}

QString EditorState::storedLayout(const Scenario &scenario)
{
    const JSONValue *meta = scenario.fields.find(u"meta"_s);
    if (!meta || !meta->object())
        return u"columns"_s;
    const JSONValue *layout = meta->object()->find(u"boardLayout"_s);
    if (!layout)
        return u"columns"_s;
    return layout->string() ? *layout->string() : QString();
}

// The field stores the opposite sense, and only a stored true hides the details: an absent or
// non-boolean value leaves them visible.
bool EditorState::detailsVisible() const
{
    const JSONValue *collapsed = scenario().fields.find(u"intentionsCollapsed"_s);
    return !(collapsed && collapsed->boolean() == true);
}

void EditorState::setDetailsVisible(bool visible)
{
    m_binding.apply([visible](const Scenario &current) {
        return ScenarioEdits::setRootField(current, u"intentionsCollapsed"_s, !visible);
    });
}

void EditorState::chooseLayout(const QString &layout)
{
    if (m_navigation.boardLayout() == layout)
        return;
    m_navigation.setBoardLayout(layout);
    // Written on a later turn: a quick second choice leaves only the last one in the file.
    QTimer::singleShot(0, this, [this, layout] {
        // If A then B is chosen within one turn, the first callback finds B on the board and
        // stops, and the second writes B. A layout already stored is not written again, which
        // spares an empty edit.
        if (m_navigation.boardLayout() != layout || this->layout() == layout)
            return;
        // Updated before the edit, so the viewStateChanged handler sees no difference and does not
        // set the board again.
        m_lastLayout = layout;
        m_binding.apply([layout](const Scenario &current) {
            return ScenarioEdits::setMeta(current, u"boardLayout"_s, layout);
        });
    });
}

QString EditorState::currentFile() const
{
    return m_renamedFileURL.isEmpty() ? m_fileURL : m_renamedFileURL;
}

void EditorState::setStarted(bool started)
{
    if (m_started == started)
        return;
    m_started = started;
    emit startedChanged(started);
    // An untitled window gets its file at this point, not when it opens. The flag is already set,
    // so listeners and adoption see a started window.
    if (started && m_fileURL.isEmpty())
        adoptIntoFolder();
}

void EditorState::setReadOnly(bool readOnly)
{
    if (m_binding.readOnly() == readOnly)
        return;
    m_binding.setReadOnly(readOnly);
    // The assistant can show beside a pane or as the pane itself, so both are closed. Going back
    // to writable does not reopen it.
    if (readOnly) {
        m_navigation.setShowAssistant(false);
        if (m_navigation.pane() == StudioPane::Assistant)
            m_navigation.setPane(StudioPane::Board);
    }
}

void EditorState::setMessage(const std::optional<QString> &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void EditorState::askDeleteMoment(const std::optional<QString> &id)
{
    if (m_deleteMoment == id)
        return;
    m_deleteMoment = id;
    emit deleteMomentChanged();
}

void EditorState::confirmDeleteMoment()
{
    if (m_deleteMoment) {
        // Copied, so the edit does not depend on the member while signals run.
        const QString id = *m_deleteMoment;
        m_binding.apply(
            [id](const Scenario &current) { return ScenarioEdits::deleteMoment(current, id); });
    }
    askDeleteMoment(std::nullopt);
}

void EditorState::addMoment()
{
    if (!m_started || readOnly())
        return;
    const qsizetype count = scenario().moments().size();
    // The number is the current count plus one: with three moments, the new one is "Moment 4". It
    // is only a title; the id identifies the moment.
    const Moment moment = Moment::blank(L10n::fmt(u"Moment %lld"_s, count + 1));
    m_binding.apply(
        [&moment](const Scenario &current) { return ScenarioEdits::addMoment(current, moment); });
    // Comes after the edit, so that the moment is already in the scenario when the view looks for
    // it.
    m_navigation.reveal(moment.id());
}

void EditorState::replaceOrConfirm(const Scenario &next)
{
    if (readOnly()) {
        setMessage(L10n::tr(u"Ce scénario vous est partagé en consultation : il ne peut pas être "
                            u"remplacé. Importez-le plutôt dans un nouveau scénario."_s));
        return;
    }
    const Scenario current = scenario();
    const JSONValue *sessions = current.fields.find(u"sessions"_s);
    const bool hasMoments = sessions && sessions->array() && !sessions->array()->isEmpty();
    // Replaces without asking when there are no moments and the window is either not started or
    // still equal to the blank scenario. A started scenario that has only a name therefore asks
    // first.
    if (!hasMoments && (!m_started || current == Scenario::blank())) {
        replaceWith(next);
        return;
    }
    // A second request before the answer takes the place of the first.
    m_pendingReplacement = next;
    emit pendingReplacementChanged();
}

void EditorState::confirmReplacement()
{
    if (m_pendingReplacement) {
        // Copied and cleared before the replacement, so listeners no longer see a pending question
        // while the new content arrives.
        const Scenario next = *m_pendingReplacement;
        m_pendingReplacement.reset();
        emit pendingReplacementChanged();
        replaceWith(next);
    }
}

void EditorState::cancelReplacement()
{
    if (!m_pendingReplacement)
        return;
    m_pendingReplacement.reset();
    emit pendingReplacementChanged();
}

// The content goes in before setStarted(), which may schedule adoption of an untitled window; the
// file written then holds the new scenario.
void EditorState::replaceWith(const Scenario &next)
{
    m_binding.replace(next);
    if (m_document && !m_document->document().enteredEditor) {
        // Taken after the replacement, so the flag is added to the document as it now stands.
        ScenarioDocument flags = m_document->document();
        flags.enteredEditor = true;
        m_document->setFlags(flags);
    }
    setStarted(true);
    m_navigation.setPane(StudioPane::Board);
}

void EditorState::importFile(const QString &path)
{
    guarded([&] { replaceOrConfirm(ScenarioFiles::read(path)); });
}

void EditorState::toggleAssistant()
{
    if (!m_started)
        return;
    // When the assistant fills the main pane, toggling returns to the board; otherwise it shows or
    // hides the side view.
    if (m_navigation.pane() == StudioPane::Assistant)
        m_navigation.setPane(StudioPane::Board);
    else
        m_navigation.setShowAssistant(!m_navigation.showAssistant());
}

void EditorState::exportScenario()
{
    if (m_started)
        m_navigation.requestSheet(Sheet::Export);
}

void EditorState::organize()
{
    if (m_started)
        m_navigation.requestSheet(Sheet::Organize);
}

void EditorState::searchSite()
{
    if (m_started)
        m_navigation.requestSiteSearchFocus();
}

// The actions may outlive the window, so each one checks a QPointer and does nothing once the
// window is gone. Models and import work before the editor is started; the others do not.
EditorActions EditorState::actions()
{
    QPointer<EditorState> self(this);
    auto on = [self](void (EditorState::*member)()) {
        return [self, member] {
            if (self)
                (self->*member)();
        };
    };
    EditorActions actions;
    actions.addMoment = on(&EditorState::addMoment);
    actions.openModels = [self] {
        if (self)
            self->m_navigation.requestSheet(Sheet::Models);
    };
    actions.importFile = [self] {
        if (self)
            self->m_navigation.requestSheet(Sheet::Import);
    };
    actions.exportScenario = on(&EditorState::exportScenario);
    actions.toggleAssistant = on(&EditorState::toggleAssistant);
    actions.setLayout = [self](const QString &layout) {
        if (!self || !self->m_started)
            return;
        // Done before chooseLayout(), which returns early for the current layout: picking it from
        // another pane still brings the board forward.
        self->m_navigation.setPane(StudioPane::Board);
        self->chooseLayout(layout);
    };
    actions.searchSite = on(&EditorState::searchSite);
    actions.organize = on(&EditorState::organize);
    return actions;
}

void EditorState::appeared()
{
    // The suffix is compared in lower case, so "plan.JSON" stays in place and "plan.txt" is
    // adopted. An untitled window waits for setStarted().
    if (!m_fileURL.isEmpty() && QFileInfo(m_fileURL).suffix().toLower() != u"json"_s)
        adoptIntoFolder();
    m_renameTimer.start();
    if (m_context.attachAccount)
        m_context.attachAccount(*this);
}

void EditorState::adoptIntoFolder()
{
    if (m_adopted || !m_document)
        return;
    // Set before the deferred work, so a call from both appeared() and setStarted() schedules it
    // once. It stays set if the folder choice is cancelled, so the user is not asked again.
    m_adopted = true;
    // Deferred, so that the window is on screen before a folder panel appears.
    QTimer::singleShot(0, this, [this] {
        if (!m_document)
            return;
        std::optional<QString> folder = ScenarioFolder::current();
        if (!folder && m_context.chooseFolder)
            folder = m_context.chooseFolder();
        // Checked again because the document may have closed while the user was choosing a folder.
        if (!folder || !m_document)
            return;
        QPointer<OpenDocument> source = m_document;
        const QString sourceFile = m_fileURL;
        guarded([&] {
            const ScenarioDocument doc = source->document();
            const QString path = MarkedScenarioFile::write(doc.scenario, doc.startWithAI, *folder);
            // An untitled document has no earlier path to report.
            if (m_context.fileMoved && !sourceFile.isEmpty())
                m_context.fileMoved(sourceFile, path);
            DocumentController *controller = m_context.controller;
            if (!controller)
                return;
            // Edits made while the file was written go on in the new window.
            controller->openContinuing(path, source ? source->currentScenario() : doc.scenario);
            // The old window closes only if it still points to the file adoption began with. After
            // a Save As in the meantime, it stays open on its new file.
            if (source && source->filePath() == sourceFile)
                controller->close(source);
        });
    });
}

void EditorState::renameFileAfterTitle()
{
    if (!m_document)
        return;
    const QString current = currentFile();
    if (current.isEmpty())
        return;
    const QString title = scenario().name();
    // m_fileTitle is the title the file name last followed, which lets renamedURL() relate the
    // current name to the new title. No result means there is nothing to rename.
    const std::optional<QString> target = ScenarioFolder::renamedURL(current, m_fileTitle, title);
    if (!target)
        return;
    // Leaves the file alone when the document writes somewhere other than the file this window
    // considers current.
    if (DocumentController::standardPath(m_document->filePath()) !=
        DocumentController::standardPath(current))
        return;
    guarded([&] {
        // Must come first: if the move throws, the path and title below keep their old values and
        // a later title change can try again.
        m_document->moveFile(*target);
        ScenarioFolder::hideExtension(*target);
        if (m_context.fileMoved)
            m_context.fileMoved(current, *target);
        m_renamedFileURL = *target;
        m_fileTitle = scenario().name();
        emit fileChanged();
    });
}

} // namespace lumetra
