#include "core/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

using CrcTable = std::array<uint32_t, 256>;

constexpr CrcTable BuildCrcTable() {
    CrcTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Eight tables: table k folds a byte followed by k zero bytes, so eight bytes
// fold in one step of eight independent lookups instead of eight steps that
// each wait for the one before (a map key of a number is eight bytes).
constexpr std::array<CrcTable, 8> BuildSlicedTables() {
    std::array<CrcTable, 8> tables{};
    tables[0] = BuildCrcTable();
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 255];
    return tables;
}

// Built at compile time, so they are ready before any thread can hash.
constexpr std::array<CrcTable, 8> kTables = BuildSlicedTables();
constexpr const CrcTable& kCrcTable = kTables[0];
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

uint32_t Fold(uint32_t crc, uint8_t byte) { return (crc >> 8) ^ kCrcTable[(crc ^ byte) & 255]; }

// Eight bytes in memory order, as eight Folds give them.
uint32_t FoldEight(uint32_t crc, const uint8_t* bytes) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, bytes, sizeof low);
    std::memcpy(&high, bytes + 4, sizeof high);
    if constexpr (std::endian::native == std::endian::big) {
        low = __builtin_bswap32(low);
        high = __builtin_bswap32(high);
    }
    low ^= crc;
    return kTables[7][low & 255] ^ kTables[6][(low >> 8) & 255] ^ kTables[5][(low >> 16) & 255] ^
           kTables[4][low >> 24] ^ kTables[3][high & 255] ^ kTables[2][(high >> 8) & 255] ^
           kTables[1][(high >> 16) & 255] ^ kTables[0][high >> 24];
}

}  // namespace

void Crc32_InitTable() {}

uint32_t Crc32_String(const char* text) {
    if (text == nullptr) return 0xFFFFFFFFu;
    return Crc32_Bytes(text, static_cast<int32_t>(std::strlen(text)));
}

uint32_t Crc32_Eight(uint64_t bytes) {
    uint8_t inOrder[sizeof bytes];
    std::memcpy(inOrder, &bytes, sizeof bytes);
    return FoldEight(0xFFFFFFFFu, inOrder);
}

uint32_t Crc32_Bytes(const void* data, int32_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) crc = FoldEight(crc, bytes + i);
    for (; i < count; ++i) crc = Fold(crc, bytes[i]);
    return crc;
}
