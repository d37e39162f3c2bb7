#pragma once

#include "editor/StudioPane.h"

#include <QStringList>

#include <optional>

namespace lumetra {

// What the launch arguments ask of the windows. Only exact elements count: "--darkish" or
// "-dark" force nothing.
struct LaunchOptions
{
    bool forcedDark = false;
    // From the first "--pane=" argument when it names board, settings, analysis or chronology.
    std::optional<StudioPane> pane;
    bool assistant = false;
    bool models = false;
    bool exportSheet = false;
    bool collaborationDemo = false;

    // The whole argument list, the executable first.
    static LaunchOptions parse(const QStringList &arguments);
    // The running process's options, read once.
    static const LaunchOptions &current();

    bool operator==(const LaunchOptions &) const = default;
};

} // namespace lumetra
