#pragma once

#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace lumetra::ScenarioFolderChooser {

// Asks for the save folder; a confirmed choice is stored at once. None when cancelled.
std::optional<QString> choose(QWidget *parent = nullptr);
// The folder panel that choose() shows, its explanation under the folder field.
std::unique_ptr<QFileDialog> makeDialog(QWidget *parent = nullptr);

} // namespace lumetra::ScenarioFolderChooser
