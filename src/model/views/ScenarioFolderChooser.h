#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace lumetra::ScenarioFolderChooser {

// Asks for the save folder; a confirmed choice is stored at once. None when cancelled.
std::optional<QString> choose(QWidget *parent = nullptr);

} // namespace lumetra::ScenarioFolderChooser
