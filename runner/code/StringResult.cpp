#include "code/StringResult.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"

#include <cstdint>
#include <cstring>

namespace {

// The largest block the memory manager's 32-bit sizes can describe with room to spare.
constexpr size_t kLargestTextBlock = 0x7FFFFFFFu;

bool OwnsBlockOfAtLeast(const CTaggedValue& value, size_t size) {
    return value.Kind() == KIND_STRING && value.str != nullptr && MemoryManager_IsManaged(value.str) &&
           MemoryManager_BlockSize(value.str) >= size;
}

char* AllocateText(size_t size) {
    if (size > kLargestTextBlock) OutOfMemory_Fatal();
    return static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
}

}  // namespace

char* StringResult_Prepare(CTaggedValue& result, size_t size) {
    if (size == 0) size = 1;
    if (OwnsBlockOfAtLeast(result, size)) {
        result.kind = KIND_STRING;
        return result.str;
    }
    char* block = AllocateText(size);
    StringResult_Take(result, block);
    return block;
}

void StringResult_SetBytes(CTaggedValue& result, const char* text, size_t length) {
    // The text may lie in the result's own block: it is moved within a reused
    // block, or copied out before the old block is released.
    if (OwnsBlockOfAtLeast(result, length + 1)) {
        std::memmove(result.str, text, length);
        result.str[length] = '\0';
        result.kind = KIND_STRING;
        return;
    }
    char* block = AllocateText(length + 1);
    std::memcpy(block, text, length);
    block[length] = '\0';
    StringResult_Take(result, block);
}

void StringResult_SetText(CTaggedValue& result, const char* text) {
    if (text == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    StringResult_SetBytes(result, text, std::strlen(text));
}

void StringResult_SetEmpty(CTaggedValue& result) { StringResult_SetBytes(result, "", 0); }

void StringResult_SetNull(CTaggedValue& result) { StringResult_Take(result, nullptr); }

void StringResult_Take(CTaggedValue& result, char* text) {
    TaggedValue_Release(&result);
    result.kind = KIND_STRING;
    result.str = text;
}
