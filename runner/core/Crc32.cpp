#include "core/Crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> BuildCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Built at compile time, so it is ready before any thread can hash.
constexpr std::array<uint32_t, 256> kCrcTable = BuildCrcTable();
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

uint32_t Fold(uint32_t crc, uint8_t byte) { return (crc >> 8) ^ kCrcTable[(crc ^ byte) & 255]; }

}  // namespace

void Crc32_InitTable() {}

uint32_t Crc32_String(const char* text) {
    uint32_t crc = 0xFFFFFFFFu;
    if (text == nullptr) return crc;
    for (const char* p = text; *p != '\0'; ++p) crc = Fold(crc, static_cast<uint8_t>(*p));
    return crc;
}

uint32_t Crc32_Bytes(const void* data, int32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i) crc = Fold(crc, bytes[i]);
    return crc;
}
