// The rich-text parser and its HTML and attributed renderers on any text.
#include "fuzz/FuzzInput.h"
#include "richtext/RichText.h"

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzz::text(fuzz::bytes(data + 1, size - 1), data[0] & 1);
    RichText::blocks(text);
    RichText::html(text);
    RichText::containsMath(text);
    const QString line = text.section(u'\n', 0, 0);
    RichText::spans(line);
    RichText::inlineHtml(line);
    RichText::attributed(line);
    return 0;
}
