// Bytes of the running program's own file (data built into the executable)
// mapped a second time, privately and writable, straight from the file: a
// write copies only the page it falls in, and the pages never read are never
// brought into memory, where a copy on the heap would hold every byte twice
// (the heap's and the pages the copy read).
#pragma once

#include <cstddef>
#include <cstdint>

struct ExecutableMapping {
    uint8_t* data = nullptr;  // the first of the bytes, or null
    void* base = nullptr;     // what was mapped: from the page that holds them
    size_t length = 0;
};

// A mapping of the `size` bytes at `bytes`, which must lie in a segment the
// program's loader mapped from a file; an empty mapping (null data) when they
// do not or the file cannot be mapped (the caller copies them then).
ExecutableMapping ExecutableMapping_Map(const uint8_t* bytes, uint32_t size);
void ExecutableMapping_Unmap(ExecutableMapping* mapping);
// Bytes read and not needed for a while (a texture page's image once its
// texels are on the device): when they lie in a mapping made here, the whole
// pages among them leave memory and are read from the file again at their
// next use. The caller vouches that nothing was written to them (a write would
// be lost); bytes anywhere else are left alone.
void ExecutableMapping_LetGo(const uint8_t* bytes, size_t size);
