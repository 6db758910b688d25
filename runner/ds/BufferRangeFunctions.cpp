// The built-ins over byte ranges of a buffer: copies between buffers, filling,
// digests, base64 text and surface read-back.
#include "ds/BufferFunctions.h"

#include "code/RuntimeError.h"
#include "code/StringResult.h"
#include "core/TaggedValue.h"
#include "ds/internal/BufferBuiltinArgs.h"
#include "ds/SurfaceReadback.h"

namespace {

// A digest or text the range operation left in `produced` becomes the result;
// `fallbackText` (when given) stands in when nothing was produced.
void AdoptProducedText(CTaggedValue& result, CTaggedValue& produced, const char* fallbackText) {
    // Ownership splits here. A produced text is handed to StringResult_Take and must not be
    // released afterwards; anything else is released below.
    if (produced.Kind() == KIND_STRING && produced.str != nullptr) {
        StringResult_Take(result, produced.str);
        return;
    }
    TaggedValue_Release(&produced);
    // Without a fallback the result keeps the default that the calling built-in put there.
    if (fallbackText != nullptr) TaggedValue_SetString(&result, fallbackText);
}

using DigestMethod = void (IBuffer::*)(CTaggedValue*, int32_t, int32_t);

// Shared body of the MD5 and SHA-1 built-ins, which differ only in the IBuffer method passed as
// `digest`. The method writes its hex text into a local value, and AdoptProducedText moves that
// into the result.
void DigestBuiltin(CTaggedValue& result, int32_t argc, CTaggedValue* args, DigestMethod digest) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    // Starts undefined so that a digest that returns early, as Md5 and Sha1 do for a buffer of
    // size 0, can be told from one that left a text.
    CTaggedValue produced = TaggedValue_Undefined();
    (buffer->*digest)(&produced, BufferArg_Int(args[1]), BufferArg_Int(args[2]));
    // The fallback replaces the 0 when the digest produced nothing; bad arguments or an unknown
    // handle return earlier and keep the 0.
    AdoptProducedText(result, produced, "");
}

}  // namespace

void F_BufferCopy(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 5, KIND_REAL, KIND_REAL, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    const int32_t sourceHandle = BufferArg_Int(args[0]);
    const int32_t destinationHandle = BufferArg_Int(args[3]);
    // Compared as converted integers and before the lookup, so two equal handles get this message
    // even when no buffer belongs to them.
    if (sourceHandle == destinationHandle) {
        Code_Error_Report("Source and Destination buffers can't be the same", false);
        return;
    }
    IBuffer* source = Buffer_Get(sourceHandle);
    IBuffer* destination = Buffer_Get(destinationHandle);
    // One message covers both lookups, so it is also what a missing destination reports.
    if (source == nullptr || destination == nullptr) {
        Code_Error_Report("Illegal Source Buffer Index", false);
        return;
    }
    // The copy is started on the source, which receives the destination as a pointer. The
    // destination handle is args[3], between the numbers for the source and the last one.
    source->CopyTo(BufferArg_Int(args[1]), BufferArg_Int(args[2]), destination, BufferArg_Int(args[4]));
}

void F_BufferFill(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 5, KIND_REAL, KIND_REAL, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    const int32_t type = BufferArg_Int(args[2]);
    // The value is a real: a text type would take its bits for a text pointer.
    if (Buffer_IsTextType(type)) return;
    // The order changes here: game code gives the type and the value before args[4], while Fill
    // takes args[4] ahead of them. The value is passed by address, as in F_BufferPoke, and has to
    // be a real.
    buffer->Fill(BufferArg_Int(args[1]), BufferArg_Int(args[4]), type, &args[3].real, -1, true);
}

void F_BufferMd5(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    DigestBuiltin(result, argc, args, &IBuffer::Md5);
}

void F_BufferSha1(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    DigestBuiltin(result, argc, args, &IBuffer::Sha1);
}

void F_BufferBase64Encode(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    IBuffer* buffer = BufferArg_FindOrReport(args[0]);
    if (buffer == nullptr) return;
    CTaggedValue produced = TaggedValue_Undefined();
    buffer->Base64Encode(&produced, BufferArg_Int(args[1]), BufferArg_Int(args[2]));
    // No fallback is given, so a buffer of size 0, for which Base64Encode produces nothing, leaves
    // the result at -1 and not at a text.
    AdoptProducedText(result, produced, nullptr);
}

void F_BufferBase64Decode(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 1, KIND_STRING)) return;
    // Base64Decode answers false only for a null text or one whose decoded block would pass the
    // 32-bit limit. For 8 characters the block is 3 * 8 / 4 + 4 = 10 bytes, so the new buffer is
    // offered up to 6 decoded bytes and the zeros behind them.
    BufferResult_NewFilled(result, [&](IBuffer& buffer) { return buffer.Base64Decode(args[0].str, 0, -1); });
}

void F_BufferBase64DecodeExt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_STRING, KIND_REAL)) return;
    // Decodes into an existing buffer from offset args[2] on. The success flag is dropped, so the
    // result is 0 in either case.
    if (IBuffer* buffer = BufferArg_FindOrReport(args[0])) buffer->Base64Decode(args[1].str, BufferArg_Int(args[2]), -1);
}

void F_BufferGetSurface(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 5) {
        Code_Error_Report("Error in buffer_get_surface(): Illegal argument count", false);
        return;
    }
    // The count is tested above, so these five reads stay within args. The kinds must be known
    // before BufferArg_Int converts them.
    for (int32_t i = 0; i < 5; ++i) {
        if (args[i].kind != KIND_REAL) {
            Code_Error_Report("Error in buffer_get_surface(): Illegal argument type", false);
            return;
        }
    }
    IBuffer* buffer = BufferArg_FindOrReport(args[0], "Error in buffer_get_surface(): Illegal Buffer Index");
    if (buffer == nullptr) return;
    const int32_t surface = BufferArg_Int(args[1]);
    // The surface is checked after the buffer, so when both are wrong only the buffer is reported.
    // GetSurface is called only for a surface that exists.
    if (!Surface_Exists(surface)) {
        Code_Error_Report("Error in buffer_get_surface(): surface does not exist", false);
        return;
    }
    // Nothing is taken back from the call, so the result is -1 even after the surface has been
    // read.
    buffer->GetSurface(surface, BufferArg_Int(args[2]), BufferArg_Int(args[3]), BufferArg_Int(args[4]));
}

void F_BufferSetSurface(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    Code_Error_Report("Error in buffer_set_surface(): Not yet implemented.", false);
}
