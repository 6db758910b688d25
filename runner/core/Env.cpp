/*
 * Copies an environment variable's value, terminator included, into a block of its own, so later
 * environment changes cannot alter it.
 */
#include "core/Env.h"

#include "core/MemoryManager.h"

#include <cstdlib>
#include <cstring>

char* Env_GetUtf8(const char* name) {
    if (name == nullptr) return nullptr;
    const char* value = std::getenv(name);
    if (value == nullptr) return nullptr;
    const size_t size = std::strlen(value) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), false));
    std::memcpy(copy, value, size);
    return copy;
}
