#pragma once

#include "editor/ScenarioHolder.h"
#include "model/ScenarioDocument.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace lumetra {

class ScenarioBinding;

// One document open in the application: the scenario document, the file it was read from
// (none for an untitled document) and its saving. A JSON document saves itself a short time
// after each edit; any other format is never written in place.
class OpenDocument : public QObject
{
    Q_OBJECT

public:
    static constexpr int autosaveDelayMs = 800;

    // An edited document starts counting as edited (and saves itself when it saves in place).
    OpenDocument(ScenarioDocument document, QString filePath, bool edited = false,
                 QObject *parent = nullptr);

    const ScenarioDocument &document() const { return m_document; }
    // The markers (entered editor, start with AI, sync identity, pending upload); the scenario
    // is left as it is, since it changes only through a window's undo stack.
    void setFlags(const ScenarioDocument &flags);

    Scenario currentScenario() const { return m_document.scenario; }

    // Absolute path, or empty for an untitled document.
    QString filePath() const { return m_filePath; }
    bool isUntitled() const { return m_filePath.isEmpty(); }
    // Only a JSON file is saved where it is.
    bool savesInPlace() const;
    bool isEdited() const { return m_edited; }

    // Writes the document to its file; throws ScenarioError for an untitled or non-JSON one.
    void save();
    // Writes a JSON file at the path (replacing what the user chose to replace) and goes on
    // there.
    void saveAs(const QString &path);
    // Moves the file to a free path; an existing file there is never replaced.
    void moveFile(const QString &target);
    // Saves now when an autosave is pending or the document is edited; throws like save().
    void flush();

    // The document is closing without saving: no save happens any more.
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

    ScenarioDocument m_document;
    QString m_filePath;
    bool m_edited = false;
    bool m_discarded = false;
    QTimer m_autosave;
    UndoTarget m_undoTarget{*this};
};

} // namespace lumetra
