// string_copy, string_delete, string_insert and string_repeat.
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/OutOfMemory.h"
#include "code/RuntimeError.h"
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringResult.h"
#include "core/Utf8.h"
#include "core/Utf8Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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
