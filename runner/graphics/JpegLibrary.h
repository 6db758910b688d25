// libjpeg, loaded at the first JPEG image decoded instead of at start: the
// game's own pictures are PNG, so most runs never decode a JPEG.
#pragma once

#include "core/SharedLibrary.h"

#include <cstdio>

#include <jpeglib.h>

#include <string>

#define TRV2_JPEG_FUNCTIONS(X)                                                                             \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_destroy_decompress) X(jpeg_mem_src) X(jpeg_read_header) \
    X(jpeg_start_decompress) X(jpeg_read_scanlines) X(jpeg_finish_decompress)

struct JpegLibrary {
    TRV2_JPEG_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const JpegLibrary* JpegLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool JpegLibrary_Load(const char* file, JpegLibrary* out, std::string* why);
