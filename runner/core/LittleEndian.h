// Unsigned integers stored as and loaded from little-endian bytes, whatever the host order.
#pragma once

#include <cstdint>

// The low `byteCount` bytes of `value` (at most 8), least significant first.
constexpr void StoreLittleEndian(uint8_t* out, uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// `byteCount` bytes (at most 8), least significant first.
constexpr uint64_t LoadLittleEndian(const uint8_t* in, int byteCount) {
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) value |= uint64_t{in[i]} << (8 * i);
    return value;
}
