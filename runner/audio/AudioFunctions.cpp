// The audio engine's built-ins. Each sets its default result, reads its
// arguments (identifiers, flags and times rounded to the nearest integer,
// gains, pitches, positions and priorities as reals) and calls the engine.
#include "audio/AudioFunctions.h"

#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/AudioEngine.h"
#include "audio/internal/AudioGain.h"
#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"

namespace {

// Script code sees a truth value as a real, so the answer becomes 1.0 or 0.0.
void SetBool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

// Reports the engine switch alone. With audio off but the switch set it still answers 1, although
// the play operations then refuse.
void F_AudioSystem(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    SetBool(result, Audio_EngineSwitch());
}

void F_AudioPlaySound(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (!Function_CheckArgs(argc, args, 3, KIND_REAL, KIND_REAL, KIND_REAL)) return;
    TaggedValue_SetReal(&result, Audio_PlaySimpleSound(AudioArg_Rounded(argc, args, 0), AudioArg_Number(argc, args, 1),
                                                       AudioArg_Rounded(argc, args, 2)));
}

// The id may name a sound or a voice; the engine tells them apart by its range, so nothing is
// sorted out here. The result is 0 whether or not something was stopped.
void F_AudioStopSound(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_StopSound(AudioArg_Rounded(argc, args, 0));
}

void F_AudioPauseSound(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_Pause(AudioArg_Rounded(argc, args, 0));
}

void F_AudioResumeSound(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_Resume(AudioArg_Rounded(argc, args, 0));
}

void F_AudioPauseAll(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_PauseAll();
}

void F_AudioResumeAll(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_ResumeAll();
}

// Passing false asks for the soft stop, the same kind audio_stop_sound gives, and not the
// immediate one.
void F_AudioStopAll(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_StopAll(false);
}

// No default is stored first, since there is no early return and the engine's answer always sets
// the result.
void F_AudioIsPlaying(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetBool(result, Audio_IsPlaying(AudioArg_Rounded(argc, args, 0)));
}

void F_AudioIsPaused(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetBool(result, Audio_IsPaused(AudioArg_Rounded(argc, args, 0)));
}

void F_AudioExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetBool(result, Audio_Exists(AudioArg_Rounded(argc, args, 0)));
}

// The integer answer is widened to a real; -1 means refused or no record, so a script must not
// read it as a truth value.
void F_AudioGetType(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, Audio_GetType(AudioArg_Rounded(argc, args, 0)));
}

// The text is never null for an unknown id: the engine answers "<undefined>" instead.
void F_AudioGetName(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetString(&result, Audio_GetName(AudioArg_Rounded(argc, args, 0)));
}

// The count is passed on as rounded; the limits are applied by the engine, so a request of 0 or 1
// ends up as at least 2.
void F_AudioChannelNum(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_SetChannelCount(AudioArg_Rounded(argc, args, 0));
}

// The third argument is the fade time in milliseconds. A 0 sets the gain at once, anything else
// spreads the change over steps counted in room frames.
void F_AudioSoundGain(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_SetGain(AudioArg_Rounded(argc, args, 0), AudioArg_Float(argc, args, 1), AudioArg_Rounded(argc, args, 2));
}

// The engine clamps the pitch before storing it, so reading it back can give a different number
// than was passed.
void F_AudioSoundPitch(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_SetPitch(AudioArg_Rounded(argc, args, 0), AudioArg_Float(argc, args, 1));
}

// Gives 0 when audio refuses or the id names nothing, which a script cannot tell from a real gain
// of 0. During a fade it is the gain reached so far, not the target.
void F_AudioSoundGetGain(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, Audio_GetGain(AudioArg_Rounded(argc, args, 0)));
}

// An unknown id or refused audio reads as pitch 1, the neutral value, unlike the gain, which reads
// as 0.
void F_AudioSoundGetPitch(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, Audio_GetPitch(AudioArg_Rounded(argc, args, 0)));
}

// The length is in seconds; -1 stands for an unknown sound, refused audio or a buffer whose format
// could not be read.
void F_AudioSoundLength(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, Audio_SoundLength(AudioArg_Rounded(argc, args, 0)));
}

// The position is in seconds. For a sound id it sets where later voices start, for a voice id it
// moves the voice that is playing.
void F_AudioSoundSetTrackPosition(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                  CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    Audio_SetTrackPosition(AudioArg_Rounded(argc, args, 0), AudioArg_Float(argc, args, 1));
}

// Mirrors the setter: a sound id gives its stored start offset, a voice id the place its source
// has reached.
void F_AudioSoundGetTrackPosition(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                  CTaggedValue* args) {
    TaggedValue_SetReal(&result, Audio_GetTrackPos(AudioArg_Rounded(argc, args, 0)));
}

// The number in each row is the count of arguments its function reads, so it must change together
// with the function: audio_sound_gain reads indexes 0 to 2 and has 3.
constexpr BuiltinRow kEngineBuiltins[] = {
    {"audio_system", &F_AudioSystem, 0},
    {"audio_play_sound", &F_AudioPlaySound, 3},
    {"audio_stop_sound", &F_AudioStopSound, 1},
    {"audio_pause_sound", &F_AudioPauseSound, 1},
    {"audio_resume_sound", &F_AudioResumeSound, 1},
    {"audio_pause_all", &F_AudioPauseAll, 0},
    {"audio_resume_all", &F_AudioResumeAll, 0},
    {"audio_stop_all", &F_AudioStopAll, 0},
    {"audio_is_playing", &F_AudioIsPlaying, 1},
    {"audio_is_paused", &F_AudioIsPaused, 1},
    {"audio_exists", &F_AudioExists, 1},
    {"audio_get_type", &F_AudioGetType, 1},
    {"audio_get_name", &F_AudioGetName, 1},
    {"audio_channel_num", &F_AudioChannelNum, 1},
    {"audio_sound_gain", &F_AudioSoundGain, 3},
    {"audio_sound_pitch", &F_AudioSoundPitch, 2},
    {"audio_sound_get_gain", &F_AudioSoundGetGain, 1},
    {"audio_sound_get_pitch", &F_AudioSoundGetPitch, 1},
    {"audio_sound_length", &F_AudioSoundLength, 1},
    {"audio_sound_set_track_position", &F_AudioSoundSetTrackPosition, 2},
    {"audio_sound_get_track_position", &F_AudioSoundGetTrackPosition, 1},
};

}  // namespace

// Registers one table after another. The order of the groups, and of the rows within them, is the
// registration order, so add new rows with that in mind.
void RegisterAudioFunctions() {
    const std::span<const BuiltinRow> groups[] = {
        kEngineBuiltins,     AudioEmitterBuiltins(),    AudioGroupBuiltins(), AudioBufferBuiltins(),
        AudioSyncStreamBuiltins(), AudioLegacyBuiltins(), CdBuiltins(),
    };
    for (const std::span<const BuiltinRow> group : groups) Code_Function_RegisterRows(group);
}
