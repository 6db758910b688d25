// string_length, string_char_at, string_ord_at, string_byte_length,
// string_byte_at and string_set_byte_at.
#include "core/NumberConversion.h"
#include "code/RuntimeError.h"
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringResult.h"
#include "core/Utf8.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstring>

namespace {

// The character at a 1-based position (positions below 1 name the first), or
// null past the end. A position argument is a real rounded to nearest.
const char* CharacterAt(const char* text, double position) {
    const int32_t rounded = DoubleToInt32Round(position);
    const int32_t index = rounded > 1 ? rounded - 1 : 0;
    const char* at = Utf8_SkipChars(text, index);
    return (at != nullptr && *at != 0) ? at : nullptr;
}

// string_char_at and string_ord_at take a non-null string and a real.
const char* CharacterAtArguments(int32_t argc, const CTaggedValue* args) {
    if (argc != 2 || !StringArg_IsString(args[0]) || args[0].str == nullptr || !StringArg_IsReal(args[1]))
        return nullptr;
    return CharacterAt(args[0].str, args[1].real);
}

size_t ByteLength(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

}  // namespace

void F_StringLength(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, Utf8_Length(StringArg_Text(argc, args, 0)));
}

// Past the end the result is the null text, not the empty text.
void F_StringCharAt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* at = CharacterAtArguments(argc, args);
    if (at == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    // Decoded and encoded again, as every character the built-ins hand out.
    char bytes[4];
    char* end = bytes;
    Utf8_EncodeChar(end, Utf8_DecodeChar(at));
    StringResult_SetBytes(result, bytes, static_cast<size_t>(end - bytes));
}

void F_StringOrdAt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* at = CharacterAtArguments(argc, args);
    TaggedValue_SetReal(&result, at != nullptr ? static_cast<double>(Utf8_DecodeChar(at)) : -1.0);
}

void F_StringByteLength(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, static_cast<double>(ByteLength(StringArg_Text(argc, args, 0))));
}

// Positions are clamped into the text, so beyond the end reads the last byte;
// bytes are signed (128..255 give -128..-1).
void F_StringByteAt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 2 || !StringArg_IsString(args[0]) || !StringArg_IsReal(args[1])) {
        TaggedValue_SetReal(&result, 0.0);
        return;
    }
    const char* text = args[0].str;
    const size_t length = ByteLength(text);
    if (length == 0) {
        TaggedValue_SetReal(&result, 0.0);
        return;
    }
    const int64_t index =
        std::clamp<int64_t>(int64_t{DoubleToInt32Round(args[1].real)} - 1, 0, static_cast<int64_t>(length) - 1);
    TaggedValue_SetReal(&result, static_cast<double>(static_cast<int8_t>(text[index])));
}

// A copy of the text with one byte replaced by the low byte of the (truncated)
// byte argument; a position outside the text is reported and changes nothing.
void F_StringSetByteAt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StringResult_SetText(result, StringArg_Text(argc, args, 0));
    if (result.str == nullptr) return;
    if (argc != 3 || !StringArg_IsString(args[0]) || !StringArg_IsReal(args[1]) || !StringArg_IsReal(args[2])) return;
    const int64_t index = int64_t{DoubleToInt32Round(args[1].real)} - 1;
    const int64_t length = static_cast<int64_t>(std::strlen(result.str));
    if (index < 0 || index >= length) {
        Code_Error_Report("string_set_byte_at : index beyond end of string", false);
        return;
    }
    result.str[index] = static_cast<char>(DoubleToInt32(args[2].real) & 0xFF);
}
