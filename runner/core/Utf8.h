// The runner's UTF-8 form: characters are 16-bit code points stored in one to
// three bytes; texts are NUL-terminated. None of these routines reads past the
// terminating NUL, even when a multi-byte sequence is cut short by it.
#pragma once

#include <cstdint>

// Code point of the character at p; p moves past the character. A sequence cut
// short by the NUL yields the bits read so far and leaves p on the NUL. At the
// NUL itself the result is 0 and p stays where it is.
uint16_t Utf8_DecodeChar(const char*& p);
uint16_t Utf8_DecodeChar(char*& p);

// Writes one to three bytes for the code point (three bytes carry its low 16
// bits); p moves past them. No terminating NUL is written.
void Utf8_EncodeChar(char*& p, uint32_t code);

// Number of characters: lead bytes met while stepping by the width each lead
// byte announces. 0 for an empty or null text.
int32_t Utf8_Length(const char* text);
