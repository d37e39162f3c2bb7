#pragma once

#include "library/OrganizationStore.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumetra {

class FolderEditorSheet;
class ScenarioTagChips;

// The "Classer" sheet of one scenario: favourite mark, folder and tags, saved under the primary
// key (the fallback keys' entries are removed) when the user saves.
class ScenarioOrganizationSheet : public QDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString scenarioTitle;
        QString primaryKey;
        QStringList fallbacks;
        std::optional<QString> accountKey;
        QStringList suggestedTags;
    };

    ScenarioOrganizationSheet(OrganizationStore &organization, Setup setup,
                              QWidget *parent = nullptr);

    bool isFavorite() const { return m_isFavorite; }
    std::optional<QString> folderID() const { return m_folderID; }
    const QStringList &tags() const { return m_tags; }
    std::optional<QString> error() const { return m_error; }

    QCheckBox *favoriteBox() const { return m_favorite; }
    QComboBox *folderBox() const { return m_folder; }
    QPushButton *newFolderButton() const { return m_newFolder; }
    QLineEdit *tagField() const { return m_tagField; }
    ScenarioTagChips *tagChips() const { return m_tagChips; }
    ScenarioTagChips *suggestionChips() const { return m_suggestionChips; }
    QPushButton *saveButton() const { return m_save; }

    void setFolderID(const std::optional<QString> &folderID);
    void addTag(const QString &tag);
    void removeTag(const QString &tag);
    // Adds what is typed in the tag field as a tag.
    void commitTagInput();
    // The folder editor of the "Nouveau dossier…" button, not yet shown.
    FolderEditorSheet *makeFolderEditor();
    void save();

private:
    void refreshFolders();
    void refreshTags();

    OrganizationStore &m_organization;
    Setup m_setup;
    bool m_isFavorite = false;
    std::optional<QString> m_folderID;
    QStringList m_tags;
    std::optional<QString> m_error;

    QCheckBox *m_favorite = nullptr;
    QComboBox *m_folder = nullptr;
    QPushButton *m_newFolder = nullptr;
    QLineEdit *m_tagField = nullptr;
    ScenarioTagChips *m_tagChips = nullptr;
    QLabel *m_suggestionTitle = nullptr;
    ScenarioTagChips *m_suggestionChips = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace lumetra
