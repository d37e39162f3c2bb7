#pragma once

#include "model/Scenario.h"

#include <QString>
#include <QStringList>

namespace lumetra {

// Reading a scenario file of any importable format, as the windows open or import it.
namespace ScenarioFiles {

// Refuses a file over the import limit before reading it ("Le document dépasse 20 Mo."),
// then decodes it by its extension. Throws UserError.
Scenario read(const QString &path);

// The extensions the open panels offer, in their order.
QStringList extensions();

} // namespace ScenarioFiles

} // namespace lumetra
