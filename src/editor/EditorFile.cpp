#include "editor/EditorFile.h"

#include "editor/DocumentController.h"
#include "editor/MarkedScenarioFile.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "model/ScenarioFolder.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

EditorFile::EditorFile(OpenDocument *document, ScenarioBinding &binding,
                       DocumentController *controller,
                       std::function<std::optional<QString>()> chooseFolder, int renameDelayMs,
                       FileMoved fileMoved, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_binding(binding)
    , m_controller(controller)
    , m_chooseFolder(std::move(chooseFolder))
    , m_fileMoved(std::move(fileMoved))
    , m_fileURL(document->filePath())
    , m_fileTitle(document->currentScenario().name())
    , m_lastName(m_fileTitle)
{
    m_renameTimer.setSingleShot(true);
    m_renameTimer.setInterval(renameDelayMs);
    connect(&m_renameTimer, &QTimer::timeout, this, &EditorFile::renameAfterTitle);
    // Each change of the title starts the wait again; the rename follows the last one.
    connect(&binding, &ScenarioBinding::metaChanged, this, [this] {
        const QString name = m_binding.scenario().name();
        if (name != m_lastName) {
            m_lastName = name;
            m_renameTimer.start();
        }
    });
    // Save As moves the document to another file: the window follows the file it writes to.
    connect(document, &OpenDocument::filePathChanged, this, [this] {
        const QString path = m_document ? m_document->filePath() : QString();
        if (!path.isEmpty() && DocumentController::standardPath(path) !=
                                   DocumentController::standardPath(currentFile()))
            m_renamedFileURL = path;
        emit fileChanged();
    });
    // Another copy renamed the file after its title: this window's name comes from that title
    // now, and what is keyed by the path follows here too.
    connect(document, &OpenDocument::fileMovedElsewhere, this,
            [this](const QString &from, const QString &title) {
                m_fileTitle = title;
                if (m_fileMoved && m_document)
                    m_fileMoved(from, m_document->filePath());
            });
}

template <typename Body> void EditorFile::guarded(Body &&body)
{
    try {
        body();
    } catch (const UserError &error) {
        emit failed(error.message());
    }
}

QString EditorFile::currentFile() const
{
    return m_renamedFileURL.isEmpty() ? m_fileURL : m_renamedFileURL;
}

void EditorFile::appeared()
{
    if (!m_fileURL.isEmpty() && QFileInfo(m_fileURL).suffix().toLower() != u"json"_s)
        adoptIntoFolder();
    m_renameTimer.start();
}

void EditorFile::adoptIntoFolder()
{
    if (m_adopted || !m_document)
        return;
    m_adopted = true;
    // Deferred, so that the window is on screen before a folder panel appears.
    QTimer::singleShot(0, this, [this] {
        if (!m_document)
            return;
        std::optional<QString> folder = ScenarioFolder::current();
        if (!folder && m_chooseFolder)
            folder = m_chooseFolder();
        if (!folder || !m_document)
            return;
        QPointer<OpenDocument> source = m_document;
        const QString sourceFile = m_fileURL;
        guarded([&] {
            const ScenarioDocument doc = source->document();
            const QString path = MarkedScenarioFile::write(doc.scenario, doc.startWithAI, *folder);
            if (m_fileMoved && !sourceFile.isEmpty())
                m_fileMoved(sourceFile, path);
            if (!m_controller)
                return;
            // Edits made while the file was written go on in the new window.
            m_controller->openContinuing(path, source ? source->currentScenario() : doc.scenario);
            if (source && source->filePath() == sourceFile)
                m_controller->close(source);
        });
    });
}

void EditorFile::renameAfterTitle()
{
    if (!m_document)
        return;
    m_document->followMovedFile();
    const QString current = currentFile();
    if (current.isEmpty())
        return;
    const QString title = m_binding.scenario().name();
    const std::optional<QString> target = ScenarioFolder::renamedURL(current, m_fileTitle, title);
    if (!target)
        return;
    if (DocumentController::standardPath(m_document->filePath()) !=
        DocumentController::standardPath(current))
        return;
    guarded([&] {
        if (!m_document->moveFile(*target)) {
            // The file now carries the other copy's name; a title still different from it is
            // given its turn again.
            m_renameTimer.start();
            return;
        }
        ScenarioFolder::hideExtension(*target);
        if (m_fileMoved)
            m_fileMoved(current, *target);
        m_renamedFileURL = *target;
        m_fileTitle = m_binding.scenario().name();
        emit fileChanged();
    });
}

} // namespace lumetra
