// A stable number from a resource's name: placeholders take their colour and
// pitch from it, so the same name looks and sounds the same in every build.
#pragma once

#include <cstdint>
#include <string_view>

namespace media {

// FNV-1a, 32 bits.
constexpr uint32_t NameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace media
