// PDF attachments through their bounded reader: each input is read by the child process, with
// limits small enough that no input holds the fuzzer long. Whatever the input, the answer is
// text or a refusal, never a crash of this process.
#include "fuzz/FuzzInput.h"
#include "platform/PdfText.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_attachment_pdf";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    lumetra::PdfText::Limits limits;
    limits.addressSpace = qint64(512) << 20;
    limits.seconds = 2;
    limits.wallSeconds = 4;
    const lumetra::PdfText::Result result =
        lumetra::PdfText::extract(lumetra::fuzz::bytes(data, size), 1000, {}, limits);
    lumetra::fuzz::require(!result.failure || result.text.isEmpty());
    lumetra::fuzz::require(!result.text.contains(u'\r'));
    return 0;
}
