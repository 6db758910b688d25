// MD5 (RFC 1321) with an incremental context.
#pragma once

#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
    uint8_t digest[16];
};

void Md5_Init(Md5Context& context);
void Md5_Update(Md5Context& context, const void* bytes, uint32_t count);
// Pads with the bit count and leaves the 16-byte digest in `digest`.
void Md5_Final(Md5Context& context);
// 32 lower-case hex digits (digest bytes in order) and a NUL.
void Md5_ToHex(const Md5Context& context, char text[33]);
