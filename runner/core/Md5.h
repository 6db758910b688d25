// MD5 (RFC 1321) with an incremental context, computed by nettle (loaded at
// the first digest; without it the digest is the empty text, after a message).
#pragma once

#include <cstdint>

#include <nettle/md5.h>

struct Md5Context {
    md5_ctx state;
    uint8_t digest[MD5_DIGEST_SIZE];
    bool unavailable;  // the library could not be loaded
};

void Md5_Init(Md5Context& context);
void Md5_Update(Md5Context& context, const void* bytes, uint32_t count);
// Pads with the bit count and leaves the 16-byte digest in `digest`.
void Md5_Final(Md5Context& context);
// 32 lower-case hex digits (digest bytes in order) and a NUL; only the NUL
// when the library could not be loaded.
void Md5_ToHex(const Md5Context& context, char text[33]);
