// real, string, string_format, chr, ansi_char and ord (with ord_direct).
#include "code/ArgReaders.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringFunctions.h"
#include "code/StringResult.h"
#include "core/TaggedValueToString.h"
#include "core/TextRoutines.h"
#include "core/Utf8.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// string_format bounds: a negative width would turn into printf's left-justify
// flag, and huge counts would only make huge texts.
constexpr int32_t kFormatMaxDecimals = 100;
constexpr int32_t kFormatMaxWidth = 4096;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// The decimal number at the start of text: an optional sign, digits, an
// optional point with digits, an optional exponent. The end of the number is
// returned, or text itself when there is no digit.
const char* DecimalNumberEnd(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    p = SkipDigits(p);
    bool anyDigit = p != digits;
    if (*p == '.') {
        const char* fraction = p + 1;
        const char* afterFraction = SkipDigits(fraction);
        anyDigit = anyDigit || afterFraction != fraction;
        p = afterFraction;
    }
    if (!anyDigit) return text;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        const char* afterExponent = SkipDigits(exponent);
        if (afterExponent != exponent) p = afterExponent;
    }
    return p;
}

// Reads with '.' as the decimal point whatever the process locale is. Only the
// decimal form is read: the library would also take "0x10" as hexadecimal.
double ReadDecimalNumber(const char* text) {
    const char* end = DecimalNumberEnd(text);
    if (end == text) return 0.0;
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string number(text, end);
    return strtod_l(number.c_str(), nullptr, cLocale);
}

// The number a text spells: its ASCII characters, trimmed, read as a decimal.
double NumberOfText(const char* text) {
    if (text == nullptr) return 0.0;
    char* ascii = Utf8_KeepAscii(text);
    char* trimmed = nullptr;
    String_SetTrimmed(trimmed, ascii);
    MemoryManager_FreeBlock(ascii);
    const double number = (trimmed != nullptr && *trimmed != 0) ? ReadDecimalNumber(trimmed) : 0.0;
    MemoryManager_FreeBlock(trimmed);
    return number;
}

double FirstCodePoint(const char* text) {
    if (text == nullptr) return 0.0;
    const char* p = text;
    return static_cast<double>(Utf8_DecodeChar(p));
}

}  // namespace

// A real comes back unchanged; 32- and 64-bit integers give their number; any
// other kind is read as a text, a non-text as the null text (0).
void F_Real(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc >= 1) {
        const ValueKind kind = args[0].Kind();
        if (kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64) {
            TaggedValue_SetReal(&result, StringArg_Number(argc, args, 0));
            return;
        }
    }
    TaggedValue_SetReal(&result, NumberOfText(StringArg_Text(argc, args, 0)));
}

void F_String(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc < 1) {
        StringResult_SetEmpty(result);
        return;
    }
    StringResult_Take(result, TaggedValue_ToNewString(&args[0]));
}

// The number in fixed notation with `decimals` digits after the point,
// right-aligned in at least total + decimals characters. Negative counts are 0;
// decimals are bounded by 100 and the width by 4096.
void F_StringFormat(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc >= 1 && args[0].Kind() == KIND_STRING) {
        StringResult_SetText(result, args[0].str);
        return;
    }
    const double value = argc >= 1 ? Arg_ReadReal(args, 0) : 0.0;
    const int32_t total = argc >= 2 ? Arg_ReadInt(args, 1) : 0;
    const int32_t decimals = std::clamp(argc >= 3 ? Arg_ReadInt(args, 2) : 0, 0, kFormatMaxDecimals);
    const int32_t width =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{total} + decimals, 0, int64_t{kFormatMaxWidth}));
    // Measured first: fixed notation of large numbers runs to hundreds of digits.
    const int length = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    const size_t size = static_cast<size_t>(std::max(length, 0)) + 1;
    char* text = StringResult_Prepare(result, size);
    std::snprintf(text, size, "%*.*f", width, decimals, value);
}

// Codes above 127 are encoded (three bytes carry the low 16 bits); 127 and
// below, negative ones too, keep their low seven bits. 0 is the empty text.
void F_Chr(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t code = DoubleToInt32(StringArg_Number(argc, args, 0));
    char bytes[4] = {};
    char* end = bytes;
    if (code > 127)
        Utf8_EncodeChar(end, static_cast<uint32_t>(code));
    else
        *end++ = static_cast<char>(code & 0x7F);
    *end = '\0';
    StringResult_SetText(result, bytes);
}

// One byte, not encoded: the low byte of the rounded number.
void F_AnsiChar(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t code = DoubleToInt32Round(StringArg_Number(argc, args, 0));
    const char bytes[2] = {static_cast<char>(code & 0xFF), '\0'};
    StringResult_SetText(result, bytes);
}

double ord_direct(const char* text) { return FirstCodePoint(text); }

void F_Ord(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, ord_direct(StringArg_Text(argc, args, 0)));
}
