#pragma once

#include "model/Scenario.h"

#include <QString>

namespace lumetra {

// Reading a scenario file of any importable format, as the windows open or import it.
namespace ScenarioFiles {

// Refuses a file over the import limit before reading it ("Le document dépasse 20 Mo."),
// then decodes it by its extension. Throws UserError.
Scenario read(const QString &path);

} // namespace ScenarioFiles

} // namespace lumetra
