// ALUT (sound file images into OpenAL buffers), opened with OpenAL when the
// sound system starts instead of at process start.
#pragma once

#include "core/SharedLibrary.h"

#include <AL/alut.h>

#include <string>

#define TRV2_ALUT_FUNCTIONS(X) \
    X(alutCreateBufferFromFileImage) X(alutExit) X(alutGetError) X(alutGetErrorString) X(alutInitWithoutContext)

struct AlutLibrary {
    TRV2_ALUT_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const AlutLibrary* AlutLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool AlutLibrary_Load(const char* file, AlutLibrary* out, std::string* why);

// The library's functions for every call site; when it cannot be loaded (audio
// is then off), functions that do nothing and answer no buffer and no error.
const AlutLibrary& Alut();
