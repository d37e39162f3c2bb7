#pragma once

namespace lumetra {

class AppUpdater;
class FocusedEditorActions;
class FormulaImages;
class HelpCenter;
class OrganizationStore;

// The process's services, made once by the application at start-up and handed to its windows
// and panes; a test makes its own and hands them over the same way. The editor only carries
// them: whoever uses one includes its header from the service's own folder.
struct AppServices
{
    FocusedEditorActions &focusedEditor;
    OrganizationStore &organization;
    HelpCenter &help;
    AppUpdater &updater;
    // Each window installs them for the views in it that show formulas (WindowFormulas).
    FormulaImages &formulas;
};

} // namespace lumetra
