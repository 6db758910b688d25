/*
 * Replaces bytes through a table of the 256 byte values shuffled by a seed, and undoes it through
 * the inverse table. Both directions rebuild the table from the seed, so changing the draws or
 * their order makes bytes scrambled earlier unreadable.
 */
#include "core/internal/Scramble.h"

#include <utility>

namespace {

// A Weyl sequence through the 32-bit finaliser of MurmurHash3: every seed,
// including 0, gives a well-mixed stream.
struct PermutationDraws {
    uint32_t state;
    uint32_t Next() {
        state += 0x9E3779B9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }
};

}  // namespace

void Scramble_BuildPermutation(uint32_t seed, uint8_t perm[256]) {
    for (int i = 0; i < 256; ++i) perm[i] = static_cast<uint8_t>(i);
    PermutationDraws draws{seed};
    for (uint32_t i = 255; i >= 1; --i) {
        // The high half of the 64-bit product scales the draw to 0..i: at i = 255 a draw of
        // 0x80000000 gives 128. j may equal i, which leaves that entry in place.
        uint32_t j = static_cast<uint32_t>((uint64_t{draws.Next()} * (i + 1)) >> 32);
        std::swap(perm[i], perm[j]);
    }
}

void Scramble_InvertPermutation(const uint8_t perm[256], uint8_t inverse[256]) {
    for (int i = 0; i < 256; ++i) inverse[perm[i]] = static_cast<uint8_t>(i);
}

void Scramble_Bytes(uint32_t seed, uint8_t* bytes, size_t count) {
    uint8_t perm[256];
    Scramble_BuildPermutation(seed, perm);
    for (size_t i = 0; i < count; ++i) bytes[i] = perm[bytes[i]];
}

void Scramble_Unbytes(uint32_t seed, uint8_t* bytes, size_t count) {
    uint8_t perm[256];
    uint8_t inverse[256];
    Scramble_BuildPermutation(seed, perm);
    Scramble_InvertPermutation(perm, inverse);
    for (size_t i = 0; i < count; ++i) bytes[i] = inverse[bytes[i]];
}
