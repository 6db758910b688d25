/*
 * Feeds a message to nettle piece by piece and keeps the digest as five 32-bit words. Reset comes
 * first, then Input as often as needed, then Result, then ToHex, which does not check that a
 * digest was computed. A failure sets the corrupted flag, which lasts until the next Reset.
 */
#include "core/Sha1.h"

#include "core/Console.h"
#include "core/HexText.h"
#include "core/NettleLibrary.h"

#include <string>

void Sha1_Reset(Sha1Context& c) {
    for (uint32_t& word : c.hash) word = 0;
    c.lengthLow = 0;
    c.lengthHigh = 0;
    c.computed = false;
    c.corrupted = false;
    std::string why;
    const NettleLibrary* nettle = NettleLibrary_Get(&why);
    if (nettle == nullptr) {
        g_NormalConsole->Output("Unable to compute a SHA-1 digest: %s\n",
                                why.c_str());
        c.corrupted = true;
        return;
    }
    nettle->nettle_sha1_init(&c.state);
}

void Sha1_Input(Sha1Context& c, const void* bytes, uint32_t count) {
    if (count == 0) return;
    const uint64_t length = uint64_t{c.lengthHigh} << 32 | c.lengthLow;
    // In bits, like the stored length; ~length is the room left in 64 bits, so the test below
    // cannot itself overflow.
    const uint64_t added = uint64_t{count} * 8;
    // A message of 2^64 bits or more has no length field that can hold it.
    if (bytes == nullptr || c.computed || c.corrupted || added > ~length) {
        c.corrupted = true;
        return;
    }
    // Not null here: a failed load left the context corrupted in Reset.
    NettleLibrary_Get()->nettle_sha1_update(&c.state, count, static_cast<const uint8_t*>(bytes));
    c.lengthLow = static_cast<uint32_t>(length + added);
    c.lengthHigh = static_cast<uint32_t>((length + added) >> 32);
}

bool Sha1_Result(Sha1Context& c) {
    if (c.corrupted) return false;
    if (!c.computed) {
        uint8_t digest[SHA1_DIGEST_SIZE];
        // nettle restarts the state once it gives the digest, so `computed` keeps a second call
        // from returning the digest of an empty message.
        NettleLibrary_Get()->nettle_sha1_digest(&c.state, sizeof digest, digest);
        for (int i = 0; i < 5; ++i) {
            c.hash[i] = uint32_t{digest[4 * i]} << 24 | uint32_t{digest[4 * i + 1]} << 16 |
                        uint32_t{digest[4 * i + 2]} << 8 | digest[4 * i + 3];
        }
        c.lengthLow = 0;
        c.lengthHigh = 0;
        c.computed = true;
    }
    return true;
}

void Sha1_ToHex(const Sha1Context& c, char text[41]) {
    uint8_t bytes[SHA1_DIGEST_SIZE];
    // Byte 5, for example, is hash[1] shifted right by 16.
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(c.hash[i / 4] >> (24 - 8 * (i % 4)));
    HexText_FromBytes(bytes, sizeof bytes, text);
}
