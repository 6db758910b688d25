#include "code/StringFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/StringBuiltins.h"

void Math_RegisterStringFunctions() {
    Code_Function_Register("real", &F_Real, 1);
    Code_Function_Register("string", &F_String, 1);
    Code_Function_Register("string_format", &F_StringFormat, 3);
    Code_Function_Register("chr", &F_Chr, 1);
    Code_Function_Register("ansi_char", &F_AnsiChar, 1);
    Code_Function_Register("ord", &F_Ord, 1);
    Code_Function_Register("string_length", &F_StringLength, 1);
    Code_Function_Register("string_pos", &F_StringPos, 2);
    Code_Function_Register("string_copy", &F_StringCopy, 3);
    Code_Function_Register("string_char_at", &F_StringCharAt, 2);
    Code_Function_Register("string_ord_at", &F_StringOrdAt, 2);
    Code_Function_Register("string_byte_length", &F_StringByteLength, 1);
    Code_Function_Register("string_byte_at", &F_StringByteAt, 2);
    Code_Function_Register("string_set_byte_at", &F_StringSetByteAt, 3);
    Code_Function_Register("string_delete", &F_StringDelete, 3);
    Code_Function_Register("string_insert", &F_StringInsert, 3);
    Code_Function_Register("string_lower", &F_StringLower, 1);
    Code_Function_Register("string_upper", &F_StringUpper, 1);
    Code_Function_Register("string_repeat", &F_StringRepeat, 2);
    Code_Function_Register("string_letters", &F_StringLetters, 1);
    Code_Function_Register("string_digits", &F_StringDigits, 1);
    Code_Function_Register("string_lettersdigits", &F_StringLettersDigits, 1);
    Code_Function_Register("string_replace", &F_StringReplace, 3);
    Code_Function_Register("string_replace_all", &F_StringReplaceAll, 3);
    Code_Function_Register("string_count", &F_StringCount, 2);
}
