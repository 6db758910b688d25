#include "core/Sha1.h"

#include "core/HexText.h"

#include <bit>

namespace {

void ProcessBlock(Sha1Context& c) {
    static constexpr uint32_t kK[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = uint32_t{c.block[4 * t]} << 24 | uint32_t{c.block[4 * t + 1]} << 16 |
               uint32_t{c.block[4 * t + 2]} << 8 | uint32_t{c.block[4 * t + 3]};
    }
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = c.hash[0], b = c.hash[1], cc = c.hash[2], d = c.hash[3], e = c.hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) f = (b & cc) | (~b & d);
        else if (t < 40) f = b ^ cc ^ d;
        else if (t < 60) f = (b & cc) | (b & d) | (cc & d);
        else f = b ^ cc ^ d;
        uint32_t temp = std::rotl(a, 5) + f + e + w[t] + kK[t / 20];
        e = d;
        d = cc;
        cc = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    c.hash[0] += a;
    c.hash[1] += b;
    c.hash[2] += cc;
    c.hash[3] += d;
    c.hash[4] += e;
    c.blockIndex = 0;
}

void PadMessage(Sha1Context& c) {
    c.block[c.blockIndex++] = 0x80;
    // Room for the 8-byte length is needed after the marker.
    if (c.blockIndex > 56) {
        while (c.blockIndex < 64) c.block[c.blockIndex++] = 0;
        ProcessBlock(c);
    }
    while (c.blockIndex < 56) c.block[c.blockIndex++] = 0;
    for (int i = 0; i < 4; ++i) {
        c.block[56 + i] = static_cast<uint8_t>(c.lengthHigh >> (24 - 8 * i));
        c.block[60 + i] = static_cast<uint8_t>(c.lengthLow >> (24 - 8 * i));
    }
    ProcessBlock(c);
}

}  // namespace

void Sha1_Reset(Sha1Context& c) {
    c.hash[0] = 0x67452301u;
    c.hash[1] = 0xEFCDAB89u;
    c.hash[2] = 0x98BADCFEu;
    c.hash[3] = 0x10325476u;
    c.hash[4] = 0xC3D2E1F0u;
    c.lengthLow = 0;
    c.lengthHigh = 0;
    for (uint8_t& b : c.block) b = 0;
    c.blockIndex = 0;
    c.computed = false;
    c.corrupted = false;
}

void Sha1_Input(Sha1Context& c, const void* bytes, uint32_t count) {
    if (count == 0) return;
    if (bytes == nullptr || c.computed || c.corrupted) {
        c.corrupted = true;
        return;
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < count && !c.corrupted; ++i) {
        c.block[c.blockIndex++] = in[i];
        c.lengthLow += 8;
        if (c.lengthLow == 0 && ++c.lengthHigh == 0) c.corrupted = true;  // 2^64 bits reached
        if (c.blockIndex == 64) ProcessBlock(c);
    }
}

bool Sha1_Result(Sha1Context& c) {
    if (c.corrupted) return false;
    if (!c.computed) {
        PadMessage(c);
        // The message is gone from the context once the digest stands.
        for (uint8_t& b : c.block) b = 0;
        c.lengthLow = 0;
        c.lengthHigh = 0;
        c.computed = true;
    }
    return true;
}

void Sha1_ToHex(const Sha1Context& c, char text[41]) {
    uint8_t bytes[20];
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(c.hash[i / 4] >> (24 - 8 * (i % 4)));
    HexText_FromBytes(bytes, 20, text);
}
