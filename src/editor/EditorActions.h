#pragma once

#include <QString>

#include <functional>

namespace lumetra {

// What the menu commands may do to the editor window in front; the window that publishes the
// record made each member and acts on itself only.
struct EditorActions
{
    std::function<void()> addMoment;
    std::function<void()> openModels;
    std::function<void()> importFile;
    std::function<void()> exportScenario;
    std::function<void()> toggleAssistant;
    // "list", "columns" or "grid".
    std::function<void(const QString &)> setLayout;
    std::function<void()> searchSite;
    // Opens the window's classification sheet (folder, tags, favourite).
    std::function<void()> organize;
};

} // namespace lumetra
