#pragma once

#include "app/ScenarioHolder.h"
#include "model/ScenarioDocument.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace lumetra {

// One document open in the application: the scenario document, the file it was read from
// (none for an untitled document) and its saving. A JSON document saves itself a short time
// after each edit; any other format is never written in place.
class OpenDocument : public QObject, public ScenarioHolder
{
    Q_OBJECT

public:
    static constexpr int autosaveDelayMs = 800;

    OpenDocument(ScenarioDocument document, QString filePath, QObject *parent = nullptr);

    const ScenarioDocument &document() const { return m_document; }
    // Every change of the document goes here (the scenario through the undo, the flags
    // through the editor); the document then counts as edited.
    void setDocument(const ScenarioDocument &document);

    Scenario currentScenario() const override { return m_document.scenario; }
    void writeScenario(const Scenario &scenario) override;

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
    void markEdited();

    ScenarioDocument m_document;
    QString m_filePath;
    bool m_edited = false;
    bool m_discarded = false;
    QTimer m_autosave;
};

} // namespace lumetra
