// OpenAL, opened when the sound system starts instead of at process start: the
// library and the sound backends it brings (ALSA, sndio) cost every process
// its mapping and relocation, whether the run played a sound or not.
#pragma once

#include "core/SharedLibrary.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

#define TRV2_OPENAL_FUNCTIONS(X)                                                                              \
    X(alBufferData) X(alDeleteBuffers) X(alDeleteSources) X(alDistanceModel) X(alGenBuffers) X(alGenSources) \
    X(alGetBufferi) X(alGetError) X(alGetSourcef) X(alGetSourcei) X(alIsBuffer) X(alListener3f)               \
    X(alListenerf) X(alListenerfv) X(alSource3f) X(alSourcePause) X(alSourcePlay) X(alSourceQueueBuffers)    \
    X(alSourceStop) X(alSourceUnqueueBuffers) X(alSourcef) X(alSourcei) X(alcCaptureCloseDevice)             \
    X(alcCaptureOpenDevice) X(alcCaptureSamples) X(alcCaptureStart) X(alcCaptureStop) X(alcCloseDevice)      \
    X(alcCreateContext) X(alcDestroyContext) X(alcGetContextsDevice) X(alcGetCurrentContext) X(alcGetError)  \
    X(alcGetIntegerv) X(alcGetString) X(alcMakeContextCurrent) X(alcOpenDevice)

struct OpenAlLibrary {
    TRV2_OPENAL_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

// The library's functions, loaded at the first call (from any thread); null
// when it cannot be loaded, with the loader's reason in `why` when given.
const OpenAlLibrary* OpenAlLibrary_Get(std::string* why = nullptr);

// The same for a library of another file name (the loader's test).
bool OpenAlLibrary_Load(const char* file, OpenAlLibrary* out, std::string* why);

// The library's functions for every call site: when it cannot be loaded (the
// sound start has then said why and turned audio off), functions that do
// nothing and answer no device, no context and no error.
const OpenAlLibrary& OpenAl();
