#pragma once

#include "export/ScenarioExportChoices.h"
#include "model/Scenario.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lumetra {

// The modal export sheet of an editor window: version, format and moments, then the save panel.
// The choices start afresh at each opening and the scenario is never changed.
//
//     ExportSheet::open(window, scenario, documentFolder);
//
// or, to keep the sheet: `ExportSheet sheet(scenario, folder, window); sheet.exec();`. The sheet
// accepts once the file is written; "Fermer" or Escape rejects it.
class ExportSheet : public QDialog
{
    Q_OBJECT

public:
    // Asks where to write: the proposed path (folder and file name) and the file-type filter in;
    // the chosen path out, or an empty string when the user cancels.
    using AskPath =
        std::function<QString(QWidget *parent, const QString &proposedPath, const QString &filter)>;

    // `folder` is where the save panel opens (the document's folder); empty for the home folder.
    explicit ExportSheet(const Scenario &scenario, const QString &folder = {},
                         QWidget *parent = nullptr);

    // Shows the sheet modally over `parent`; true when a file was written. `documentFiles` are
    // the files of open documents, which the export refuses to replace.
    static bool open(QWidget *parent, const Scenario &scenario, const QString &folder = {},
                     const QStringList &documentFiles = {});
    // QDialog's window-modal open() stays available beside it.
    using QDialog::open;

    // The system save panel unless replaced (tests drive the save with a fixed path).
    void setAskPath(AskPath askPath);
    void setDocumentFiles(const QStringList &paths) { m_choices.setDocumentFiles(paths); }
    // The save panel's filter for one format, such as "Word (*.docx)".
    static QString fileFilter(ScenarioFormat format);

    const ScenarioExportChoices &choices() const { return m_choices; }
    // The written file once the sheet was accepted.
    const QString &savedPath() const { return m_savedPath; }

    // Builds the file, asks for the destination and writes it; the error stays shown on failure.
    void exportFile();

private:
    QWidget *versionSection();
    QWidget *momentsSection();
    QWidget *errorSection();
    QWidget *buttonRow();
    void refresh();

    ScenarioExportChoices m_choices;
    QString m_folder;
    AskPath m_askPath;
    QString m_savedPath;

    QButtonGroup *m_version = nullptr;
    QComboBox *m_format = nullptr;
    QLabel *m_versionFooter = nullptr;
    QLabel *m_momentsHeader = nullptr;
    QList<QCheckBox *> m_toggles;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_export = nullptr;
};

} // namespace lumetra
