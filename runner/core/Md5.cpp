#include "core/Md5.h"

#include "core/HexText.h"

#include <cstring>

void Md5_Init(Md5Context& context) {
    md5_init(&context.state);
    std::memset(context.digest, 0, sizeof context.digest);
}

void Md5_Update(Md5Context& context, const void* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) return;
    md5_update(&context.state, count, static_cast<const uint8_t*>(bytes));
}

void Md5_Final(Md5Context& context) { md5_digest(&context.state, sizeof context.digest, context.digest); }

void Md5_ToHex(const Md5Context& context, char text[33]) { HexText_FromBytes(context.digest, sizeof context.digest, text); }
