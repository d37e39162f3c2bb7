#include "editor/OpenDocument.h"

#include "editor/RecoveryFile.h"
#include "editor/ScenarioFiles.h"
#include "platform/SafeFiles.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

bool isJSONPath(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).suffix().toLower() == u"json"_s;
}

// What a file holds of the document: the assistant start marker is read once, never written.
bool sameInFile(const ScenarioDocument &a, const ScenarioDocument &b)
{
    return a.scenario == b.scenario && a.syncIdentity == b.syncIdentity &&
           a.pendingUpload == b.pendingUpload;
}

} // namespace

OpenDocument::OpenDocument(ScenarioDocument document, QString filePath, bool edited,
                           QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_filePath(std::move(filePath))
    , m_readOnlyFile(isJSONPath(m_filePath) && SafeFiles::isReadOnly(m_filePath))
{
    m_autosave.setSingleShot(true);
    m_autosave.setInterval(autosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &OpenDocument::autosave);
    connect(&m_watch, &FileChangeWatch::changed, this, &OpenDocument::checkDisk);
    if (edited)
        markEdited();
}

OpenDocument::~OpenDocument() = default;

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

bool OpenDocument::savesInPlace() const { return isJSONPath(m_filePath) && !m_readOnlyFile; }

void OpenDocument::markEdited()
{
    // Nothing of a read-only file can be written, so nothing waits to be saved.
    if (m_readOnlyFile)
        return;
    const bool was = m_edited;
    m_edited = true;
    if ((savesInPlace() || m_recovery) && !m_discarded)
        m_autosave.start();
    if (!was)
        emit editedChanged(true);
}

void OpenDocument::markSaved()
{
    m_autosave.stop();
    if (m_edited) {
        m_edited = false;
        emit editedChanged(false);
    }
}

void OpenDocument::autosave()
{
    try {
        if (isUntitled())
            writeRecovery();
        else
            save();
    } catch (const FileChangedError &) {
        // The window was handed the other version and asks what to keep; the file keeps it.
    } catch (const UserError &error) {
        emit autosaveFailed(error.message());
    }
}

QByteArray OpenDocument::fileBytes(const ScenarioDocument &document)
{
    return document.saveData(true);
}

void OpenDocument::followFile(const DiskVersion &version)
{
    if (!isJSONPath(m_filePath))
        return;
    m_disk = version;
    m_announced.reset();
    m_watch.watch(m_filePath);
}

void OpenDocument::followMovedFile()
{
    if (!m_disk || m_discarded)
        return;
    m_watch.readPending();
    const QString moved = m_watch.movedTo();
    if (moved.isEmpty() || SafeFiles::stamp(m_filePath).exists || !SafeFiles::stamp(moved).exists)
        return;
    // The name the other copy gave the file comes from the title the file holds.
    QString title = m_disk->document ? m_disk->document->scenario.name() : QString();
    try {
        title = ScenarioFiles::read(moved).name();
    } catch (const UserError &) {
    }
    const QString from = m_filePath;
    fileMoved(QFileInfo(moved).absoluteFilePath());
    emit fileMovedElsewhere(from, title);
    emit filePathChanged();
}

bool OpenDocument::checkDisk()
{
    if (!m_disk || m_discarded)
        return true;
    followMovedFile();
    const SafeFiles::FileStamp now = SafeFiles::stamp(m_filePath);
    // A file deleted meanwhile is written again by the next save, with this document's work.
    if (!now.exists || now == m_disk->stamp)
        return true;
    if (now == m_announced)
        return false;
    DiskVersion seen;
    try {
        seen.document =
            ScenarioDocument::fromImported(ScenarioFiles::readVersion(m_filePath, seen.stamp));
    } catch (const UserError &) {
        seen.stamp = now;
    }
    if (seen.stamp == m_disk->stamp)
        return true;
    if (seen.document && m_disk->document && sameInFile(*seen.document, *m_disk->document)) {
        // Touched, or written again with the same content.
        m_disk->stamp = seen.stamp;
        return true;
    }
    m_announced = seen.stamp;
    emit changedOnDisk(seen);
    return m_disk && m_disk->stamp == seen.stamp;
}

void OpenDocument::acceptDiskVersion(const DiskVersion &version)
{
    if (!m_disk)
        return;
    // The file's markers follow the file unless this document changed them.
    if (version.document && m_disk->document &&
        m_document.syncIdentity == m_disk->document->syncIdentity &&
        m_document.pendingUpload == m_disk->document->pendingUpload) {
        ScenarioDocument next = m_document;
        next.syncIdentity = version.document->syncIdentity;
        next.pendingUpload = version.document->pendingUpload;
        if (!(next == m_document)) {
            m_document = std::move(next);
            emit changed();
        }
    }
    m_disk = version;
    m_announced.reset();
    if (version.document && sameInFile(*version.document, m_document))
        markSaved();
    else
        markEdited();
}

void OpenDocument::keepRecovery(std::unique_ptr<RecoveryFile> file)
{
    if (!isUntitled())
        return;
    m_recovery = std::move(file);
    if (m_edited && !m_discarded)
        m_autosave.start();
}

void OpenDocument::writeRecovery()
{
    m_autosave.stop();
    if (!m_recovery)
        return;
    try {
        m_recovery->write(fileBytes(m_document));
        m_recoveryFailed = false;
    } catch (const UserError &) {
        // Said once; the next edits try again.
        if (m_recoveryFailed)
            return;
        m_recoveryFailed = true;
        throw;
    }
}

void OpenDocument::dropRecovery()
{
    if (m_recovery) {
        m_recovery->remove();
        m_recovery.reset();
    }
}

void OpenDocument::save()
{
    if (m_disk && !checkDisk()) {
        m_autosave.stop();
        throw FileChangedError::about(m_filePath);
    }
    m_autosave.stop();
    const QByteArray bytes = m_document.saveData(savesInPlace());
    const SafeFiles::FileStamp written = SafeFiles::writeReplacing(
        m_filePath, bytes,
        m_disk ? std::optional<SafeFiles::FileStamp>(m_disk->stamp) : std::nullopt);
    if (m_disk)
        m_disk = DiskVersion{written, m_document};
    markSaved();
}

void OpenDocument::saveAs(const QString &path)
{
    m_autosave.stop();
    const SafeFiles::FileStamp written = SafeFiles::writeReplacing(path, fileBytes(m_document));
    m_filePath = QFileInfo(path).absoluteFilePath();
    // The file just written takes edits, wherever the document came from.
    m_readOnlyFile = false;
    m_disk.reset();
    m_watch.watch(QString());
    followFile({written, m_document});
    dropRecovery();
    emit filePathChanged();
    markSaved();
}

bool OpenDocument::moveFile(const QString &target)
{
    if (m_filePath.isEmpty())
        return false;
    const QString from = m_filePath;
    followMovedFile();
    // Pending edits go to the old name first, so the move carries them.
    if (m_autosave.isActive())
        save();
    // Another copy renamed the file meanwhile: the name asked for was worked out from the old
    // one.
    if (m_filePath != from)
        return false;
    try {
        SafeFiles::moveNoReplace(m_filePath, target);
    } catch (const FileError &) {
        // Both copies renamed the file at the same moment, and the other one was first.
        followMovedFile();
        if (m_filePath != from)
            return false;
        throw;
    }
    fileMoved(QFileInfo(target).absoluteFilePath());
    emit filePathChanged();
    return true;
}

void OpenDocument::fileMoved(const QString &path)
{
    m_filePath = path;
    if (m_disk)
        m_watch.watch(m_filePath);
}

void OpenDocument::discard()
{
    m_discarded = true;
    m_autosave.stop();
    m_watch.watch(QString());
    dropRecovery();
}

void OpenDocument::flush()
{
    if (isUntitled()) {
        if (m_autosave.isActive())
            writeRecovery();
        return;
    }
    if (m_edited || m_autosave.isActive())
        save();
}

} // namespace lumetra
