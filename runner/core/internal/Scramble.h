// The byte permutation that scrambles a script's stored form. The container's
// producer scrambles with the permutation, the runner unscrambles with its inverse.
//
// Construction (binding for both sides): start from the identity; a generator
// keeps a 32-bit state s = seed and yields, per draw, s += 0x9E3779B9 followed by
// the mix z = s; z = (z ^ (z >> 16)) * 0x85EBCA6B; z = (z ^ (z >> 13)) * 0xC2B2AE35;
// z ^= z >> 16 (all mod 2^32). For i from 255 down to 1: j = (z * (i + 1)) >> 32
// with the next draw z, then swap entries i and j.
#pragma once

#include <cstddef>
#include <cstdint>

void Scramble_BuildPermutation(uint32_t seed, uint8_t perm[256]);
void Scramble_InvertPermutation(const uint8_t perm[256], uint8_t inverse[256]);
// Replaces each byte by its image under the permutation (the producer's side).
void Scramble_Bytes(uint32_t seed, uint8_t* bytes, size_t count);
// Replaces each byte by its image under the inverse permutation.
void Scramble_Unbytes(uint32_t seed, uint8_t* bytes, size_t count);
