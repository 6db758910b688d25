// The runner's UTF-8 form: characters are code points stored in one to four
// bytes; texts are NUL-terminated. None of these routines reads past the
// terminating NUL, even when a multi-byte sequence is cut short by it.
#pragma once

#include <cstddef>
#include <cstdint>

// Highest code point that has a four-byte form.
constexpr uint32_t kUtf8MaxCodePoint = 0x10FFFF;

// Code point of the character at p; p moves past the character. A sequence cut
// short by the NUL yields the bits read so far and leaves p on the NUL. At the
// NUL itself the result is 0 and p stays where it is.
uint32_t Utf8_DecodeChar(const char*& p);
uint32_t Utf8_DecodeChar(char*& p);

// Writes one to four bytes for the code point; p moves past them. Codes beyond
// kUtf8MaxCodePoint write three bytes carrying their low 16 bits. No
// terminating NUL is written.
void Utf8_EncodeChar(char*& p, uint32_t code);

// Bytes Utf8_EncodeChar writes for the code point.
size_t Utf8_EncodedWidth(uint32_t code);

// Bytes a lead byte announces: 1 below 0x80, 2 when bit 0x20 is clear, 4 from
// 0xF0, else 3. Continuation bytes are not checked.
int32_t Utf8_LeadWidth(uint8_t lead);

// Number of characters: lead bytes met while stepping by the width each lead
// byte announces. 0 for an empty or null text.
int32_t Utf8_Length(const char* text);
