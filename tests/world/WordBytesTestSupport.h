// Container bytes written as little-endian words, for hand-made chunk bodies.
#pragma once

#include "core/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::size_t at = 0;
    for (uint32_t word : words) {
        StoreLittleEndian(&bytes[at], word, 4);
        at += 4;
    }
    return bytes;
}
