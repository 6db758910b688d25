// Bytes written as hexadecimal text.
#pragma once

#include <cstdint>

// Two lower-case digits per byte, in order, then a NUL: `text` holds 2 * count + 1 chars.
void HexText_FromBytes(const uint8_t* bytes, int count, char* text);
