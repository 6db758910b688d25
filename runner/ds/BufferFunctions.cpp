/*
 * Carries out the built-ins that make, delete, seek, size and resize buffers and move single
 * values, and enters these and the range, file, asynchronous and vertex built-ins into the
 * function table. A handler first puts a default number into its result, then checks its
 * arguments, turns the handle into an IBuffer and calls the method that does the work. A call that
 * stops early therefore leaves the default for game code. Values that are read go through a local
 * value first, and SetResultFromValue then hands them to the result.
 */
#include "ds/BufferFunctions.h"

#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/internal/BufferBuiltinArgs.h"

namespace {

// Upper limit for the alignment in F_BufferCreate: 1 and 1024 are accepted, 0 and 1025 are
// reported. A value in between need not be a power of two to pass.
constexpr int32_t kMaxAlignment = 1024;

// The handle argument checked for its kind and looked up; null after a report.
IBuffer* BufferOfOnlyArgument(int32_t argc, CTaggedValue* args) {
    // The check has to come first, because args[0] may only be read once the count is known to be
    // one. Both ways of failing give null, so callers need a single test.
    if (!Function_CheckArgs(argc, args, 1, KIND_REAL)) return nullptr;
    return BufferArg_FindOrReport(args[0]);
}

// The result takes over the produced value (a text included); its flags stay.
void SetResultFromValue(CTaggedValue& result, const CTaggedValue& produced) {
    // What the result held is released before its bits are overwritten, or a text in it would be
    // lost. Copying i64 carries over the whole payload, be it a real or a pointer. Afterwards the
    // result owns the value, so the caller must not release `produced` as well.
    TaggedValue_Release(&result);
    result.i64 = produced.i64;
    result.kind = produced.kind;
}

}  // namespace

void F_BufferCreate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 3) {
        Code_Error_Report("buffer_create: Illegal argument count", false);
        return;
    }
    if (args[0].kind != KIND_REAL || args[1].kind != KIND_REAL || args[2].kind != KIND_REAL) {
        Code_Error_Report("buffer_create: Illegal argument type", false);
        return;
    }
    const int32_t size = BufferArg_Int(args[0]);
    const int32_t kind = BufferArg_Int(args[1]);
    const int32_t alignment = BufferArg_Int(args[2]);
    // The range tests work on the converted integers, so it is the outcome of BufferArg_Int that
    // counts here. A size of 0 or below never reaches Buffer_Create.
    if (size < 1) {
        Code_Error_Report("buffer_create: Illegal size", false);
        return;
    }
    if (alignment < 1 || alignment > kMaxAlignment) {
        Code_Error_Report("buffer_create: Illegal alignment size", false);
        return;
    }
    // The kind is not tested in this function; Buffer_Create raises the error for one it doesn't
    // know.
    TaggedValue_SetReal(&result, Buffer_Create(size, kind, alignment));
}

void F_BufferDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 1, KIND_REAL)) return;
    const int32_t handle = BufferArg_Int(args[0]);
    // Looked up with Buffer_Get and not BufferArg_FindOrReport, so deleting a handle that has no
    // buffer ends quietly with 0.
    IBuffer* buffer = Buffer_Get(handle);
    if (buffer == nullptr) return;
    // A buffer with a use count above zero stays in the table, since whoever raised the count may
    // still be working with its memory. The delete has to be asked for again once the count is
    // back at zero.
    if (buffer->InUseCount() > 0) {
        Code_Error_Report("Cannot delete buffer, it's in use", false);
        return;
    }
    Buffer_Free(handle);
}

void F_BufferWrite(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 3) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    if (args[0].kind != KIND_REAL || args[1].kind != KIND_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return;
    }
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    const int32_t type = BufferArg_Int(args[1]);
    // The type decides how Write interprets the payload, so the value must match it before the
    // call: a string for a text type, a real for any other. A number given for a text type would
    // otherwise be used as a text pointer.
    const ValueKind needed = Buffer_IsTextType(type) ? KIND_STRING : KIND_REAL;
    if (args[2].Kind() != needed) {
        Code_Error_Report("Wrong fwl type for buffer type", false);
        return;
    }
    // Write's status code replaces the -1. A fast buffer, for example, answers eBufferFastTypeOnly
    // for a type other than eType_U8 and eBufferNoRoom at its end.
    TaggedValue_SetReal(&result, buffer->Write(type, &args[2]));
}

void F_BufferRead(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 2, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    CTaggedValue produced = TaggedValue_Real(0.0);
    // The status code is dropped, so game code can't tell a failed read from a stored zero by the
    // result: a fast buffer at its end also gives 0.
    buffer->Read(BufferArg_Int(args[1]), &produced);
    SetResultFromValue(result, produced);
}

void F_BufferPeek(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    CTaggedValue produced = TaggedValue_Real(0.0);
    // Peek gets the offset before the type, in the order of the script arguments. On a fast buffer
    // an offset outside it leaves the value at 0.
    buffer->Peek(BufferArg_Int(args[1]), BufferArg_Int(args[2]), &produced);
    SetResultFromValue(result, produced);
}

void F_BufferPoke(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 4, KIND_REAL, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    // The type is the third argument here, after the offset, and the value comes last.
    const int32_t type = BufferArg_Int(args[2]);
    // The value is a real: a text type would take its bits for a text pointer.
    if (Buffer_IsTextType(type)) return;
    buffer->Poke(BufferArg_Int(args[1]), type, &args[3].real);
}

void F_BufferSeek(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    // Seek's own answer becomes the result; a failed argument check or an unknown handle leaves
    // the -1.
    TaggedValue_SetReal(&result, buffer->Seek(BufferArg_Int(args[1]), BufferArg_Int(args[2])));
}

void F_BufferGetSize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    // The -1 stays when the helper returns null, which keeps a failed call apart from a real size.
    if (IBuffer* buffer = BufferOfOnlyArgument(argc, args)) TaggedValue_SetReal(&result, buffer->Size());
}

void F_BufferTell(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (IBuffer* buffer = BufferOfOnlyArgument(argc, args)) TaggedValue_SetReal(&result, buffer->Position());
}

void F_BufferResize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 2, KIND_REAL, KIND_REAL)) return;
    // The result is 0 whether or not a buffer was resized.
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) buffer->Resize(BufferArg_Int(args[1]));
}

void F_BufferSizeof(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 1, KIND_REAL)) return;
    // The argument is a value type and not a handle, so no buffer is looked up.
    TaggedValue_SetReal(&result, Buffer_TypeSize(BufferArg_Int(args[0])));
}

void F_BufferGetAddress(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 1) {
        Code_Error_Report("buffer_get_address: Illegal argument count", false);
        return;
    }
    if (args[0].kind != KIND_REAL) {
        Code_Error_Report("buffer_get_address: Illegal argument type", false);
        return;
    }
    // Passes its own message to the lookup, so that the report names the built-in.
    IBuffer* buffer = BufferArg_FindOrReport(args[0], "buffer_get_address: Illegal Buffer Index");
    if (buffer == nullptr) return;
    // Payload and kind are set together, because the result still holds the real 0 from above. The
    // address comes without raising the buffer's use count, so it is good only as long as the
    // buffer keeps that memory.
    result.ptr = buffer->Data();
    result.kind = KIND_POINTER;
}

// The last number of an entry is its argument count and must agree with what the handler checks:
// buffer_copy is entered with 5, and F_BufferCopy asks for five reals. When a parameter is added
// to a built-in, both places have to change.
void RegisterBufferFunctions() {
    Code_Function_Register("buffer_create", F_BufferCreate, 3);
    Code_Function_Register("buffer_delete", F_BufferDelete, 1);
    Code_Function_Register("buffer_write", F_BufferWrite, 3);
    Code_Function_Register("buffer_read", F_BufferRead, 2);
    Code_Function_Register("buffer_peek", F_BufferPeek, 3);
    Code_Function_Register("buffer_poke", F_BufferPoke, 4);
    Code_Function_Register("buffer_seek", F_BufferSeek, 3);
    Code_Function_Register("buffer_save", F_BufferSave, 2);
    Code_Function_Register("buffer_save_ext", F_BufferSaveExt, 4);
    Code_Function_Register("buffer_load", F_BufferLoad, 1);
    Code_Function_Register("buffer_load_ext", F_BufferLoadExt, 3);
    Code_Function_Register("buffer_load_partial", F_BufferLoadPartial, 5);
    Code_Function_Register("buffer_save_async", F_BufferSaveAsync, 4);
    Code_Function_Register("buffer_load_async", F_BufferLoadAsync, 4);
    Code_Function_Register("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1);
    Code_Function_Register("buffer_async_group_end", F_BufferAsyncGroupEnd, 0);
    Code_Function_Register("buffer_async_group_option", F_BufferAsyncGroupOption, 2);
    Code_Function_Register("buffer_copy", F_BufferCopy, 5);
    Code_Function_Register("buffer_fill", F_BufferFill, 5);
    Code_Function_Register("buffer_get_size", F_BufferGetSize, 1);
    Code_Function_Register("buffer_tell", F_BufferTell, 1);
    Code_Function_Register("buffer_resize", F_BufferResize, 2);
    Code_Function_Register("buffer_md5", F_BufferMd5, 3);
    Code_Function_Register("buffer_sha1", F_BufferSha1, 3);
    Code_Function_Register("buffer_base64_encode", F_BufferBase64Encode, 3);
    Code_Function_Register("buffer_base64_decode", F_BufferBase64Decode, 1);
    Code_Function_Register("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3);
    Code_Function_Register("buffer_sizeof", F_BufferSizeof, 1);
    Code_Function_Register("buffer_get_address", F_BufferGetAddress, 1);
    Code_Function_Register("buffer_get_surface", F_BufferGetSurface, 5);
    Code_Function_Register("buffer_set_surface", F_BufferSetSurface, 5);
    Code_Function_Register("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3);
    Code_Function_Register("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5);
    Code_Function_Register("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5);
}
