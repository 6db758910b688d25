// SHA-1 (FIPS 180-1) with an incremental context, computed by nettle (loaded
// at the first digest; without it the context is corrupted, after a message).
#pragma once

#include <cstdint>

#include <nettle/sha1.h>

struct Sha1Context {
    sha1_ctx state;
    uint32_t hash[5];     // the digest, once computed
    uint32_t lengthLow;   // message length in bits, low word
    uint32_t lengthHigh;  // message length in bits, high word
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
