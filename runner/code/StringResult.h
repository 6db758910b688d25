// How the text built-ins hand back a text: the result value becomes a string
// owning its text, reusing the block it already owns when that is large enough.
#pragma once

#include <cstddef>

struct CTaggedValue;

// The result becomes a string whose text block holds at least `size` bytes;
// the block is returned for the caller to fill (contents undefined, the caller
// writes the terminating NUL).
char* StringResult_Prepare(CTaggedValue& result, size_t size);
// The result becomes a copy of the first `length` bytes of text.
void StringResult_SetBytes(CTaggedValue& result, const char* text, size_t length);
// The result becomes a copy of the text; null text gives the null text.
void StringResult_SetText(CTaggedValue& result, const char* text);
// The result becomes the empty text.
void StringResult_SetEmpty(CTaggedValue& result);
// The result becomes the null text (a string value without text).
void StringResult_SetNull(CTaggedValue& result);
// The result takes ownership of a memory-manager text (null: the null text).
void StringResult_Take(CTaggedValue& result, char* text);
