#pragma once

#include "richtext/RichWebStyle.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace lumetra {

// The page a rich web view should show.
struct RichWebContent
{
    QString body;          // HTML fragment shown inside the page's main element
    double fontSize = 14;  // CSS pixels
    double padding = 0;    // CSS pixels
    QString extraStyle;    // appended after the base style sheet
    QString extraScript;   // run after the page's own script
    // Present: a passive preview that reports its content height (the current value here).
    std::optional<double> contentHeight;
    std::optional<QString> anchor; // id of an element to reveal
    // Sees every clicked link first; true means the owner handled it.
    std::function<bool(const QUrl &)> onNavigate;
    RichWebStyle style;
};

} // namespace lumetra
