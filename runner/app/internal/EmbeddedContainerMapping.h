// The container built into the executable, mapped privately from the
// executable's own file instead of copied: its pages are read when first
// touched (the texture pages and music a pass never uses stay on disk), the
// loader's patches in place stay private to this process, and each pass maps
// the pristine bytes again.
#pragma once

#include <cstdint>

// The embedded bytes mapped readable and writable, or null when they cannot be
// (then they are copied). The sanitizer build always copies, so that a read
// past the end is caught.
uint8_t* EmbeddedContainer_Map(const uint8_t* embedded, uint32_t size);

void EmbeddedContainer_Unmap(uint8_t* mapped, uint32_t size);
