/*
 * Computes MD5 digests by passing a caller-owned context to nettle in steps. Md5_Init must come
 * first: it records in the context whether the library loaded. When it did not, update and final
 * do nothing and the hex text comes out empty, so a caller can run the whole sequence without
 * checking.
 */
#include "core/Md5.h"

#include "core/Console.h"
#include "core/HexText.h"
#include "core/NettleLibrary.h"

#include <cstring>
#include <string>

void Md5_Init(Md5Context& context) {
    // Cleared before the library is looked up, so the digest holds defined bytes even on the early
    // return.
    std::memset(context.digest, 0, sizeof context.digest);
    std::string why;
    const NettleLibrary* nettle = NettleLibrary_Get(&why);
    context.unavailable = nettle == nullptr;
    if (context.unavailable) {
        g_NormalConsole->Output("Unable to compute an MD5 digest: %s\n",
                                why.c_str());
        return;
    }
    nettle->nettle_md5_init(&context.state);
}

void Md5_Update(Md5Context& context, const void* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0 || context.unavailable) return;
    NettleLibrary_Get()->nettle_md5_update(&context.state, count, static_cast<const uint8_t*>(bytes));
}

void Md5_Final(Md5Context& context) {
    if (context.unavailable) return;
    NettleLibrary_Get()->nettle_md5_digest(&context.state, sizeof context.digest, context.digest);
}

void Md5_ToHex(const Md5Context& context, char text[33]) {
    if (context.unavailable) {
        text[0] = '\0';
        return;
    }
    HexText_FromBytes(context.digest, sizeof context.digest, text);
}
