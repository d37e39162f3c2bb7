#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace lumetra {

class DocumentController;
class OpenDocument;
class ScenarioBinding;

// The file behind an editor window: adoption of an untitled or non-JSON document into the save
// folder (a new JSON file, opened in a new window that goes on with the edits) and renaming the
// file a while after the title changed. Failures are reported, never thrown.
class EditorFile : public QObject
{
    Q_OBJECT

public:
    // Called with the old and the new path when the window's file moves (rename, adoption).
    using FileMoved = std::function<void(const QString &from, const QString &to)>;

    EditorFile(OpenDocument *document, ScenarioBinding &binding, DocumentController *controller,
               std::function<std::optional<QString>()> chooseFolder, int renameDelayMs,
               FileMoved fileMoved = {}, QObject *parent = nullptr);

    // The window's current file: the renamed one, else the one it opened; empty when untitled.
    QString currentFile() const;
    // The file the window opened.
    QString fileURL() const { return m_fileURL; }

    // The window came on screen: adopts a non-JSON file and starts the first rename wait.
    void appeared();
    bool adopted() const { return m_adopted; }
    // Once per window; the folder question waits for the next turn.
    void adoptIntoFolder();

signals:
    void fileChanged();
    // The finished message of a failed adoption or rename.
    void failed(const QString &message);

private:
    void renameAfterTitle();
    template <typename Body> void guarded(Body &&body);

    QPointer<OpenDocument> m_document;
    ScenarioBinding &m_binding;
    QPointer<DocumentController> m_controller;
    std::function<std::optional<QString>()> m_chooseFolder;
    FileMoved m_fileMoved;
    QString m_fileURL;
    bool m_adopted = false;
    QString m_fileTitle;
    QString m_renamedFileURL;
    QString m_lastName;
    QTimer m_renameTimer;
};

} // namespace lumetra
