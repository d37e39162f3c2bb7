#pragma once

#include "import/ScenarioImporter.h"
#include "model/Scenario.h"
#include "platform/SafeFiles.h"

#include <QString>
#include <QStringList>

namespace lumetra {

// Reading a scenario file of any importable format, as the windows open or import it.
namespace ScenarioFiles {

// Refuses a file over the import limit before reading it ("Le document dépasse 20 Mo."),
// then decodes it by its extension. Throws UserError.
Scenario read(const QString &path, ScenarioImporter::Report *report = nullptr);
// read(), and the version of the file that gave the scenario: a file that changes during the
// read is read again, and its version is then the one before the read, to be checked again.
Scenario readVersion(const QString &path, SafeFiles::FileStamp &version,
                     ScenarioImporter::Report *report = nullptr);

// The extensions the open panels offer, in their order.
QStringList extensions();

} // namespace ScenarioFiles

} // namespace lumetra
