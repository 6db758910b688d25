// string_letters, string_digits and string_lettersdigits.
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringResult.h"

#include <cstring>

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
