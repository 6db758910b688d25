// libmpg123, opened at the first MP3 file played instead of at process start.
#pragma once

#include "core/SharedLibrary.h"

#include <mpg123.h>

#include <string>

#define TRV2_MPG123_FUNCTIONS(X)                                                                      \
    X(mpg123_close) X(mpg123_delete) X(mpg123_format) X(mpg123_format_none) X(mpg123_getformat)      \
    X(mpg123_length) X(mpg123_new) X(mpg123_open) X(mpg123_param) X(mpg123_rates) X(mpg123_read)     \
    X(mpg123_scan) X(mpg123_seek) X(mpg123_tell)

struct Mpg123Library {
    TRV2_MPG123_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const Mpg123Library* Mpg123Library_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool Mpg123Library_Load(const char* file, Mpg123Library* out, std::string* why);

// The loaded library, for code that runs only once Mpg123Library_Get answered
// it (a decoder it started).
inline const Mpg123Library& Mpg123() { return *Mpg123Library_Get(); }
