#include "core/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each character, or -1 outside the alphabet.
constexpr std::array<int8_t, 256> BuildDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kDecode = BuildDecodeTable();

}  // namespace

int64_t Base64_EncodedSize(int64_t count) { return count < 1 ? 1 : 4 * ((count + 2) / 3) + 1; }

void Base64_Encode(const void* data, int32_t count, char* output) {
    const auto* in = static_cast<const uint8_t*>(data);
    char* out = output;
    for (int32_t i = 0; in != nullptr && i < count; i += 3) {
        int32_t left = count - i;
        uint32_t group = uint32_t{in[i]} << 16;
        if (left > 1) group |= uint32_t{in[i + 1]} << 8;
        if (left > 2) group |= in[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = left > 2 ? kAlphabet[group & 63] : '=';
    }
    *out = '\0';
}

int32_t Base64_Decode(const char* text, int32_t outputSize, uint8_t* output) {
    if (text == nullptr || output == nullptr || outputSize < 2) return 0;
    int32_t limit = outputSize - 1;
    int32_t written = 0;
    uint32_t bits = 0;
    int pending = 0;  // bits gathered and not yet written
    // Each character adds six bits; every full byte is written as it completes,
    // so a partial final group keeps its whole bytes.
    for (const char* p = text; written < limit; ++p) {
        int8_t value = kDecode[static_cast<uint8_t>(*p)];
        if (value < 0) break;  // '=', NUL or any character outside the alphabet
        bits = (bits << 6) | static_cast<uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            output[written++] = static_cast<uint8_t>(bits >> pending);
            bits &= (1u << pending) - 1;
        }
    }
    return written;
}
