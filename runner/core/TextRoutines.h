// Small text routines shared across the runner: the '#' line-break rule of
// shown text, trimming, joining into a growing block, and narrowing 16-bit text.
// Texts are NUL-terminated UTF-8 in memory-manager blocks.
#pragma once

#include <cstdint>

// Rewrites text in place for display: '#' becomes a carriage return and "\#"
// becomes '#'. Returns the number of characters left; null text is left alone (0).
int32_t String_ConvertHashNewlines(char* text);

// destination becomes a new copy of source without its leading and trailing
// bytes below 33 read as signed (so bytes of 128 and above count as blanks); the
// old destination text is freed. A null source frees destination and leaves it null.
void String_SetTrimmed(char*& destination, const char* source);

// Joins the non-null, non-empty texts in order into oldBlock, grown to fit (never
// shrunk), and returns the block. A text may be oldBlock itself (or lie inside it):
// it is read as it was before the join, so passing oldBlock first appends the
// others. When every text is empty the result is null and oldBlock is untouched.
char* Common_ConcatStrings(char* oldBlock, const char* s1 = nullptr, const char* s2 = nullptr,
                           const char* s3 = nullptr, const char* s4 = nullptr, const char* s5 = nullptr,
                           const char* s6 = nullptr, const char* s7 = nullptr, const char* s8 = nullptr,
                           const char* s9 = nullptr, const char* s10 = nullptr);

// A new text of the low byte of every 16-bit unit up to the terminating zero unit
// (characters above 255 keep only their low byte). Null gives null.
char* Common_NarrowWideString(const char16_t* text);
