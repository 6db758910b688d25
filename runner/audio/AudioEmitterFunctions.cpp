// The audio built-ins of emitters, the listener, the master gain and the
// listener masks.
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/internal/AudioEmitters.h"
#include "audio/AudioEngine.h"

namespace {

// For ids, indices and flags: 2.7 reads as 3. A missing argument reads as 0, so it addresses item
// 0 and raises no error.
int32_t Index(int32_t argc, const CTaggedValue* args, int32_t at) { return AudioArg_Rounded(argc, args, at); }
// For positions, gains and the like, which keep their fraction but are narrowed to float.
float Real(int32_t argc, const CTaggedValue* args, int32_t at) { return AudioArg_Float(argc, args, at); }

RUNNER_BUILTIN(F_EmitterCreate) { TaggedValue_SetReal(&result, AudioEmitter_Create()); }
// Like the other setters here, it leaves the result untouched.
RUNNER_BUILTIN(F_EmitterFree) { AudioEmitter_Free(Index(argc, args, 0)); }
RUNNER_BUILTIN(F_EmitterExists) { AudioResult_Bool(result, AudioEmitter_Exists(Index(argc, args, 0))); }
RUNNER_BUILTIN(F_EmitterPosition) {
    AudioEmitter_SetPosition(Index(argc, args, 0), Real(argc, args, 1), Real(argc, args, 2), Real(argc, args, 3));
}
RUNNER_BUILTIN(F_EmitterVelocity) {
    AudioEmitter_SetVelocity(Index(argc, args, 0), Real(argc, args, 1), Real(argc, args, 2), Real(argc, args, 3));
}
RUNNER_BUILTIN(F_EmitterGain) { AudioEmitter_SetGain(Index(argc, args, 0), Real(argc, args, 1)); }
RUNNER_BUILTIN(F_EmitterPitch) { AudioEmitter_SetPitch(Index(argc, args, 0), Real(argc, args, 1)); }
RUNNER_BUILTIN(F_EmitterFalloff) {
    AudioEmitter_SetFalloff(Index(argc, args, 0), Real(argc, args, 1), Real(argc, args, 2), Real(argc, args, 3));
}
RUNNER_BUILTIN(F_EmitterGetGain) { TaggedValue_SetReal(&result, AudioEmitter_GetGain(Index(argc, args, 0))); }
RUNNER_BUILTIN(F_EmitterGetPitch) { TaggedValue_SetReal(&result, AudioEmitter_GetPitch(Index(argc, args, 0))); }

// One routine serves six rows. The number chosen in the table selects x, y, z as 0 to 2 and the
// velocity parts vx, vy, vz as 3 to 5.
template <int32_t Coordinate>
RUNNER_BUILTIN(F_EmitterGetCoordinate) {
    TaggedValue_SetReal(&result, AudioEmitter_GetCoordinate(Index(argc, args, 0), Coordinate));
}

// The first three arguments are rounded to integers; the last is passed on as a full double.
RUNNER_BUILTIN(F_PlaySoundOn) {
    TaggedValue_SetReal(&result, Audio_PlaySound(Index(argc, args, 0), Index(argc, args, 1), Index(argc, args, 2),
                                                 AudioArg_Number(argc, args, 3)));
}
// Arguments 1 to 6 are read as floats, 7 is rounded, and 8 is passed on as a full double. The
// order must match the parameters of Audio_PlaySoundAt.
RUNNER_BUILTIN(F_PlaySoundAt) {
    TaggedValue_SetReal(&result, Audio_PlaySoundAt(Index(argc, args, 0), Real(argc, args, 1), Real(argc, args, 2),
                                                   Real(argc, args, 3), Real(argc, args, 4), Real(argc, args, 5),
                                                   Real(argc, args, 6), Index(argc, args, 7),
                                                   AudioArg_Number(argc, args, 8)));
}
RUNNER_BUILTIN(F_FalloffSetModel) { Audio_SetFalloffModel(Index(argc, args, 0)); }

// The listener rows without an index name listener 0: their values start at
// `first`.
template <int32_t First>
int32_t ListenerOf(int32_t argc, const CTaggedValue* args) {
    // First is both the position of the first value and the sign of whether an index is given.
    // With 0 the values begin at argument 0 and the listener is 0; with 1 argument 0 names the
    // listener and the values begin at argument 1.
    return First == 0 ? 0 : Index(argc, args, 0);
}

template <int32_t First>
RUNNER_BUILTIN(F_ListenerPosition) {
    // For First = 1 this reads the listener from argument 0 and x, y, z from arguments 1, 2 and 3,
    // which is why that row declares four arguments.
    AudioListener_SetPosition(ListenerOf<First>(argc, args), Real(argc, args, First), Real(argc, args, First + 1),
                              Real(argc, args, First + 2));
}
template <int32_t First>
RUNNER_BUILTIN(F_ListenerVelocity) {
    AudioListener_SetVelocity(ListenerOf<First>(argc, args), Real(argc, args, First), Real(argc, args, First + 1),
                              Real(argc, args, First + 2));
}
template <int32_t First>
RUNNER_BUILTIN(F_ListenerOrientation) {
    float values[6];
    // Always fills all six values, with 0 for those not passed, so the array is complete before it
    // is handed on. It reads arguments 0 to 5, or 1 to 6 when an index comes first.
    for (int32_t i = 0; i < 6; ++i) values[i] = Real(argc, args, First + i);
    AudioListener_SetOrientation(ListenerOf<First>(argc, args), values);
}
RUNNER_BUILTIN(F_ListenerGetData) { TaggedValue_SetReal(&result, AudioListener_GetData(Index(argc, args, 0))); }
// The older form without an index: it sets the gain of listener 0, where F_SetMasterGain takes the
// listener as its first argument.
RUNNER_BUILTIN(F_MasterGain) { Audio_SetMasterGain(0, Real(argc, args, 0)); }
RUNNER_BUILTIN(F_SetMasterGain) { Audio_SetMasterGain(Index(argc, args, 0), Real(argc, args, 1)); }
RUNNER_BUILTIN(F_GetMasterGain) { TaggedValue_SetReal(&result, Audio_GetMasterGain(Index(argc, args, 0))); }
// A constant: scripts are told of one listener whatever the engine's state.
RUNNER_BUILTIN(F_GetListenerCount) { TaggedValue_SetReal(&result, 1.0); }
RUNNER_BUILTIN(F_GetListenerInfo) { TaggedValue_SetReal(&result, AudioListener_GetInfo(Index(argc, args, 0))); }
RUNNER_BUILTIN(F_GetListenerMask) { TaggedValue_SetReal(&result, Audio_DefaultListenerMask()); }
RUNNER_BUILTIN(F_SetListenerMask) {
    // The mask is read as a signed integer and then reinterpreted as 32 unsigned bits, so -1
    // selects every bit. The other mask setters do the same.
    Audio_SetDefaultListenerMask(static_cast<uint32_t>(AudioArg_Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_SoundGetListenerMask) {
    // Works on one voice, whereas F_GetListenerMask answers the default mask, which
    // StartQueueVoice, for one, gives to a new voice.
    TaggedValue_SetReal(&result, Audio_GetVoiceListenerMask(AudioArg_Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_SoundSetListenerMask) {
    Audio_SetVoiceListenerMask(AudioArg_Int(argc, args, 0), static_cast<uint32_t>(AudioArg_Int(argc, args, 1)));
}
RUNNER_BUILTIN(F_EmitterGetListenerMask) {
    TaggedValue_SetReal(&result, AudioEmitter_GetListenerMask(AudioArg_Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_EmitterSetListenerMask) {
    AudioEmitter_SetListenerMask(AudioArg_Int(argc, args, 0), static_cast<uint32_t>(AudioArg_Int(argc, args, 1)));
}

// Each row holds the script name, the routine and its argument count. The count must be one more
// than the highest argument index the routine reads: F_ListenerOrientation<0> reads 0 to 5 and
// declares 6, while F_ListenerOrientation<1> reads 0 to 6 and declares 7. When a template
// parameter in a row changes, the count has to change with it.
constexpr BuiltinRow kRows[] = {
    {"audio_emitter_create", &F_EmitterCreate, 0},
    {"audio_emitter_free", &F_EmitterFree, 1},
    {"audio_emitter_exists", &F_EmitterExists, 1},
    {"audio_emitter_position", &F_EmitterPosition, 4},
    {"audio_emitter_velocity", &F_EmitterVelocity, 4},
    {"audio_emitter_gain", &F_EmitterGain, 2},
    {"audio_emitter_pitch", &F_EmitterPitch, 2},
    {"audio_emitter_falloff", &F_EmitterFalloff, 4},
    {"audio_emitter_get_gain", &F_EmitterGetGain, 1},
    {"audio_emitter_get_pitch", &F_EmitterGetPitch, 1},
    {"audio_emitter_get_x", &F_EmitterGetCoordinate<0>, 1},
    {"audio_emitter_get_y", &F_EmitterGetCoordinate<1>, 1},
    {"audio_emitter_get_z", &F_EmitterGetCoordinate<2>, 1},
    {"audio_emitter_get_vx", &F_EmitterGetCoordinate<3>, 1},
    {"audio_emitter_get_vy", &F_EmitterGetCoordinate<4>, 1},
    {"audio_emitter_get_vz", &F_EmitterGetCoordinate<5>, 1},
    {"audio_play_sound_on", &F_PlaySoundOn, 4},
    {"audio_play_sound_at", &F_PlaySoundAt, 9},
    {"audio_falloff_set_model", &F_FalloffSetModel, 1},
    {"audio_listener_position", &F_ListenerPosition<0>, 3},
    {"audio_listener_velocity", &F_ListenerVelocity<0>, 3},
    {"audio_listener_orientation", &F_ListenerOrientation<0>, 6},
    {"audio_listener_set_position", &F_ListenerPosition<1>, 4},
    {"audio_listener_set_velocity", &F_ListenerVelocity<1>, 4},
    {"audio_listener_set_orientation", &F_ListenerOrientation<1>, 7},
    {"audio_listener_get_data", &F_ListenerGetData, 1},
    {"audio_master_gain", &F_MasterGain, 1},
    {"audio_set_master_gain", &F_SetMasterGain, 2},
    {"audio_get_master_gain", &F_GetMasterGain, 1},
    {"audio_get_listener_count", &F_GetListenerCount, 0},
    {"audio_get_listener_info", &F_GetListenerInfo, 1},
    {"audio_get_listener_mask", &F_GetListenerMask, 0},
    {"audio_set_listener_mask", &F_SetListenerMask, 1},
    {"audio_sound_get_listener_mask", &F_SoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", &F_SoundSetListenerMask, 2},
    {"audio_emitter_get_listener_mask", &F_EmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", &F_EmitterSetListenerMask, 2},
};

}  // namespace

// The span only points at kRows, which has static storage, so callers may keep it for the whole
// run.
std::span<const BuiltinRow> AudioEmitterBuiltins() { return kRows; }
