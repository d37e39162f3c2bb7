#pragma once

#include "library/ScenarioOrgFolder.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumetra {

// Names and colours a folder: a new one (no folder given) or an existing one. The save action
// hands the name and colour to onSave; an error it throws is shown and the sheet stays open.
class FolderEditorSheet : public QDialog
{
    Q_OBJECT
public:
    using OnSave = std::function<void(const QString &name, FolderColor color)>;

    FolderEditorSheet(std::optional<ScenarioOrgFolder> editing, OnSave onSave,
                      QWidget *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    FolderColor color() const { return m_color; }
    void setColor(FolderColor color);
    std::optional<QString> error() const { return m_error; }

    QLineEdit *nameField() const { return m_name; }
    QPushButton *saveButton() const { return m_save; }
    QAbstractButton *colorButton(FolderColor color) const;

    // Calls onSave; accepts the sheet unless it throws.
    void save();

private:
    OnSave m_onSave;
    FolderColor m_color = FolderColor::Slate;
    std::optional<QString> m_error;
    QLineEdit *m_name = nullptr;
    QButtonGroup *m_colors = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace lumetra
