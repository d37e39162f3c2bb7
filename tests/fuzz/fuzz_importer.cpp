// The whole import entry: the first byte chooses the extension, the rest is the file.
#include "import/ScenarioImporter.h"
#include "model/Scenario.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString names[] = {u"a.json"_s, u"a.ldj"_s,  u"a.md"_s,  u"a.csv"_s,
                                    u"a.xlsx"_s, u"a.html"_s, u"a.docx"_s};
    const QString &name = names[data[0] % std::size(names)];
    try {
        lumetra::ScenarioImporter::decode(
            QByteArrayView(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), name);
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
