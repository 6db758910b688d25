// CRC-32 (reflected polynomial 0xEDB88320) without the final inversion: the
// hash of map keys. The register starts at 0xFFFFFFFF.
#pragma once

#include <cstdint>

// The table is built at compile time; kept so start-up can call it as before.
void Crc32_InitTable();
uint32_t Crc32_String(const char* text);
uint32_t Crc32_Bytes(const void* data, int32_t count);
// The same of the eight bytes of a number key as they lie in memory, in one
// step without the loops (a map lookup by number hashes every time).
uint32_t Crc32_Eight(uint64_t bytes);
