// The PowerPoint path of attachments. An input whose first byte is odd is a raw package;
// otherwise the rest, cut at 0x01 bytes, gives slide entries of a valid archive (numbered from
// the second byte on), so that mutations reach the ordering and the XML.
#include "assistant/engine/AssistantDocumentReader.h"
#include "formats/StoredZip.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArrayView rest = lumetra::fuzz::bytes(data + 2, size - 2);
    try {
        if (data[0] % 2 == 1) {
            lumetra::AssistantDocumentReader::document(rest, u"fuzz.pptx"_s);
        } else {
            QList<lumetra::StoredZip::Entry> entries;
            int number = data[1];
            for (const QByteArrayView piece : lumetra::fuzz::pieces(rest, 8)) {
                entries.append({u"ppt/slides/slide"_s + QString::number(number) + u".xml"_s,
                                QString::fromUtf8(piece)});
                number = (number * 7 + 3) % 23;
            }
            lumetra::AssistantDocumentReader::document(lumetra::StoredZip::archive(entries),
                                                       u"fuzz.pptx"_s);
        }
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
