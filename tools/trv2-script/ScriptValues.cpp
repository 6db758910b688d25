/*
 * Converts command-line text into runner values and runner values into printable text.
 */
#include "ScriptValues.h"

#include <cstdlib>

#include "core/MemoryManager.h"

namespace script_command {

CTaggedValue ScriptValues_FromArgument(const char* text) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // The number must take up the whole text: "12" becomes a real, while "12px" and an empty
    // argument become strings.
    if (*text != '\0' && end != nullptr && *end == '\0') return TaggedValue_Real(number);
    CTaggedValue value{};
    value.kind = KIND_STRING;
    value.str = VM_CopyString(text);
    return value;
}

std::string ScriptValues_DisplayText(const CTaggedValue& value) {
    char* buffer = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    TaggedValue_AppendText(&position, &buffer, &capacity, &value);
    // The length comes from the write position; a buffer left null gives an empty text.
    std::string text = buffer != nullptr ? std::string(buffer, static_cast<size_t>(position - buffer)) : "";
    MemoryManager_FreeBlock(buffer);
    return text;
}

}  // namespace script_command
