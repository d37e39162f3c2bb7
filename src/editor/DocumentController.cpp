#include "editor/DocumentController.h"

#include "editor/ScenarioFiles.h"

#include <QDir>
#include <QFileInfo>

namespace lumetra {

DocumentController::DocumentController(QObject *parent)
    : QObject(parent)
{
}

QString DocumentController::standardPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

OpenDocument *DocumentController::open(const QString &path)
{
    const QString file = standardPath(path);
    if (OpenDocument *existing = documentForFile(file)) {
        emit raiseRequested(existing);
        return existing;
    }
    ScenarioDocument document = ScenarioDocument::fromImported(ScenarioFiles::read(file));
    return adopt(new OpenDocument(std::move(document), file, false, this));
}

OpenDocument *DocumentController::openContinuing(const QString &path, const Scenario &current)
{
    const QString file = standardPath(path);
    if (OpenDocument *existing = documentForFile(file)) {
        emit raiseRequested(existing);
        return existing;
    }
    ScenarioDocument document = ScenarioDocument::fromImported(ScenarioFiles::read(file));
    const bool edited = !(document.scenario == current);
    document.scenario = current;
    return adopt(new OpenDocument(std::move(document), file, edited, this));
}

OpenDocument *DocumentController::openUntitled(const ScenarioDocument &document)
{
    return adopt(new OpenDocument(document, QString(), false, this));
}

OpenDocument *DocumentController::adopt(OpenDocument *document)
{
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
        if (!document->isUntitled() && standardPath(document->filePath()) == file)
            return document;
    }
    return nullptr;
}

void DocumentController::close(OpenDocument *document)
{
    if (!document || !m_documents.contains(document))
        return;
    m_documents.removeAll(document);
    document->discard();
    emit closing(document);
    document->deleteLater();
}

} // namespace lumetra
