#pragma once

#include "export/ScenarioFormat.h"
#include "model/Scenario.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// What the export sheet lets the user choose, and the export it starts; the sheet only draws it.
// Each opening starts afresh: JSON, teacher version, every moment, no error.
class ScenarioExportChoices
{
public:
    explicit ScenarioExportChoices(Scenario scenario);

    const Scenario &scenario() const { return m_scenario; }

    ScenarioFormat format() const { return m_format; }
    void setFormat(ScenarioFormat format) { m_format = format; }
    bool students() const { return m_students; }
    void setStudents(bool students) { m_students = students; }

    const QSet<QString> &selected() const { return m_selected; }
    bool isSelected(const QString &momentId) const { return m_selected.contains(momentId); }
    void setSelected(const QString &momentId, bool on);

    // The moment's title, or "Sans titre".
    static QString momentLabel(const Moment &moment);
    // "Moments à exporter (selected/all)".
    QString momentsHeader() const;
    // The footer under the version choice.
    QString versionFooter() const;
    // A scenario without moments can be exported; one with moments needs a chosen one.
    bool canExport() const;
    QString proposedFileName() const;
    // The content type of the chosen format, generic data when the system knows none.
    QString contentType() const;
    // The proposed name in `folder`, with " (export)" (then a number) added while it would name
    // a file of an open document.
    QString proposedFileName(const QString &folder) const;

    // Files of open documents: an export is never written onto one of them.
    void setDocumentFiles(const QStringList &paths) { m_documentFiles = paths; }
    bool isDocumentFile(const QString &path) const;

    // The file's bytes; on failure nothing, with the error's message kept for the sheet.
    std::optional<QByteArray> build();
    // Writes the bytes as an exported file, in one step (the destination stays untouched on
    // failure); refuses a file of an open document.
    bool save(const QString &path, const QByteArray &bytes);

    const std::optional<QString> &error() const { return m_error; }

private:
    Scenario m_scenario;
    ScenarioFormat m_format = ScenarioFormat::json;
    bool m_students = false;
    QSet<QString> m_selected;
    QStringList m_documentFiles;
    std::optional<QString> m_error;
};

} // namespace lumetra
