#pragma once

#include "editor/StudioPane.h"

#include <QString>

class QWidget;

namespace lumetra {

class EditorNavigation;
class ScenarioBinding;
struct AppServices;

// What a pane is given when the editor window makes it: the scenario to read and edit, the
// navigation to ask for another pane or a moment, and the process's services. Nothing wider.
struct PaneContext
{
    ScenarioBinding &binding;
    EditorNavigation &navigation;
    const AppServices &services;
};

// One pane of an editor window's detail column. The window asks panes for their widget and
// forwards reveals to the one shown; it never looks inside a pane's widgets.
class EditorPane
{
public:
    virtual ~EditorPane() = default;

    // Made once, owned by the window after the first call.
    virtual QWidget *widget() = 0;
    // Brings the moment into view; false when the pane does not show it.
    virtual bool reveal(const QString &momentId)
    {
        (void)momentId;
        return false;
    }
};

} // namespace lumetra
