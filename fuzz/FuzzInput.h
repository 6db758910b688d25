// Helpers of the fuzz targets for taking an input apart: a leading selector
// byte, and the rest as a NUL-terminated text or as bytes in a block of their
// exact size (so that a read past the end is caught).
#pragma once

#include "core/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct FuzzInput {
    const uint8_t* data;
    size_t size;

    // The first byte (0 for an empty input); the rest stays.
    uint8_t TakeSelector() {
        if (size == 0) return 0;
        const uint8_t selector = data[0];
        ++data;
        --size;
        return selector;
    }
    // The rest as text, cut at its first NUL.
    std::string Text() const { return std::string(reinterpret_cast<const char*>(data), size).c_str(); }
    // The rest in a new memory-manager block of exactly its size (one byte when empty).
    uint8_t* Block() const {
        auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(size == 0 ? 1 : size), false));
        if (size != 0) std::memcpy(block, data, size);
        return block;
    }
};
