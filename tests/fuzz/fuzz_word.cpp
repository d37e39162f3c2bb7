// The Word reader. An input whose first byte is odd is a raw package; otherwise the rest is
// word/document.xml inside a valid archive, so that mutations reach the XML.
#include "formats/StoredZip.h"
#include "import/ScenarioOfficeReader.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] % 2 == 1)
            lumetra::ScenarioOfficeReader::word(rest);
        else
            lumetra::ScenarioOfficeReader::word(
                lumetra::StoredZip::archive({{u"word/document.xml"_s, QString::fromUtf8(rest)}}));
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
