/*
 * Writes each byte's high four bits first, so 0x3A becomes "3a", and ends with NUL.
 */
#include "core/HexText.h"

void HexText_FromBytes(const uint8_t* bytes, int count, char* text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    text[2 * count] = '\0';
}
