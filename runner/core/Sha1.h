// SHA-1 (FIPS 180-1) with an incremental context.
#pragma once

#include <cstdint>

struct Sha1Context {
    uint32_t hash[5];
    uint32_t lengthLow;   // message length in bits, low word
    uint32_t lengthHigh;  // message length in bits, high word
    uint8_t block[64];
    int32_t blockIndex;
    bool computed;
    bool corrupted;
};

void Sha1_Reset(Sha1Context& context);
// Adding to a finished or corrupted context, or passing 2^64 bits, marks it corrupted.
void Sha1_Input(Sha1Context& context, const void* bytes, uint32_t count);
// Pads once and leaves the digest in `hash`; false for a corrupted context.
bool Sha1_Result(Sha1Context& context);
// 40 lower-case hex digits (each hash word most significant first) and a NUL.
void Sha1_ToHex(const Sha1Context& context, char text[41]);
