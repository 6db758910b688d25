// giflib, loaded at the first GIF image decoded instead of at start: the
// game's own pictures are PNG, so most runs never decode a GIF.
#pragma once

#include "core/SharedLibrary.h"

#include <gif_lib.h>

#include <string>

#define TRV2_GIF_FUNCTIONS(X)                                                                               \
    X(DGifOpen) X(DGifCloseFile) X(DGifGetRecordType) X(DGifGetExtension) X(DGifGetExtensionNext)           \
    X(DGifGetImageDesc) X(DGifGetLine) X(DGifGetCode) X(DGifGetCodeNext)

struct GifLibrary {
    TRV2_GIF_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const GifLibrary* GifLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool GifLibrary_Load(const char* file, GifLibrary* out, std::string* why);
