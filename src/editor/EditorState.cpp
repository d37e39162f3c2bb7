/*
 * Ties one editor window's document, scenario binding, navigation and file together and carries
 * out the window's commands. Edits go through the binding, while panes, sheets and the board
 * layout go through the navigation. A version changed on disk is merged quietly when both merge
 * orders agree; otherwise it is kept as a conflict until the user picks a side. Replacing a
 * scenario that has content likewise waits in a pending value for confirmation. User errors from
 * an import or from the file handling end up in the one message.
 */
#include "editor/EditorState.h"

#include "editor/DocumentController.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioFiles.h"
#include "editor/ScenarioRules.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/ScenarioMerge.h"

using namespace Qt::StringLiterals;

namespace lumetra {

// Members are initialised in declaration order, so m_context must be declared before m_binding,
// m_navigation and m_file, which read it. The started flag is set directly here rather than
// through setStarted, so opening a document neither signals nor adopts a file.
EditorState::EditorState(OpenDocument *document, EditorContext context, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_context(std::move(context))
    , m_binding(document, m_context.merge, m_context.sameContent)
    , m_navigation(m_context.launch.pane.value_or(initialPane(document->document())))
    , m_file(document, m_binding, m_context.controller, m_context.chooseFolder,
             m_context.renameDelayMs, m_context.fileMoved)
{
    const ScenarioDocument &doc = document->document();
    const LaunchOptions &launch = m_context.launch;
    m_navigation.setShowAssistant(launch.assistant);
    if (launch.models)
        m_navigation.requestSheet(Sheet::Models);
    if (launch.exportSheet)
        m_navigation.requestSheet(Sheet::Export);
    m_started = doc.enteredEditor;
    m_lastLayout = storedLayout(doc.scenario);
    m_navigation.setBoardLayout(m_lastLayout);

    connect(&m_file, &EditorFile::failed, this, [this](const QString &text) { setMessage(text); });
    // A layout stored by an undo or a merge shows.
    connect(&m_binding, &ScenarioBinding::viewStateChanged, this, [this] {
        const QString stored = layout();
        // Compared with the last stored layout, not with the one on the board, which may run
        // ahead. If "grid" was just chosen while "list" is still stored, an unrelated view change
        // finds "list" equal to m_lastLayout and leaves the grid showing.
        if (stored != m_lastLayout) {
            m_lastLayout = stored;
            m_navigation.setBoardLayout(stored);
        }
    });
    connect(document, &OpenDocument::changedOnDisk, this, &EditorState::mergeFromDisk);
    // Save As gives a read-only file's scenario a file that takes edits.
    connect(document, &OpenDocument::filePathChanged, this, &EditorState::applyReadOnly);
    // Runs after the launch options are applied, so a read-only document closes an assistant they
    // opened.
    applyReadOnly();
}

// Runs the body at once, so it may capture locals by reference. Only UserError becomes a message;
// other exceptions pass through to the caller.
template <typename Body> void EditorState::guarded(Body &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

// The order of the tests decides: the AI start wins even over existing moments, and Settings opens
// only for a scenario with neither moments nor a name.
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

// A missing or non-object meta, or a missing boardLayout, gives "columns". A boardLayout that is
// present but not a string gives an empty string instead.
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

bool EditorState::detailsVisible() const
{
    // Only a stored boolean true hides the details; a missing field or a value of another type
    // leaves them visible.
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
        // After "list" and then "grid" in one turn, the first call finds "grid" on the board and
        // stops, and the second one writes. A layout that is already stored is not written again.
        if (m_navigation.boardLayout() != layout || this->layout() == layout)
            return;
        // Set before the write, so that the viewStateChanged handler does not take this window's
        // own choice for a layout coming from elsewhere.
        m_lastLayout = layout;
        m_binding.apply([layout](const Scenario &current) {
            return ScenarioEdits::setMeta(current, u"boardLayout"_s, layout);
        });
    });
}

void EditorState::setStarted(bool started)
{
    if (m_started == started)
        return;
    m_started = started;
    emit startedChanged(started);
    // Tests the file the window opened, so only a window that began untitled is adopted here. The
    // adoption itself runs on a later turn and happens once per window.
    if (started && m_file.fileURL().isEmpty())
        m_file.adoptIntoFolder();
}

void EditorState::setReadOnly(bool readOnly)
{
    m_sharedReadOnly = readOnly;
    applyReadOnly();
}

// Combines two independent causes, a read-only file and a read-only share; the file is the reason
// given when both hold.
void EditorState::applyReadOnly()
{
    const bool file = m_document && m_document->isReadOnlyFile();
    const bool readOnly = file || m_sharedReadOnly;
    const ReadOnlyReason reason = file ? ReadOnlyReason::File : ReadOnlyReason::Shared;
    // The reason counts as well as the flag: when a shared scenario leaves a read-only file by
    // Save As, it stays read-only but the reason turns from File to Shared, and listeners must
    // hear of it.
    if (readOnly == m_binding.readOnly() && reason == m_readOnlyReason)
        return;
    m_readOnlyReason = reason;
    m_binding.setReadOnly(readOnly);
    if (readOnly) {
        m_navigation.setShowAssistant(false);
        if (m_navigation.pane() == StudioPane::Assistant)
            m_navigation.setPane(StudioPane::Board);
    }
    emit readOnlyChanged();
}

// The file's base is the version this window last read or wrote: what changed since then on
// either side merges by the scenario merge, the window keeping its own panel state. Merging
// the other way round gives the same content unless both changed the same thing.
void EditorState::mergeFromDisk(const OpenDocument::DiskVersion &version)
{
    if (!m_document)
        return;
    const std::optional<OpenDocument::DiskVersion> &known = m_document->diskVersion();
    // Without a readable new version and a known base there is nothing to merge from, so the
    // version becomes a conflict.
    if (version.document && known && known->document) {
        const Scenario &base = known->document->scenario;
        const Scenario &remote = version.document->scenario;
        const Scenario local = scenario();
        const Scenario merged = ScenarioMerge::merge(base, local, remote, true);
        // If both sides gave the same field different values, each order keeps a different one,
        // the contents differ and the user is asked. Accepting the version comes after the merge,
        // which needs the previously known one as its base.
        if (ScenarioRules::sameContent(merged, ScenarioMerge::merge(base, remote, local, true))) {
            m_binding.applyOutside(merged);
            m_document->acceptDiskVersion(version);
            setDiskConflict(std::nullopt);
            return;
        }
    }
    setDiskConflict(version);
}

void EditorState::setDiskConflict(const std::optional<OpenDocument::DiskVersion> &version)
{
    if (!version && !m_diskConflict)
        return;
    m_diskConflict = version;
    // Each new version is asked about once, as soon as no field is being typed in.
    m_questionWaiting = version.has_value();
    emit diskConflictChanged();
    askWhenDue();
}

void EditorState::setTyping(bool typing)
{
    if (m_typing == typing)
        return;
    m_typing = typing;
    askWhenDue();
}

void EditorState::askWhenDue()
{
    if (m_questionWaiting && diskQuestionDue()) {
        // Cleared before the signal, so that a listener calling back into this class cannot raise
        // the same question twice.
        m_questionWaiting = false;
        emit diskQuestionDueNow();
    }
}

void EditorState::keepOwnVersion()
{
    if (!m_diskConflict || !m_document)
        return;
    // A copy, which stays valid whatever happens to m_diskConflict during the calls below.
    const OpenDocument::DiskVersion version = *m_diskConflict;
    const std::optional<OpenDocument::DiskVersion> &known = m_document->diskVersion();
    if (version.document && known && known->document) {
        const Scenario &base = known->document->scenario;
        const Scenario &remote = version.document->scenario;
        const Scenario local = scenario();
        // Both merge orders are handed over with the window's scenario as the side to keep;
        // takeFileVersion passes the mirror image with the file's scenario. If either version
        // cannot be read, the window's scenario stays as it is and the disk version is only
        // accepted.
        m_binding.applyOutside(
            ScenarioRules::keepingSide(ScenarioMerge::merge(base, local, remote, true),
                                       ScenarioMerge::merge(base, remote, local, true), local));
    }
    m_document->acceptDiskVersion(version);
    setDiskConflict(std::nullopt);
}

void EditorState::takeFileVersion()
{
    if (!diskConflictReadable() || !m_document)
        return;
    const OpenDocument::DiskVersion version = *m_diskConflict;
    const Scenario &remote = version.document->scenario;
    const std::optional<OpenDocument::DiskVersion> &known = m_document->diskVersion();
    if (known && known->document) {
        const Scenario &base = known->document->scenario;
        const Scenario local = scenario();
        m_binding.applyOutside(
            ScenarioRules::keepingSide(ScenarioMerge::merge(base, remote, local, true),
                                       ScenarioMerge::merge(base, local, remote, true), remote));
    } else {
        // With no known base a three-way merge is impossible, so the file's scenario is taken
        // whole.
        m_binding.applyOutside(remote);
    }
    m_document->acceptDiskVersion(version);
    setDiskConflict(std::nullopt);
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
        const QString id = *m_deleteMoment;
        m_binding.apply(
            [id](const Scenario &current) { return ScenarioEdits::deleteMoment(current, id); });
    }
    // Clears the question even when none was open, which then signals nothing.
    askDeleteMoment(std::nullopt);
}

void EditorState::addMoment()
{
    if (!m_started || readOnly())
        return;
    // The number comes from the present count: with three moments the label is made with 4. The
    // moment is added before the reveal, so that the board can find it.
    const qsizetype count = scenario().moments().size();
    const Moment moment = Moment::blank(L10n::fmt(u"Moment %lld"_s, count + 1));
    m_binding.apply(
        [&moment](const Scenario &current) { return ScenarioEdits::addMoment(current, moment); });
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
    // A missing, non-array or empty "sessions" counts as no moments. Such a scenario is replaced
    // at once if the editor has not started or the scenario is still blank; a started one that
    // only has a name of its own waits for confirmation.
    if (!hasMoments && (!m_started || current == Scenario::blank())) {
        replaceWith(next);
        return;
    }
    m_pendingReplacement = next;
    emit pendingReplacementChanged();
}

void EditorState::confirmReplacement()
{
    if (m_pendingReplacement) {
        // Copied and cleared first, so that listeners see the question closed before the
        // replacement begins.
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

// The new scenario and the entered flag are in place before setStarted, whose deferred adoption of
// an untitled document then writes them to the new file. The flags start from the document's
// present ones, so only enteredEditor changes.
void EditorState::replaceWith(const Scenario &next)
{
    m_binding.replace(next);
    if (m_document && !m_document->document().enteredEditor) {
        ScenarioDocument flags = m_document->document();
        flags.enteredEditor = true;
        m_document->setFlags(flags);
    }
    setStarted(true);
    m_navigation.setPane(StudioPane::Board);
}

void EditorState::importFile(const QString &path)
{
    guarded([&] {
        ScenarioImporter::Report report;
        // The file is read completely before anything is replaced, so a read that fails with an
        // error leaves the scenario untouched.
        replaceOrConfirm(ScenarioFiles::read(path, &report));
        // What the file held and the scenario did not take is said, not lost in silence.
        if (const QString notice = ScenarioImporter::notice(report); !notice.isEmpty())
            setMessage(notice);
    });
}

void EditorState::toggleAssistant()
{
    if (!m_started)
        return;
    // The assistant shows either as a pane or as the inspector: from its pane the toggle leads
    // back to the board, elsewhere it opens or closes the inspector.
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

EditorActions EditorState::actions()
{
    // The record may outlive the window; each action tests this pointer and does nothing once the
    // state is destroyed.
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
        self->m_navigation.setPane(StudioPane::Board);
        self->chooseLayout(layout);
    };
    actions.searchSite = on(&EditorState::searchSite);
    actions.organize = on(&EditorState::organize);
    return actions;
}

void EditorState::appeared()
{
    m_file.appeared();
    if (m_context.attachAccount)
        m_context.attachAccount(*this);
}

} // namespace lumetra
