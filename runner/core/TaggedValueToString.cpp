#include "core/TaggedValueToString.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstring>

namespace {

constexpr int32_t kInitialTextCapacity = 256;

}  // namespace

char* TaggedValue_ToNewString(const CTaggedValue* value) {
    int32_t capacity = kInitialTextCapacity;
    auto* buffer = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(capacity), true));
    char* position = buffer;
    TaggedValue_AppendText(&position, &buffer, &capacity, value);
    // Trimmed to fit (the manager never shrinks a block in place): texts of
    // values are kept around in variables.
    const size_t size = static_cast<size_t>(position - buffer) + 1;
    if (size == static_cast<size_t>(capacity)) return buffer;
    auto* fitted = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
    std::memcpy(fitted, buffer, size);
    MemoryManager_FreeBlock(buffer);
    return fitted;
}
