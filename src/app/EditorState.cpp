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

EditorState::EditorState(OpenDocument *document, EditorContext context, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_context(std::move(context))
    , m_undo(*document, m_context.merge)
    , m_fileURL(document->filePath())
{
    const ScenarioDocument &doc = document->document();
    const LaunchOptions &launch = m_context.launch;
    m_pane = launch.pane.value_or(initialPane(doc));
    m_showAssistant = launch.assistant;
    if (launch.models)
        m_sheets.append(Sheet::Models);
    if (launch.exportSheet)
        m_sheets.append(Sheet::Export);
    m_started = doc.enteredEditor;
    m_fileTitle = doc.scenario.name();
    m_boardLayout = storedLayout(doc.scenario);
    m_lastLayout = m_boardLayout;
    m_lastName = m_fileTitle;

    m_renameTimer.setSingleShot(true);
    m_renameTimer.setInterval(m_context.renameDelayMs);
    connect(&m_renameTimer, &QTimer::timeout, this, &EditorState::renameFileAfterTitle);
    m_focusReset.setSingleShot(true);
    m_focusReset.setInterval(focusHoldMs);
    connect(&m_focusReset, &QTimer::timeout, this, [this] { setFocusMoment(std::nullopt); });
    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(revealDelayMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] {
        if (m_revealID)
            setFocusMoment(m_revealID);
        m_revealID.reset();
    });
    connect(document, &OpenDocument::changed, this, &EditorState::documentChanged);
    connect(document, &OpenDocument::filePathChanged, this, &EditorState::fileChanged);
    connect(document, &OpenDocument::editedChanged, this, [this](bool edited) {
        if (!edited)
            m_undoStack.setClean();
    });
}

template <typename Body> void EditorState::guarded(Body &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        setMessage(error.message());
    }
}

Scenario EditorState::scenario() const
{
    return m_document ? m_document->currentScenario() : Scenario();
}

void EditorState::setScenario(const Scenario &next)
{
    if (!m_document)
        return;
    if (m_readOnly) {
        const Scenario current = scenario();
        if (!(next == current) && !(m_context.sameContent && m_context.sameContent(next, current)))
            return;
    }
    m_undo.replace(next, &m_undoStack);
}

void EditorState::documentChanged()
{
    const Scenario current = scenario();
    const QString stored = storedLayout(current);
    if (stored != m_lastLayout) {
        m_lastLayout = stored;
        if (m_boardLayout != stored) {
            m_boardLayout = stored;
            emit boardLayoutChanged(stored);
        }
    }
    const QString name = current.name();
    if (name != m_lastName) {
        m_lastName = name;
        m_renameTimer.start();
    }
    emit scenarioChanged();
}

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

bool EditorState::detailsVisible() const
{
    const JSONValue *collapsed = scenario().fields.find(u"intentionsCollapsed"_s);
    return !(collapsed && collapsed->boolean() == true);
}

void EditorState::setDetailsVisible(bool visible)
{
    Scenario next = scenario();
    next.fields.insert(u"intentionsCollapsed"_s, !visible);
    setScenario(next);
}

void EditorState::chooseLayout(const QString &layout)
{
    if (m_boardLayout == layout)
        return;
    m_boardLayout = layout;
    emit boardLayoutChanged(layout);
    // Written on a later turn: a quick second choice leaves only the last one in the file.
    QTimer::singleShot(0, this, [this, layout] {
        if (m_boardLayout != layout || this->layout() == layout)
            return;
        Scenario next = scenario();
        JSONObject meta = next.meta();
        meta.insert(u"boardLayout"_s, layout);
        next.fields.insert(u"meta"_s, meta);
        m_lastLayout = layout;
        setScenario(next);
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
    if (started && m_fileURL.isEmpty())
        adoptIntoFolder();
}

void EditorState::setPane(StudioPane pane)
{
    if (m_pane == pane)
        return;
    m_pane = pane;
    emit paneChanged(pane);
    // The conversation shows in one place only.
    if (pane == StudioPane::Assistant)
        setShowAssistant(false);
}

void EditorState::setShowAssistant(bool show)
{
    if (m_showAssistant == show)
        return;
    m_showAssistant = show;
    emit showAssistantChanged(show);
}

void EditorState::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
    if (readOnly) {
        setShowAssistant(false);
        if (m_pane == StudioPane::Assistant)
            setPane(StudioPane::Board);
    }
}

EditorState::Sheet EditorState::sheet() const
{
    return m_sheets.isEmpty() ? Sheet::None : m_sheets.first();
}

void EditorState::requestSheet(Sheet sheet)
{
    if (sheet == Sheet::None || m_sheets.contains(sheet))
        return;
    const Sheet before = this->sheet();
    m_sheets.append(sheet);
    if (this->sheet() != before)
        emit sheetChanged(this->sheet());
}

void EditorState::dismissSheet(Sheet sheet)
{
    const Sheet before = this->sheet();
    m_sheets.removeAll(sheet);
    if (this->sheet() != before)
        emit sheetChanged(this->sheet());
}

void EditorState::setMessage(const std::optional<QString> &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void EditorState::setFocusMoment(const std::optional<QString> &id)
{
    m_focusMoment = id;
    emit focusMomentChanged();
    if (id)
        m_focusReset.start();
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
        QList<Moment> kept;
        for (const Moment &moment : scenario().moments()) {
            const JSONValue *value = moment.fields.find(u"id"_s);
            if (!(value && value->string() && *value->string() == id))
                kept.append(moment);
        }
        Scenario next = scenario();
        next.setMoments(kept);
        setScenario(next);
    }
    askDeleteMoment(std::nullopt);
}

void EditorState::addMoment()
{
    if (!m_started || m_readOnly)
        return;
    Scenario next = scenario();
    QList<Moment> moments = next.moments();
    const Moment moment = Moment::blank(L10n::fmt(u"Moment %lld"_s, moments.size() + 1));
    moments.append(moment);
    next.setMoments(moments);
    setScenario(next);
    const JSONValue *id = moment.fields.find(u"id"_s);
    reveal(id && id->string() ? *id->string() : QString());
}

void EditorState::reveal(const QString &momentID)
{
    if (m_pane != StudioPane::Board) {
        setPane(StudioPane::Board);
        // The board needs a moment to build its views before it can scroll to one.
        m_revealID = momentID;
        m_revealTimer.start();
        return;
    }
    setFocusMoment(momentID);
}

void EditorState::replaceOrConfirm(const Scenario &next)
{
    if (m_readOnly) {
        setMessage(L10n::tr(u"Ce scénario vous est partagé en consultation : il ne peut pas être "
                            u"remplacé. Importez-le plutôt dans un nouveau scénario."_s));
        return;
    }
    const Scenario current = scenario();
    const JSONValue *sessions = current.fields.find(u"sessions"_s);
    const bool hasMoments = sessions && sessions->array() && !sessions->array()->isEmpty();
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

void EditorState::replaceWith(const Scenario &next)
{
    setScenario(next);
    if (m_document && !m_document->document().enteredEditor) {
        ScenarioDocument doc = m_document->document();
        doc.enteredEditor = true;
        m_document->setDocument(doc);
    }
    setStarted(true);
    setPane(StudioPane::Board);
}

void EditorState::importFile(const QString &path)
{
    guarded([&] { replaceOrConfirm(ScenarioFiles::read(path)); });
}

void EditorState::toggleAssistant()
{
    if (!m_started)
        return;
    if (m_pane == StudioPane::Assistant)
        setPane(StudioPane::Board);
    else
        setShowAssistant(!m_showAssistant);
}

void EditorState::exportScenario()
{
    if (m_started)
        requestSheet(Sheet::Export);
}

void EditorState::searchSite()
{
    if (m_started)
        emit siteSearchFocusRequested();
}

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
            self->requestSheet(Sheet::Models);
    };
    actions.importFile = [self] {
        if (self)
            self->requestSheet(Sheet::Import);
    };
    actions.exportScenario = on(&EditorState::exportScenario);
    actions.toggleAssistant = on(&EditorState::toggleAssistant);
    actions.setLayout = [self](const QString &layout) {
        if (!self || !self->m_started)
            return;
        self->setPane(StudioPane::Board);
        self->chooseLayout(layout);
    };
    actions.searchSite = on(&EditorState::searchSite);
    return actions;
}

void EditorState::appeared()
{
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
    m_adopted = true;
    // Deferred, so that the window is on screen before a folder panel appears.
    QTimer::singleShot(0, this, [this] {
        if (!m_document)
            return;
        std::optional<QString> folder = ScenarioFolder::current();
        if (!folder && m_context.chooseFolder)
            folder = m_context.chooseFolder();
        if (!folder || !m_document)
            return;
        QPointer<OpenDocument> source = m_document;
        const QString sourceFile = m_fileURL;
        guarded([&] {
            const ScenarioDocument doc = source->document();
            const QString path = MarkedScenarioFile::write(doc.scenario, doc.startWithAI, *folder);
            DocumentController *controller = m_context.controller;
            if (!controller)
                return;
            OpenDocument *adoptedDocument = controller->open(path);
            // Edits made while the file was written and opened go on in the new window.
            if (source && !(source->currentScenario() == doc.scenario))
                adoptedDocument->writeScenario(source->currentScenario());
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
    const std::optional<QString> target = ScenarioFolder::renamedURL(current, m_fileTitle, title);
    if (!target)
        return;
    if (DocumentController::standardPath(m_document->filePath()) !=
        DocumentController::standardPath(current))
        return;
    guarded([&] {
        m_document->moveFile(*target);
        ScenarioFolder::hideExtension(*target);
        // The library organization entry follows the file once the library store exists.
        m_renamedFileURL = *target;
        m_fileTitle = scenario().name();
        emit fileChanged();
    });
}

} // namespace lumetra
