// UTF-8 text operations beyond one character: comparing, searching, cutting,
// deleting and filtering by characters. Built on the routines of Utf8.h and,
// like them, they never read past a text's terminating NUL.
#pragma once

#include <cstdint>

struct CTaggedValue;

// Compares up to n characters by code point: 0 when they are equal (or both
// texts end together within n), else the code point of a minus that of b at the
// first difference, an ended text reading as 0.
int32_t Utf8_CompareN(const char* a, const char* b, int32_t n);

// The 0-based character index of the first occurrence of needle in haystack;
// -1 when either is null or empty or when there is none.
int32_t Utf8_Find(const char* needle, const char* haystack);

// As Utf8_Find, as bytes: the first match's start (or null) and, through
// matchBytes, how many bytes of the haystack it covers.
const char* Utf8_FindBytes(const char* needle, const char* haystack, int32_t* matchBytes);

// The position of the character `index` (0-based) of text: the NUL when the
// text holds exactly `index` characters, null when it holds fewer (or text is
// null, or index is negative).
const char* Utf8_SkipChars(const char* text, int32_t index);

// Frees the old destination and gives it a new text of count characters of
// text from start (count clipped to what remains; a start beyond the end, a
// negative count or a null text give the empty text). Characters are decoded
// and encoded again.
void Utf8_Substring(char*& destination, const char* text, int32_t start, int32_t count);

// Removes count characters from the 1-based position on, in the string value's
// own text. Nothing happens for a position outside the text, a count of 0 or
// below, or a value that holds no text.
void Utf8_DeleteChars(CTaggedValue* value, int32_t position, int32_t count);

// A new text holding only the characters below 128; null or empty text gives null.
char* Utf8_KeepAscii(const char* text);
