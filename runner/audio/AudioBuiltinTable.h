// The rows of the audio built-in family, in the order they are registered: each
// group of the family keeps its rows beside its routines, and one registering
// routine adds them all.
#pragma once

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"

#include <cstdint>
#include <span>

struct AudioBuiltin {
    const char* name;
    BuiltinFn routine;
    int32_t argCount;
};

// The signature every audio routine has.
#define AUDIO_ROUTINE(Name) \
    void Name(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args)

inline void AudioResult_Bool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

std::span<const AudioBuiltin> AudioEmitterBuiltins();
std::span<const AudioBuiltin> AudioGroupBuiltins();
std::span<const AudioBuiltin> AudioBufferBuiltins();
std::span<const AudioBuiltin> AudioSyncStreamBuiltins();
std::span<const AudioBuiltin> AudioLegacyBuiltins();
std::span<const AudioBuiltin> CdBuiltins();
