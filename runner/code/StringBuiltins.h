// The routines of the text built-ins, grouped by the file that holds them, and
// the replacement engine they share.
#pragma once

#include <cstdint>

struct CTaggedValue;
struct CLiveInstance;

// Conversions between numbers, values and texts.
void F_Real(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_String(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringFormat(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Chr(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_AnsiChar(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_Ord(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Characters and bytes by position.
void F_StringLength(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringCharAt(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringOrdAt(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringByteLength(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* args);
void F_StringByteAt(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringSetByteAt(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                       CTaggedValue* args);

// Cutting, deleting, inserting and repeating.
void F_StringCopy(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringDelete(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringInsert(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringRepeat(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);

// Searching, counting and replacing.
void F_StringPos(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringCount(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringReplace(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringReplaceAll(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* args);

// Case and character filters.
void F_StringLower(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringUpper(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringLetters(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringDigits(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args);
void F_StringLettersDigits(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                           CTaggedValue* args);

// The replacement engine of string_replace (all = false: the first occurrence)
// and string_replace_all. Null text gives the null text; matches never overlap
// and replacement text is never searched again.
void String_ReplaceCore(CTaggedValue& result, const char* text, const char* search, const char* replacement, bool all);
