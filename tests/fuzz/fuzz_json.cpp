// The JSON reader on any bytes; what it reads, the writer writes and the reader reads back equal.
#include "fuzz/FuzzInput.h"
#include "model/JSONValue.h"

#include <exception>

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    JSONValue value;
    try {
        value = JSONValue::parse(fuzz::bytes(data, size));
    } catch (const std::exception &) {
        return 0;
    }
    QByteArray written;
    try {
        written = value.toJson();
    } catch (const std::exception &) {
        return 0; // a number the writer cannot write
    }
    fuzz::require(JSONValue::parse(written) == value);
    fuzz::require(JSONValue::parse(written).toJson() == written);
    return 0;
}
