// The response header text of an HTTP peer on any bytes: collected line by
// line as the transfer does, then made into the header map.
#include "ds/DsMap.h"
#include "net/HttpHeaders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    HttpHeaderText collected;
    size_t start = 0;
    for (size_t at = 0; at < size; ++at) {
        if (text[at] != '\n') continue;
        collected.AddLine(text + start, at + 1 - start);
        HttpHeaderText::EndsBlock(text + start, at + 1 - start);
        start = at + 1;
    }
    if (start < size) collected.AddLine(text + start, size - start);
    HttpHeaders_ToMap(collected.Text().data(), collected.Text().size());
    HttpHeaders_ToMap(text, size);
    DsMap_ResetForTests();
    return 0;
}
