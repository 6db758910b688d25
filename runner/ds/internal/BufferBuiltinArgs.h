// What the buffer built-ins share: reading a handle argument, the handle check
// with its report, and the results they start from.
#pragma once

#include <cstdint>

#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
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

// The result becomes the handle of a new standard buffer that `fill` filled.
// When filling fails the buffer goes again, "Cannot load buffer file" is
// reported and the result is left as it was.
template <typename Fill>
void BufferResult_NewFilled(CTaggedValue& result, Fill fill) {
    const int32_t handle = Buffer_Adopt(new Buffer_Standard());
    if (!fill(*Buffer_Get(handle))) {
        Buffer_Free(handle);
        Code_Error_Report("Cannot load buffer file", false);
        return;
    }
    TaggedValue_SetReal(&result, handle);
}

// Types whose value is a text: a real given for them is never read as one.
inline bool Buffer_IsTextType(int32_t type) {
    return type == eType_String || type == eType_Text;
}
