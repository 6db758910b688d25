// The buffer built-ins: game code creates, reads, writes, copies, digests,
// saves and loads binary buffers by handle. RegisterBufferFunctions enters them
// into the built-in function table.
#pragma once

#include <cstdint>

#include "code/BuiltinFunctions.h"

void RegisterBufferFunctions();

#define BUFFER_BUILTIN(name) \
    void name(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args)

// Handles, values and positions (BufferFunctions.cpp).
BUFFER_BUILTIN(F_BufferCreate);
BUFFER_BUILTIN(F_BufferDelete);
BUFFER_BUILTIN(F_BufferWrite);
BUFFER_BUILTIN(F_BufferRead);
BUFFER_BUILTIN(F_BufferPeek);
BUFFER_BUILTIN(F_BufferPoke);
BUFFER_BUILTIN(F_BufferSeek);
BUFFER_BUILTIN(F_BufferGetSize);
BUFFER_BUILTIN(F_BufferTell);
BUFFER_BUILTIN(F_BufferResize);
BUFFER_BUILTIN(F_BufferSizeof);
BUFFER_BUILTIN(F_BufferGetAddress);

// Ranges: copy, fill, digests, base64, surfaces (BufferRangeFunctions.cpp).
BUFFER_BUILTIN(F_BufferCopy);
BUFFER_BUILTIN(F_BufferFill);
BUFFER_BUILTIN(F_BufferMd5);
BUFFER_BUILTIN(F_BufferSha1);
BUFFER_BUILTIN(F_BufferBase64Encode);
BUFFER_BUILTIN(F_BufferBase64Decode);
BUFFER_BUILTIN(F_BufferBase64DecodeExt);
BUFFER_BUILTIN(F_BufferGetSurface);
BUFFER_BUILTIN(F_BufferSetSurface);

// Files (BufferFileFunctions.cpp).
BUFFER_BUILTIN(F_BufferSave);
BUFFER_BUILTIN(F_BufferSaveExt);
BUFFER_BUILTIN(F_BufferLoad);
BUFFER_BUILTIN(F_BufferLoadExt);
BUFFER_BUILTIN(F_BufferLoadPartial);

// Asynchronous saves and loads (BufferAsync.cpp).
BUFFER_BUILTIN(F_BufferSaveAsync);
BUFFER_BUILTIN(F_BufferLoadAsync);
BUFFER_BUILTIN(F_BufferAsyncGroupBegin);
BUFFER_BUILTIN(F_BufferAsyncGroupEnd);
BUFFER_BUILTIN(F_BufferAsyncGroupOption);

// Vertex buffers (BufferVertexFunctions.cpp).
BUFFER_BUILTIN(F_BufferCreateFromVertexBuffer);
BUFFER_BUILTIN(F_BufferCreateFromVertexBufferExt);
BUFFER_BUILTIN(F_BufferCopyFromVertexBuffer);

#undef BUFFER_BUILTIN
