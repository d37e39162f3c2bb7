// The RTF reader of attachments, then normalisation and the character cut as an attachment.
#include "assistant/engine/AssistantDocumentReader.h"
#include "assistant/engine/AssistantRTF.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = lumetra::fuzz::bytes(data, size);
    try {
        lumetra::AssistantRTF::text(input);
    } catch (const lumetra::UserError &) {
    }
    try {
        lumetra::AssistantDocumentReader::document(input, u"fuzz.rtf"_s);
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
