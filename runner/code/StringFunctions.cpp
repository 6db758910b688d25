// The text built-ins: conversions between numbers, values and texts,
// characters and bytes by position, cutting and inserting, searching and
// replacing, case and character filters, and their registration.
#include "code/StringFunctions.h"

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringResult.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"
#include "core/TaggedValueToString.h"
#include "core/TextRoutines.h"
#include "core/Utf8.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>
#include <wctype.h>

// How the text built-ins look at their arguments: the whole-kind-word tests of
// the strict built-ins, and the lenient readings of the others, where a missing
// argument or one of another kind reads as null text or 0.
inline bool StringArg_IsString(const CTaggedValue& arg) { return arg.kind == KIND_STRING; }
inline bool StringArg_IsReal(const CTaggedValue& arg) { return arg.kind == KIND_REAL; }

// The text of argument `index`, or null when it is missing or not a string.
inline const char* StringArg_Text(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index >= argc || args[index].Kind() != KIND_STRING) return nullptr;
    return args[index].str;
}

// The number of argument `index`: a real as it is, 32- and 64-bit integers
// converted; 0 when the argument is missing or of another kind.
inline double StringArg_Number(int32_t argc, const CTaggedValue* args, int32_t index) {
    return index < argc ? Arg_NumberOf(args[index]).value_or(0.0) : 0.0;
}

// real, string, string_format, chr, ansi_char and ord (with ord_direct).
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

// Codes above 127 are encoded (beyond the four-byte range three bytes carry
// the low 16 bits); 127 and
// below, negative ones too, keep their low seven bits. 0 is the empty text.
void F_Chr(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t code = DoubleToInt32(StringArg_Number(argc, args, 0));
    char bytes[5] = {};  // four bytes of a code point and the terminator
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

// string_length, string_char_at, string_ord_at, string_byte_length,
// string_byte_at and string_set_byte_at.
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

// string_copy, string_delete, string_insert and string_repeat.
namespace {

// Texts are limited by the memory manager's 32-bit block sizes.
constexpr uint64_t kLargestText = 0x7FFFFFFFu;

int32_t RoundedArgument(int32_t argc, const CTaggedValue* args, int32_t index) {
    return DoubleToInt32Round(StringArg_Number(argc, args, index));
}

void ReportCopyOutOfBounds(const char* text, int32_t position, int32_t count) {
    // The message holds game text: measured and formatted as data, never as a format.
    const int length =
        std::snprintf(nullptr, 0, "string_copy(%s, %d, %d): Index is out of bounds", text, position, count);
    std::string message(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(message.data(), message.size(), "string_copy(%s, %d, %d): Index is out of bounds", text, position,
                  count);
    Code_Error_Report(message.c_str(), false);
}

}  // namespace

// Strict: a string and two reals, else the null text. A start exactly at the
// end gives the empty text; a start beyond it is reported.
void F_StringCopy(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (argc != 3 || !StringArg_IsString(args[0]) || !StringArg_IsReal(args[1]) || !StringArg_IsReal(args[2]) ||
        args[0].str == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    const char* text = args[0].str;
    const int32_t position = DoubleToInt32Round(args[1].real);
    const int32_t requested = DoubleToInt32Round(args[2].real);
    const int64_t start = int64_t{std::max(position, 1)} - 1;
    int64_t count = std::max(requested, 0);
    const int64_t length = Utf8_Length(text);
    if (start + count > length) count = length - start;
    if (count < 0) {
        ReportCopyOutOfBounds(text, position, requested);
        StringResult_SetEmpty(result);
        return;
    }
    char* copy = nullptr;
    Utf8_Substring(copy, text, static_cast<int32_t>(start), static_cast<int32_t>(count));
    StringResult_Take(result, copy);
}

void F_StringDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    StringResult_SetText(result, StringArg_Text(argc, args, 0));
    Utf8_DeleteChars(&result, RoundedArgument(argc, args, 1), RoundedArgument(argc, args, 2));
}

// The insertion goes before the character at the position, clamped into the
// text: positions beyond the end append.
void F_StringInsert(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* insertion = StringArg_Text(argc, args, 0);
    const char* text = StringArg_Text(argc, args, 1);
    if (insertion == nullptr || text == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    const int32_t position = RoundedArgument(argc, args, 2);
    const int32_t index = position > 1 ? position - 1 : 0;
    const char* split = Utf8_SkipChars(text, index);
    if (split == nullptr) split = text + std::strlen(text);
    const size_t headBytes = static_cast<size_t>(split - text);
    const size_t insertionBytes = std::strlen(insertion);
    const size_t tailBytes = std::strlen(split);
    char* joined = StringResult_Prepare(result, headBytes + insertionBytes + tailBytes + 1);
    std::memcpy(joined, text, headBytes);
    std::memcpy(joined + headBytes, insertion, insertionBytes);
    std::memcpy(joined + headBytes + insertionBytes, split, tailBytes + 1);
}

// A text repeated `count` (rounded) times; below 1 or an empty text give the null text.
void F_StringRepeat(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* text = StringArg_Text(argc, args, 0);
    const int32_t count = RoundedArgument(argc, args, 1);
    if (text == nullptr || *text == 0 || count < 1) {
        StringResult_SetNull(result);
        return;
    }
    const uint64_t pieceBytes = std::strlen(text);
    const uint64_t totalBytes = pieceBytes * static_cast<uint64_t>(count);
    if (totalBytes > kLargestText) OutOfMemory_Fatal();
    char* repeated = StringResult_Prepare(result, static_cast<size_t>(totalBytes) + 1);
    for (int32_t i = 0; i < count; ++i) std::memcpy(repeated + pieceBytes * static_cast<uint64_t>(i), text, pieceBytes);
    repeated[totalBytes] = '\0';
}

// string_pos, string_count, string_replace and string_replace_all.
void F_StringPos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = Utf8_Find(StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1));
    TaggedValue_SetReal(&result, static_cast<double>(index + 1));
}

// Byte-wise, overlapping matches counted: after a match the search goes on from
// the byte after the match's first byte.
void F_StringCount(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* search = StringArg_Text(argc, args, 0);
    const char* text = StringArg_Text(argc, args, 1);
    double count = 0.0;
    if (search != nullptr && text != nullptr && *search != 0) {
        for (const char* at = std::strstr(text, search); at != nullptr; at = std::strstr(at + 1, search)) ++count;
    }
    TaggedValue_SetReal(&result, count);
}

void String_ReplaceCore(CTaggedValue& result, const char* text, const char* search, const char* replacement, bool all) {
    if (text == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    // The rest is read in place: the argument texts stay untouched, so no copy is needed.
    std::string replaced;
    const char* rest = text;
    while (*rest != 0) {
        int32_t matchBytes = 0;
        const char* match = Utf8_FindBytes(search, rest, &matchBytes);
        if (match == nullptr) break;
        replaced.append(rest, match);
        if (replacement != nullptr) replaced.append(replacement);
        rest = match + matchBytes;
        if (!all) break;
    }
    replaced.append(rest);
    StringResult_SetBytes(result, replaced.data(), replaced.size());
}

void F_StringReplace(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    String_ReplaceCore(result, StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1),
                       StringArg_Text(argc, args, 2), false);
}

void F_StringReplaceAll(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    String_ReplaceCore(result, StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1),
                       StringArg_Text(argc, args, 2), true);
}

// string_lower and string_upper.
namespace {

// The character classes and case mappings of the user's default locale. A
// locale object is used instead of switching the process locale, so other
// threads never see a changed locale. When the default locale knows only ASCII
// letters (the plain "C" locale), the built-in "C.UTF-8" serves, so Latin
// letters beyond ASCII are always mapped.
class CaseLocale {
public:
    CaseLocale() {
        m_locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (m_locale != static_cast<locale_t>(nullptr) && MapsLatinLetters(m_locale)) return;
        if (m_locale != static_cast<locale_t>(nullptr)) freelocale(m_locale);
        m_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (m_locale == static_cast<locale_t>(nullptr))
            m_locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    ~CaseLocale() {
        if (m_locale != static_cast<locale_t>(nullptr)) freelocale(m_locale);
    }
    CaseLocale(const CaseLocale&) = delete;
    CaseLocale& operator=(const CaseLocale&) = delete;

    uint32_t Lower(uint32_t code) const {
        if (m_locale == static_cast<locale_t>(nullptr) || !iswupper_l(static_cast<wint_t>(code), m_locale)) return code;
        return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(code), m_locale));
    }
    uint32_t Upper(uint32_t code) const {
        if (m_locale == static_cast<locale_t>(nullptr) || !iswlower_l(static_cast<wint_t>(code), m_locale)) return code;
        return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(code), m_locale));
    }

private:
    static bool MapsLatinLetters(locale_t locale) { return towlower_l(0xC9, locale) == 0xE9; }  // 'É' -> 'é'

    locale_t m_locale;
};

const CaseLocale& TheCaseLocale() {
    static const CaseLocale locale;
    return locale;
}

// Every character mapped and encoded again; the result is sized in a first
// pass, since a mapping may change a character's encoded length.
template <class Mapping>
void SetMappedText(CTaggedValue& result, const char* text, Mapping map) {
    size_t size = 1;
    for (const char* p = text; *p != 0;) size += Utf8_EncodedWidth(map(Utf8_DecodeChar(p)));
    char* mapped = StringResult_Prepare(result, size);
    char* out = mapped;
    for (const char* p = text; *p != 0;) Utf8_EncodeChar(out, map(Utf8_DecodeChar(p)));
    *out = '\0';
}

using CaseMapping = uint32_t (CaseLocale::*)(uint32_t code) const;

// Strict: one non-null string, else the null text.
void SetCaseMapped(CTaggedValue& result, CaseMapping mapping, int32_t argc, const CTaggedValue* args) {
    if (argc != 1 || !StringArg_IsString(args[0]) || args[0].str == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    const CaseLocale& locale = TheCaseLocale();
    SetMappedText(result, args[0].str, [&locale, mapping](uint32_t code) { return (locale.*mapping)(code); });
}

}  // namespace

void F_StringLower(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetCaseMapped(result, &CaseLocale::Lower, argc, args);
}

void F_StringUpper(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetCaseMapped(result, &CaseLocale::Upper, argc, args);
}

// string_letters, string_digits and string_lettersdigits.
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

// Keeps the bytes `keep` accepts. Working on bytes is working on characters
// here: every byte of a multi-byte character is 128 or above, and those are
// all dropped. Null or empty text gives the null text.
void SetFilteredText(CTaggedValue& result, const char* text, bool (*keep)(char)) {
    if (text == nullptr || *text == 0) {
        StringResult_SetNull(result);
        return;
    }
    char* kept = StringResult_Prepare(result, std::strlen(text) + 1);
    char* out = kept;
    for (const char* p = text; *p != 0; ++p) {
        if (keep(*p)) *out++ = *p;
    }
    *out = '\0';
}

}  // namespace

void F_StringLetters(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetFilteredText(result, StringArg_Text(argc, args, 0), &IsAsciiLetter);
}

// Strict: exactly one string argument, else the null text.
void F_StringDigits(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* text = (argc == 1 && StringArg_IsString(args[0])) ? args[0].str : nullptr;
    SetFilteredText(result, text, &IsAsciiDigit);
}

void F_StringLettersDigits(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetFilteredText(result, StringArg_Text(argc, args, 0), &IsAsciiLetterOrDigit);
}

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
