// The deprecated music built-ins and the legacy sound built-ins. The legacy
// path is chosen when the engine switch is clear; its sounds come from
// sound_add. Effects, panning and 3D settings have no effect on this path.
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/AudioEngine.h"
#include "audio/SoundHardware.h"
#include "audio/LegacySounds.h"
#include "core/Console.h"

namespace {

// True when the legacy path is the one in use (engine switch clear, audio on).
bool LegacyPathActive() { return !Audio_EngineSwitch() && !Audio_IsOff(); }

bool LegacySoundFound(int32_t index) { return LegacySound_Exists(index); }

bool ReportMissing(int32_t index) {
    if (LegacySoundFound(index)) return true;
    Code_Error_Report("Sound does not exist.", false);
    return false;
}

// The rows that load or act on one sound when the legacy path is active.
RUNNER_BUILTIN(F_LegacySoundCall) {
    if (LegacyPathActive()) ReportMissing(AudioArg_Rounded(argc, args, 0));
}

// The three 3D rows that test no switch.
RUNNER_BUILTIN(F_Legacy3dCall) { ReportMissing(AudioArg_Rounded(argc, args, 0)); }

// The sound a row acts on, when the legacy path is active and it exists.
int32_t ActiveSound(int32_t argc, CTaggedValue* args) {
    if (!LegacyPathActive()) return -1;
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    return ReportMissing(index) ? index : -1;
}

RUNNER_BUILTIN(F_SoundPlay) {
    if (const int32_t sound = ActiveSound(argc, args); sound >= 0) LegacySound_Play(sound, false);
}
RUNNER_BUILTIN(F_SoundLoop) {
    if (const int32_t sound = ActiveSound(argc, args); sound >= 0) LegacySound_Play(sound, true);
}
RUNNER_BUILTIN(F_SoundStop) {
    if (const int32_t sound = ActiveSound(argc, args); sound >= 0) LegacySound_Stop(sound);
}
RUNNER_BUILTIN(F_SoundVolume) {
    if (const int32_t sound = ActiveSound(argc, args); sound >= 0)
        LegacySound_SetVolume(sound, AudioArg_Float(argc, args, 1), 0);
}
RUNNER_BUILTIN(F_SoundFade) {
    if (const int32_t sound = ActiveSound(argc, args); sound >= 0)
        LegacySound_SetVolume(sound, AudioArg_Float(argc, args, 1), AudioArg_Rounded(argc, args, 2));
}
RUNNER_BUILTIN(F_SoundStopAll) {
    if (LegacyPathActive()) LegacySound_StopAll();
}
RUNNER_BUILTIN(F_SoundIsPlaying) {
    const int32_t sound = ActiveSound(argc, args);
    TaggedValue_SetReal(&result, sound >= 0 && LegacySound_IsPlaying(sound) ? 1.0 : 0.0);
}
RUNNER_BUILTIN(F_SoundGlobalVolume) {
    if (!LegacyPathActive()) return;
    LegacySound_SetMasterVolume(AudioArg_Float(argc, args, 0));
}
RUNNER_BUILTIN(F_NoEffect) {}

template <const char* Message>
RUNNER_BUILTIN(F_Deprecated) {
    g_NormalConsole->Output("%s", Message);
}

constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";
constexpr char kMusicIsPlaying[] = "audio_music_is_playing :: deprecated function\n";

constexpr BuiltinRow kRows[] = {
    {"audio_play_music", &F_Deprecated<kPlayMusic>, 2},
    {"audio_stop_music", &F_Deprecated<kStopMusic>, 0},
    {"audio_pause_music", &F_Deprecated<kPauseMusic>, 0},
    {"audio_resume_music", &F_Deprecated<kResumeMusic>, 0},
    {"audio_music_gain", &F_Deprecated<kMusicGain>, 2},
    {"audio_music_is_playing", &F_Deprecated<kMusicIsPlaying>, 0},
    {"sound_play", &F_SoundPlay, 1},
    {"sound_loop", &F_SoundLoop, 1},
    {"sound_stop", &F_SoundStop, 1},
    {"sound_stop_all", &F_SoundStopAll, 0},
    {"sound_isplaying", &F_SoundIsPlaying, 1},
    {"sound_volume", &F_SoundVolume, 2},
    {"sound_fade", &F_SoundFade, 3},
    {"sound_global_volume", &F_SoundGlobalVolume, 1},
    {"sound_pan", &F_LegacySoundCall, 2},
    {"sound_background_tempo", &F_NoEffect, 1},
    {"sound_set_search_directory", &F_NoEffect, 1},
    {"sound_effect_set", &F_LegacySoundCall, 2},
    {"sound_effect_chorus", &F_LegacySoundCall, 8},
    {"sound_effect_compressor", &F_LegacySoundCall, 7},
    {"sound_effect_echo", &F_LegacySoundCall, 6},
    {"sound_effect_flanger", &F_LegacySoundCall, 8},
    {"sound_effect_gargle", &F_LegacySoundCall, 3},
    {"sound_effect_equalizer", &F_LegacySoundCall, 4},
    {"sound_effect_reverb", &F_LegacySoundCall, 5},
    {"sound_3d_set_sound_position", &F_LegacySoundCall, 4},
    {"sound_3d_set_sound_velocity", &F_Legacy3dCall, 4},
    {"sound_3d_set_sound_distance", &F_Legacy3dCall, 3},
    {"sound_3d_set_sound_cone", &F_Legacy3dCall, 7},
};

}  // namespace

std::span<const BuiltinRow> AudioLegacyBuiltins() { return kRows; }
