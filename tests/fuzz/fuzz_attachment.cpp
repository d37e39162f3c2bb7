// The attachment readers other than PDF and PowerPoint (fuzz_attachment_pdf, fuzz_slides), then
// normalisation and the character cut. The first byte picks the file type; for Word an even
// second choice wraps the rest as word/document.xml of a valid archive, so that mutations reach
// the XML.
#include "assistant/engine/AssistantDocumentReader.h"
#include "formats/StoredZip.h"
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString names[] = {u"a.docx"_s, u"a.xlsx"_s, u"a.html"_s, u"a.rtf"_s, u"a.md"_s};
    const QString &name = names[data[0] % 5];
    const QByteArrayView rest = lumetra::fuzz::bytes(data + 1, size - 1);
    QByteArray bytes = rest.toByteArray();
    if (data[0] % 5 == 0 && (data[0] / 5) % 2 == 0)
        bytes = lumetra::StoredZip::archive({{u"word/document.xml"_s, QString::fromUtf8(rest)}});
    try {
        const lumetra::AssistantDocument document =
            lumetra::AssistantDocumentReader::document(bytes, name);
        lumetra::fuzz::require(!document.text.isEmpty());
        lumetra::fuzz::require(lumetra::AssistantDocumentReader::characterCount(document.text) <=
                               lumetra::AssistantDocumentReader::maximumCharacters);
        lumetra::fuzz::require(lumetra::AssistantDocumentReader::normalized(document.text) ==
                                   document.text ||
                               document.truncated);
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
