#pragma once

#include "editor/OpenDocument.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace lumetra {

class RecoveryFile;

// The application's open documents: opens a file (or brings the window of an already open
// one forward), keeps the list, and closes documents. Windows follow its signals.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    // The application makes one and keeps it for its lifetime.
    explicit DocumentController(QObject *parent = nullptr);

    // Opens the file as a document, or returns the document already open on it (then
    // `raiseRequested` is emitted). `importNotice`, when given, is that of the import the file
    // was written from, in place of its own. Throws the reader's UserError.
    OpenDocument *open(const QString &path, const QString &importNotice = {});
    // Opens a file just written from another document, going on with that document's
    // scenario (edits made while the file was written), edited when it differs from the file.
    OpenDocument *openContinuing(const QString &path, const Scenario &current);
    // A document without a file; its work goes to a recovery file until it is saved or
    // discarded.
    OpenDocument *openUntitled(const ScenarioDocument &document, const QString &importNotice = {});
    // The work that an ended process left in a recovery file, as an edited untitled document
    // that goes on writing there. Throws FileError or the reader's UserError.
    OpenDocument *openRecovered(std::unique_ptr<RecoveryFile> file);

    // What the import of an opened file could not place, to be said in its window once: the
    // notice is handed over (empty when there is none). See ScenarioImporter::notice.
    QString takeImportNotice(OpenDocument *document);

    QList<OpenDocument *> documents() const;
    // The open document of that file, paths compared with "." and ".." resolved.
    OpenDocument *documentForFile(const QString &path) const;

    // Removes the document at once, without saving; its windows close on `closing`.
    void close(OpenDocument *document);

    // The same file, written as a clean absolute path.
    static QString standardPath(const QString &path);

signals:
    // A new document needs its window.
    void opened(OpenDocument *document);
    void raiseRequested(OpenDocument *document);
    // Emitted before the document is deleted.
    void closing(OpenDocument *document);

private:
    OpenDocument *adopt(OpenDocument *document);

    QList<QPointer<OpenDocument>> m_documents;
    QHash<OpenDocument *, QString> m_importNotices;
};

} // namespace lumetra
