#pragma once

#include "model/Scenario.h"

#include <QString>

namespace lumetra {

// A new scenario file in the save folder, carrying the one-shot markers that the document
// reader takes out again: "_lumetraStart" (open on the assistant) and "_lumetraUpload" (add
// the file to the signed-in account).
namespace MarkedScenarioFile {

// Writes the scenario under the first free name for its title and returns the path. Never
// overwrites a file; throws UserError when the encoding or the write fails.
QString write(const Scenario &scenario, bool startWithAI, const QString &folder);

} // namespace MarkedScenarioFile

} // namespace lumetra
