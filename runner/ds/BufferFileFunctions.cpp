// The built-ins that save buffers to files and load files into buffers, at once
// (the asynchronous forms are in BufferAsync.cpp). File names go through the
// save-area rules of the buffer's range operations.
#include "ds/BufferFunctions.h"

#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/internal/BufferBuiltinArgs.h"

void F_BufferSave(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 2, KIND_REAL, KIND_STRING)) return;
    // Save's success flag is dropped here, so the result is 0 whether or not the file was written.
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) buffer->Save(args[1].str, 0, buffer->Size());
}

void F_BufferSaveExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 4, KIND_REAL, KIND_STRING, KIND_REAL, KIND_REAL)) return;
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) {
        buffer->Save(args[1].str, BufferArg_Int(args[2]), BufferArg_Int(args[3]));
    }
}

void F_BufferLoad(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 1, KIND_STRING)) return;
    // The lambda passes Load's flag on to BufferResult_NewFilled: false for a web address or a
    // file that gave no bytes. The -1 set above remains when the argument check fails.
    BufferResult_NewFilled(result, [&](IBuffer& buffer) { return buffer.Load(args[0].str, 0, -1, 0); });
}

void F_BufferLoadExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_STRING, KIND_REAL)) return;
    // Load takes the source offset, the count and then the destination offset, so the third script
    // argument goes last and the file is read from its byte 0.
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) buffer->Load(args[1].str, 0, -1, BufferArg_Int(args[2]));
}

void F_BufferLoadPartial(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 5, KIND_REAL, KIND_STRING, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) {
        // Here args[2] is the offset in the file, args[3] the byte count and args[4] the place in
        // the buffer where the bytes land.
        buffer->Load(args[1].str, BufferArg_Int(args[2]), BufferArg_Int(args[3]), BufferArg_Int(args[4]));
    }
}
