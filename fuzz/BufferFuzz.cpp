// Buffer loading and base64 on arbitrary input. Loading: the bytes of a file
// copied into a buffer of the kind, size and offsets the header chooses (what
// buffer_load and buffer_load_partial do with the file's bytes), then read back
// as typed values in the order the bytes choose. Base64: the text decoded alone,
// into a buffer, and encoded again.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "core/Base64.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"

#include <string>
#include <vector>

namespace {

int32_t TakeSmall(FuzzInput& input) { return static_cast<int8_t>(input.TakeSelector()); }

void LoadAndRead(FuzzInput input) {
    const auto kind = static_cast<BufferKind>(input.TakeSelector() % 4);
    const int32_t alignment = 1 << (input.TakeSelector() % 4);
    const int32_t size = input.TakeSelector();
    const int32_t srcOffset = TakeSmall(input);
    const int32_t count = TakeSmall(input);
    const int32_t dstOffset = TakeSmall(input);
    IBuffer buffer(size, kind, alignment);
    uint8_t* file = input.Block();
    buffer.CopyIn(file, static_cast<int32_t>(input.size), srcOffset, count, dstOffset);
    MemoryManager_FreeBlock(file);
    buffer.Seek(0, 0);
    // Each typed read takes its type from the byte at the position.
    for (int32_t reads = 0; reads < 256 && buffer.Position() < buffer.UsedSize(); ++reads) {
        CTaggedValue value{};
        const int32_t type = 1 + buffer.Data()[buffer.Position()] % 13;
        const int32_t before = buffer.Position();
        buffer.Read(type, &value);
        TaggedValue_Release(&value);
        if (buffer.Position() != before) continue;
        // A value that did not fit: step over one byte.
        CTaggedValue byte{};
        const bool stepped = buffer.Read(eType_U8, &byte) == eBufferOk;
        TaggedValue_Release(&byte);
        if (!stepped) break;
    }
}

void Base64(FuzzInput input) {
    const int32_t dstOffset = TakeSmall(input);
    const int32_t count = TakeSmall(input);
    const std::string text = input.Text();
    const auto length = static_cast<int32_t>(text.size());
    std::vector<uint8_t> decoded(static_cast<size_t>(length) / 4 * 3 + 4);
    const int32_t written = Base64_Decode(text.c_str(), static_cast<int32_t>(decoded.size()), decoded.data());
    std::vector<char> encoded(static_cast<size_t>(Base64_EncodedSize(written)));
    Base64_Encode(decoded.data(), written, encoded.data());

    IBuffer buffer(16, eBuffer_Grow, 1);
    buffer.Base64Decode(text.c_str(), dstOffset, count);
    CTaggedValue out{};
    buffer.Base64Encode(&out, dstOffset, count);
    TaggedValue_Release(&out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000) return 0;
    FuzzInput input{data, size};
    if ((input.TakeSelector() & 1) == 0) {
        LoadAndRead(input);
    } else {
        Base64(input);
    }
    return 0;
}
