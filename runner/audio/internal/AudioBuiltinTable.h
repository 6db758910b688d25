// The rows of the audio built-in family, in the order they are registered: each
// group of the family keeps its rows beside its routines, and one registering
// routine adds them all.
#pragma once

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"

#include <cstdint>
#include <span>

inline void AudioResult_Bool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

std::span<const BuiltinRow> AudioEmitterBuiltins();
std::span<const BuiltinRow> AudioGroupBuiltins();
std::span<const BuiltinRow> AudioBufferBuiltins();
std::span<const BuiltinRow> AudioSyncStreamBuiltins();
std::span<const BuiltinRow> AudioLegacyBuiltins();
std::span<const BuiltinRow> CdBuiltins();
