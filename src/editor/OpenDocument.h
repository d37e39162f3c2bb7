#pragma once

#include "editor/FileChangeWatch.h"
#include "editor/ScenarioHolder.h"
#include "model/ScenarioDocument.h"
#include "platform/SafeFiles.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace lumetra {

class RecoveryFile;
class ScenarioBinding;

// One document open in the application: the scenario document, the file it was read from
// (none for an untitled document) and its saving. A JSON document saves itself a short time
// after each edit; any other format is never written in place, nor is a read-only file. An
// untitled document keeps its work in a recovery file instead, when it was given one.
//
// A followed JSON file is watched: when another program (or another copy of this one) writes
// it, `changedOnDisk` hands the new version to the window, which merges it and accepts it.
// Until then no save replaces that version.
class OpenDocument : public QObject
{
    Q_OBJECT

public:
    static constexpr int autosaveDelayMs = 800;

    // A version of the file on disk and what it holds: none when it is not a scenario.
    struct DiskVersion
    {
        SafeFiles::FileStamp stamp;
        std::optional<ScenarioDocument> document;
    };

    // An edited document starts counting as edited (and saves itself when it saves in place).
    OpenDocument(ScenarioDocument document, QString filePath, bool edited = false,
                 QObject *parent = nullptr);
    ~OpenDocument() override;

    const ScenarioDocument &document() const { return m_document; }
    // The markers (entered editor, start with AI, sync identity, pending upload); the scenario
    // is left as it is, since it changes only through a window's undo stack.
    void setFlags(const ScenarioDocument &flags);

    Scenario currentScenario() const { return m_document.scenario; }

    // Absolute path, or empty for an untitled document.
    QString filePath() const { return m_filePath; }
    bool isUntitled() const { return m_filePath.isEmpty(); }
    // Only a JSON file is saved where it is, and only when it may be written.
    bool savesInPlace() const;
    bool isEdited() const { return m_edited; }
    // A JSON file that may not be replaced (marked read-only, or in a folder that takes no new
    // file): the document is only read, and edits never count as changes to save.
    bool isReadOnlyFile() const { return m_readOnlyFile; }

    // Follows the JSON file from the version it was read as: watched from now on, that version
    // the base of the merges. Other documents ignore it.
    void followFile(const DiskVersion &version);
    // The version last read, accepted or written; none when the file is not followed.
    const std::optional<DiskVersion> &diskVersion() const { return m_disk; }
    // Looks at the file: true when it is still the version known here. Otherwise announces the
    // new version with `changedOnDisk` once and tells whether it was accepted meanwhile.
    bool checkDisk();
    // The window merged that version into the document (or chose to write over it): it becomes
    // the known one, and the document counts as edited unless it now equals the file.
    void acceptDiskVersion(const DiskVersion &version);

    // Keeps this untitled document's work in the file, written as the autosave writes, until
    // the document is saved or discarded.
    void keepRecovery(std::unique_ptr<RecoveryFile> file);

    // Writes the document to its file; throws ScenarioError for an untitled or non-JSON one, and
    // FileChangedError when the file holds a version not merged yet.
    void save();
    // Writes a JSON file at the path (replacing what the user chose to replace) and goes on
    // there.
    void saveAs(const QString &path);
    // Moves the file to a free path; an existing file there is never replaced. False when the
    // file was renamed elsewhere before it could move (the document then follows that name).
    bool moveFile(const QString &target);
    // When another program renamed the followed file within its folder, goes on at the new
    // name, so that no save writes the old one back.
    void followMovedFile();
    // Saves now when an autosave is pending or the document is edited; throws like save(). An
    // untitled document writes its pending recovery.
    void flush();

    // The document is closing without saving: no save happens any more, and its recovery file
    // goes.
    void discard();

    void setAutosaveDelay(int ms) { m_autosave.setInterval(ms); }

    // The file's bytes as saving writes them.
    static QByteArray fileBytes(const ScenarioDocument &document);

signals:
    // The document's content or flags changed (not emitted by saves).
    void changed();
    void filePathChanged();
    // The edited flag changed (saved, or edited again).
    void editedChanged(bool edited);
    // An automatic save failed; the text is the finished message.
    void autosaveFailed(const QString &message);
    // Another program renamed the followed file (see followMovedFile()); `title` is the title
    // the file held then. Followed by filePathChanged.
    void fileMovedElsewhere(const QString &from, const QString &title);
    // The followed file holds a version written elsewhere (see checkDisk()).
    void changedOnDisk(const lumetra::OpenDocument::DiskVersion &version);

private:
    // Writes go through the undo steps of a scenario binding, never around them.
    friend class ScenarioBinding;
    class UndoTarget : public ScenarioHolder
    {
    public:
        explicit UndoTarget(OpenDocument &document)
            : m_document(document)
        {
        }
        Scenario currentScenario() const override { return m_document.currentScenario(); }
        void writeScenario(const Scenario &scenario) override;

    private:
        OpenDocument &m_document;
    };
    ScenarioHolder &undoTarget() { return m_undoTarget; }

    void markEdited();
    void markSaved();
    void autosave();
    void writeRecovery();
    void dropRecovery();
    void fileMoved(const QString &path);

    ScenarioDocument m_document;
    QString m_filePath;
    bool m_edited = false;
    bool m_discarded = false;
    bool m_readOnlyFile = false;
    QTimer m_autosave;
    UndoTarget m_undoTarget{*this};
    std::optional<DiskVersion> m_disk;
    // The last version announced, so that a version waiting for the window's answer is not
    // announced again at each save.
    std::optional<SafeFiles::FileStamp> m_announced;
    FileChangeWatch m_watch;
    std::unique_ptr<RecoveryFile> m_recovery;
    bool m_recoveryFailed = false;
};

} // namespace lumetra
