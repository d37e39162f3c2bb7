/*
 * Keeps the list of open documents and announces each arrival and departure by signal. Every way
 * of opening prepares an OpenDocument completely, with its file or recovery file and any import
 * notice, then hands it to adopt, which lists it and emits opened. Reading and decoding come
 * before that object is made, so an exception leaves the list unchanged. Documents are held
 * through guarded pointers, and those destroyed elsewhere are skipped.
 */
#include "editor/DocumentController.h"

#include "editor/RecoveryFile.h"
#include "editor/ScenarioFiles.h"
#include "import/ScenarioImporter.h"

#include <QDir>
#include <QFileInfo>

namespace lumetra {

DocumentController::DocumentController(QObject *parent)
    : QObject(parent)
{
}

QString DocumentController::standardPath(const QString &path)
{
    // A relative path is taken from the working directory: "a/../b.json" under "/home" becomes
    // "/home/b.json". Symbolic links are not resolved, so a link and its target count as two
    // files.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

OpenDocument *DocumentController::open(const QString &path, const QString &importNotice)
{
    const QString file = standardPath(path);
    // Checked before reading, so a file already open is not read again; an import notice passed in
    // is then dropped.
    if (OpenDocument *existing = documentForFile(file)) {
        emit raiseRequested(existing);
        return existing;
    }
    SafeFiles::FileStamp version;
    ScenarioImporter::Report report;
    ScenarioDocument document =
        ScenarioDocument::fromImported(ScenarioFiles::readVersion(file, version, &report));
    // The document is still needed for followFile, so it is moved only in the next statement.
    auto *opened = new OpenDocument(document, file, false, this);
    opened->followFile({version, std::move(document)});
    // Its window asks for it as soon as `opened` makes it.
    const QString notice = importNotice.isEmpty() ? ScenarioImporter::notice(report) : importNotice;
    if (!notice.isEmpty())
        m_importNotices.insert(opened, notice);
    return adopt(opened);
}

QString DocumentController::takeImportNotice(OpenDocument *document)
{
    // Taking removes the entry, so a second call returns an empty string.
    return m_importNotices.take(document);
}

OpenDocument *DocumentController::openContinuing(const QString &path, const Scenario &current)
{
    const QString file = standardPath(path);
    if (OpenDocument *existing = documentForFile(file)) {
        emit raiseRequested(existing);
        return existing;
    }
    SafeFiles::FileStamp version;
    const ScenarioDocument written =
        ScenarioDocument::fromImported(ScenarioFiles::readVersion(file, version));
    ScenarioDocument document = written;
    // Compared before the file's scenario is replaced. If the file holds title "A" and the current
    // scenario "B", the document opens with "B", marked edited, while followFile receives the
    // content with "A".
    const bool edited = !(document.scenario == current);
    document.scenario = current;
    auto *opened = new OpenDocument(std::move(document), file, edited, this);
    opened->followFile({version, written});
    return adopt(opened);
}

OpenDocument *DocumentController::openUntitled(const ScenarioDocument &document,
                                               const QString &importNotice)
{
    auto *opened = new OpenDocument(document, QString(), false, this);
    opened->keepRecovery(std::make_unique<RecoveryFile>());
    if (!importNotice.isEmpty())
        m_importNotices.insert(opened, importNotice);
    return adopt(opened);
}

OpenDocument *DocumentController::openRecovered(std::unique_ptr<RecoveryFile> file)
{
    const QByteArray bytes = file->read();
    ScenarioDocument document =
        ScenarioDocument::fromImported(ScenarioImporter::decode(bytes, file->path()));
    // Marked edited from the start, since this work has no file of its own. The recovery file is
    // handed over only after its bytes and path have been used.
    auto *opened = new OpenDocument(std::move(document), QString(), true, this);
    opened->keepRecovery(std::move(file));
    return adopt(opened);
}

OpenDocument *DocumentController::adopt(OpenDocument *document)
{
    // Listed before the signal, so a slot that asks for the open documents already finds this one.
    m_documents.append(document);
    emit opened(document);
    return document;
}

QList<OpenDocument *> DocumentController::documents() const
{
    QList<OpenDocument *> list;
    for (const QPointer<OpenDocument> &document : m_documents) {
        if (document)
            list.append(document);
    }
    return list;
}

OpenDocument *DocumentController::documentForFile(const QString &path) const
{
    const QString file = standardPath(path);
    for (OpenDocument *document : documents()) {
        // Untitled documents never match.
        if (!document->isUntitled() && standardPath(document->filePath()) == file)
            return document;
    }
    return nullptr;
}

void DocumentController::close(OpenDocument *document)
{
    // A second close of the same document does nothing, even from a slot of closing, because the
    // document has left the list by then.
    if (!document || !m_documents.contains(document))
        return;
    m_documents.removeAll(document);
    // The key is a bare address, which a later document could reuse and so inherit the notice.
    m_importNotices.remove(document);
    document->discard();
    emit closing(document);
    // Deletion waits for the event loop, so slots and callers still running can finish with the
    // pointer.
    document->deleteLater();
}

} // namespace lumetra
