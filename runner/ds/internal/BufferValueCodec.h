// How one value of a buffer data type becomes bytes and back: little-endian
// integers of the type's width, IEEE floats, and texts as their own bytes.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

struct BufferEncodedValue {
    uint8_t scratch[8];
    const uint8_t* bytes;  // `scratch`, or the text itself for strings and texts
    int64_t count;
};

// payload: the 8 payload bytes of a value (a real, or a text pointer for strings
// and texts; a null text counts as empty). False for 16-bit floats and unknown types.
bool Buffer_EncodeValue(int32_t type, const void* payload, BufferEncodedValue* out);

// Decodes the type's width of bytes into a real. False for 16-bit floats, strings,
// texts and unknown types; `out` is left alone then.
bool Buffer_DecodeValue(int32_t type, const uint8_t* bytes, CTaggedValue* out);

// The real held in the 8 payload bytes of a value.
double Buffer_PayloadReal(const void* payload);

// The low 8 bits of a real truncated toward zero: the byte of the u8, s8 and fast types.
uint8_t Buffer_ByteOf(double value);
