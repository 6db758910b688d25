// What the buffer built-ins share: reading a handle argument, the handle check
// with its report, and the results they start from.
#pragma once

#include <cstdint>

#include "core/NumberConversion.h"
#include "core/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/BufferHandles.h"

inline constexpr char kIllegalBufferIndex[] = "Illegal Buffer Index";

// An argument already checked to be a real, truncated toward zero.
inline int32_t BufferArg_Int(const CTaggedValue& argument) {
    return DoubleToInt32(argument.real);
}

// The buffer of a handle argument, or null after a non-fatal report of `message`.
inline IBuffer* BufferArg_FindOrReport(const CTaggedValue& argument, const char* message = kIllegalBufferIndex) {
    IBuffer* buffer = Buffer_Get(BufferArg_Int(argument));
    if (buffer == nullptr) Code_Error_Report(message, false);
    return buffer;
}

// The result takes ownership of a managed text.
inline void BufferResult_AdoptText(CTaggedValue& result, char* text) {
    TaggedValue_Release(&result);
    result.str = text;
    result.kind = KIND_STRING;
}

// Types whose value is a text: a real given for them is never read as one.
inline bool Buffer_IsTextType(int32_t type) {
    return type == eType_String || type == eType_Text;
}
