// The text built-ins of game code (real, string, string_format, chr, ...,
// string_count) and the native-argument entry that compiled code calls with a
// plain text. Positions count characters from 1, except the byte built-ins,
// which count bytes from 1.
#pragma once

// The 25 text built-ins, in their registration order with their argument counts.
void Math_RegisterStringFunctions();

// The code point of the first character; 0 for null or empty text.
double ord_direct(const char* text);
