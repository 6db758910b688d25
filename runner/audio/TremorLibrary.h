// The Tremor Ogg Vorbis decoder (with libogg under it), opened at the first
// Ogg sound decoded or streamed instead of at process start.
#pragma once

#include "core/SharedLibrary.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <string>

#define TRV2_TREMOR_FUNCTIONS(X)                                                                        \
    X(ov_clear) X(ov_info) X(ov_open_callbacks) X(ov_pcm_seek) X(ov_pcm_tell) X(ov_pcm_total) X(ov_raw_seek) \
    X(ov_read) X(ov_time_seek)

struct TremorLibrary {
    TRV2_TREMOR_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const TremorLibrary* TremorLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool TremorLibrary_Load(const char* file, TremorLibrary* out, std::string* why);

// The loaded library, for code that runs only once TremorLibrary_Get answered
// it (a stream it opened).
inline const TremorLibrary& Tremor() { return *TremorLibrary_Get(); }

// Opens a decoder on an open file, which it then owns (closed by ov_clear); on
// failure the file stays the caller's. The decoder lives apart from our C
// library, so the file is read through our own calls.
int Tremor_OpenFile(FILE* file, OggVorbis_File* decoder);
