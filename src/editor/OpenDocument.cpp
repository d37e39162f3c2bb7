#include "editor/OpenDocument.h"

#include "platform/SafeFiles.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

OpenDocument::OpenDocument(ScenarioDocument document, QString filePath, bool edited,
                           QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_filePath(std::move(filePath))
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, [this] {
        try {
            save();
        } catch (const UserError &error) {
            emit autosaveFailed(error.message());
        }
    });
    if (edited)
        markEdited();
}

void OpenDocument::setFlags(const ScenarioDocument &flags)
{
    ScenarioDocument next = flags;
    next.scenario = m_document.scenario;
    if (next == m_document)
        return;
    m_document = std::move(next);
    markEdited();
    emit changed();
}

void OpenDocument::UndoTarget::writeScenario(const Scenario &scenario)
{
    m_document.m_document.scenario = scenario;
    m_document.markEdited();
    emit m_document.changed();
}

bool OpenDocument::savesInPlace() const
{
    return !m_filePath.isEmpty() && QFileInfo(m_filePath).suffix().toLower() == u"json"_s;
}

void OpenDocument::markEdited()
{
    const bool was = m_edited;
    m_edited = true;
    if (savesInPlace() && !m_discarded)
        m_autosave.start();
    if (!was)
        emit editedChanged(true);
}

QByteArray OpenDocument::fileBytes(const ScenarioDocument &document)
{
    return document.saveData(true);
}

void OpenDocument::save()
{
    m_autosave.stop();
    const QByteArray bytes = m_document.saveData(savesInPlace());
    SafeFiles::writeReplacing(m_filePath, bytes);
    if (m_edited) {
        m_edited = false;
        emit editedChanged(false);
    }
}

void OpenDocument::saveAs(const QString &path)
{
    m_autosave.stop();
    SafeFiles::writeReplacing(path, fileBytes(m_document));
    m_filePath = QFileInfo(path).absoluteFilePath();
    emit filePathChanged();
    if (m_edited) {
        m_edited = false;
        emit editedChanged(false);
    }
}

void OpenDocument::moveFile(const QString &target)
{
    if (m_filePath.isEmpty())
        return;
    // Pending edits go to the old name first, so the move carries them.
    if (m_autosave.isActive())
        save();
    SafeFiles::moveNoReplace(m_filePath, target);
    m_filePath = QFileInfo(target).absoluteFilePath();
    emit filePathChanged();
}

void OpenDocument::discard()
{
    m_discarded = true;
    m_autosave.stop();
}

void OpenDocument::flush()
{
    if (m_edited || m_autosave.isActive())
        save();
}

} // namespace lumetra
