// The guarded Office part parse and the tree operations on whatever it accepts.
#include "import/ScenarioOfficeReader.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One try covers the parse and the walk: a UserError from either ends the input as a refusal,
    // while any other exception leaves the function and is reported.
    try {
        const XMLTree tree = ScenarioOfficeReader::part(
            QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
        const QList<XMLNode> top = tree.document().children();
        for (const QStringView name : {u"p", u"t", u"si", u"c"}) {
            for (const XMLNode &node : ScenarioOfficeReader::descendants(top, name)) {
                // The results are dropped on purpose, since these calls only have to survive
                // whatever tree the parse accepted.
                ScenarioOfficeReader::textRuns(node);
                ScenarioOfficeReader::attribute(node, u"val");
                ScenarioOfficeReader::children(node, u"r");
                node.stringValue();
            }
        }
    } catch (const UserError &) {
    }
    return 0;
}
