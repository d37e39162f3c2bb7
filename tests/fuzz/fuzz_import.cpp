// The import entry for each extension it knows (chosen by the first byte) on any bytes.
#include "fuzz/FuzzInput.h"
#include "import/ScenarioImporter.h"
#include "model/Scenario.h"

#include <exception>

using namespace lumetra;
using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QStringList types = ScenarioImporter::contentTypes();
    const QString name = u"import."_s + types[data[0] % types.size()];
    try {
        ScenarioImporter::decode(fuzz::bytes(data + 1, size - 1), name);
    } catch (const std::exception &) {
    }
    return 0;
}
