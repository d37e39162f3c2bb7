#pragma once

#include "editor/AppServices.h"
#include "editor/FocusedEditorActions.h"
#include "library/OrganizationStore.h"
#include "richtext/FormulaImages.h"
#include "welcome/AppUpdater.h"
#include "welcome/HelpCenter.h"

#include <QTemporaryDir>

namespace lumetra::test {

// The application's services as a test makes them: the organization in a folder of its own,
// an updater without a feed, formula images without a typesetter (formulas shown as written
// unless the test sets one). Declare it before the windows it is handed to.
struct TestServices
{
    QTemporaryDir folder;
    FocusedEditorActions focusedEditor;
    OrganizationStore organization{folder.filePath(QStringLiteral("organization.json"))};
    HelpCenter help;
    AppUpdater updater{QUrl(), QStringLiteral("0.1.0")};
    FormulaImages formulas;
    AppServices services{focusedEditor, organization, help, updater, formulas};
};

} // namespace lumetra::test
