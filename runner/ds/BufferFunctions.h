// The buffer built-ins: game code creates, reads, writes, copies, digests,
// saves and loads binary buffers by handle. RegisterBufferFunctions enters them
// into the built-in function table.
#pragma once

#include <cstdint>

#include "code/BuiltinFunctions.h"

void RegisterBufferFunctions();

// Handles, values and positions (BufferFunctions.cpp).
RUNNER_BUILTIN(F_BufferCreate);
RUNNER_BUILTIN(F_BufferDelete);
RUNNER_BUILTIN(F_BufferWrite);
RUNNER_BUILTIN(F_BufferRead);
RUNNER_BUILTIN(F_BufferPeek);
RUNNER_BUILTIN(F_BufferPoke);
RUNNER_BUILTIN(F_BufferSeek);
RUNNER_BUILTIN(F_BufferGetSize);
RUNNER_BUILTIN(F_BufferTell);
RUNNER_BUILTIN(F_BufferResize);
RUNNER_BUILTIN(F_BufferSizeof);
RUNNER_BUILTIN(F_BufferGetAddress);

// Ranges: copy, fill, digests, base64, surfaces (BufferRangeFunctions.cpp).
RUNNER_BUILTIN(F_BufferCopy);
RUNNER_BUILTIN(F_BufferFill);
RUNNER_BUILTIN(F_BufferMd5);
RUNNER_BUILTIN(F_BufferSha1);
RUNNER_BUILTIN(F_BufferBase64Encode);
RUNNER_BUILTIN(F_BufferBase64Decode);
RUNNER_BUILTIN(F_BufferBase64DecodeExt);
RUNNER_BUILTIN(F_BufferGetSurface);
RUNNER_BUILTIN(F_BufferSetSurface);

// Files (BufferFileFunctions.cpp).
RUNNER_BUILTIN(F_BufferSave);
RUNNER_BUILTIN(F_BufferSaveExt);
RUNNER_BUILTIN(F_BufferLoad);
RUNNER_BUILTIN(F_BufferLoadExt);
RUNNER_BUILTIN(F_BufferLoadPartial);

// Asynchronous saves and loads (BufferAsync.cpp).
RUNNER_BUILTIN(F_BufferSaveAsync);
RUNNER_BUILTIN(F_BufferLoadAsync);
RUNNER_BUILTIN(F_BufferAsyncGroupBegin);
RUNNER_BUILTIN(F_BufferAsyncGroupEnd);
RUNNER_BUILTIN(F_BufferAsyncGroupOption);

// Vertex buffers (BufferVertexFunctions.cpp).
RUNNER_BUILTIN(F_BufferCreateFromVertexBuffer);
RUNNER_BUILTIN(F_BufferCreateFromVertexBufferExt);
RUNNER_BUILTIN(F_BufferCopyFromVertexBuffer);
