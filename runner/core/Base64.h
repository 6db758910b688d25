// Base64 with the RFC 4648 basic alphabet and '=' padding, no line breaks.
#pragma once

#include <cstdint>

// Bytes needed for the text of `count` bytes, terminating NUL included.
int64_t Base64_EncodedSize(int64_t count);
// Writes the text and its NUL; the output holds at least Base64_EncodedSize(count)
// bytes (4 * count / 3 + 4 always suffices).
void Base64_Encode(const void* data, int32_t count, char* output);
// Decodes up to the first '=' or character outside the alphabet; a final partial
// group gives its whole bytes. Writes at most outputSize - 1 bytes and returns
// how many were written.
int32_t Base64_Decode(const char* text, int32_t outputSize, uint8_t* output);
