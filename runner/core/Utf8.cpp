/*
 * Turns UTF-8 bytes into code points and back, and counts characters. Decoding and counting both
 * take the sequence length from Utf8_LeadWidth and consume that many bytes unless the NUL comes
 * first, so they agree on where characters begin even in malformed text. Continuation bytes are
 * masked, not validated. Encoding picks its width from the code point alone.
 */
#include "core/Utf8.h"

namespace {

// The continuation byte at p, or 0 (without moving) when p is on the NUL.
uint8_t TakeContinuation(const char*& p) {
    uint8_t b = static_cast<uint8_t>(*p);
    if (b != 0) ++p;
    return b;
}

}  // namespace

uint32_t Utf8_DecodeChar(const char*& p) {
    uint8_t lead = static_cast<uint8_t>(*p);
    if (lead == 0) return 0;
    ++p;
    switch (Utf8_LeadWidth(lead)) {
        case 1:
            return lead;
        case 2: {
            uint32_t next = TakeContinuation(p);
            return static_cast<uint16_t>(((lead & 0x1Fu) << 6) + (next & 0x3Fu));
        }
        case 3: {
            uint32_t next = TakeContinuation(p);
            uint32_t third = next != 0 ? TakeContinuation(p) : 0;
            // The 16-bit cast drops the lead's marker bits: E2 82 AC sums to 0xE2000 + 0x80 + 0x2C
            // = 0xE20AC, cut to 0x20AC.
            return static_cast<uint16_t>((uint32_t{lead} << 12) + ((next & 0x3Fu) << 6) + (third & 0x3Fu));
        }
        default: {
            uint32_t code = lead & 0x07u;
            for (int i = 0; i < 3; ++i) {
                uint32_t next = TakeContinuation(p);
                if (next == 0) break;
                code = (code << 6) | (next & 0x3Fu);
            }
            return code;
        }
    }
}

uint32_t Utf8_DecodeChar(char*& p) {
    const char* q = p;
    uint32_t code = Utf8_DecodeChar(q);
    p += q - p;
    return code;
}

void Utf8_EncodeChar(char*& p, uint32_t code) {
    // Used by the three-byte branch, where it cuts codes that are too large: 0x110041 becomes E0
    // 81 81, which decodes as 0x41.
    uint32_t low = code & 0xFFFFu;
    if (code < 0x80) {
        *p++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *p++ = static_cast<char>(0xC0 | (code >> 6));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0x10000 && code <= kUtf8MaxCodePoint) {
        *p++ = static_cast<char>(0xF0 | (code >> 18));
        *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *p++ = static_cast<char>(0xE0 | (low >> 12));
        *p++ = static_cast<char>(0x80 | ((low >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (low & 0x3F));
    }
}

int32_t Utf8_LeadWidth(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0x20) == 0) return 2;
    return lead >= 0xF0 ? 4 : 3;
}

// Has to choose by the same ranges as Utf8_EncodeChar, since Utf8_Substring sizes its block from
// these widths with no slack.
size_t Utf8_EncodedWidth(uint32_t code) {
    if (code < 0x80) return 1;
    if (code < 0x800) return 2;
    return code >= 0x10000 && code <= kUtf8MaxCodePoint ? 4 : 3;
}

int32_t Utf8_Length(const char* text) {
    if (text == nullptr) return 0;
    int32_t count = 0;
    const char* p = text;
    while (*p != 0) {
        int width = Utf8_LeadWidth(static_cast<uint8_t>(*p));
        ++count;
        for (int i = 0; i < width && *p != 0; ++i) ++p;
    }
    return count;
}
