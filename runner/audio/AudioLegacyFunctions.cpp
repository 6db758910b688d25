// The deprecated music built-ins and the legacy sound built-ins. The legacy
// path is chosen when the engine switch is clear; its sound list holds no sound
// in this runner (sound_add refuses), so every index reports "Sound does not
// exist." and the calls that act on all sounds find nothing to act on.
#include "audio/AudioBuiltinArgs.h"
#include "audio/AudioBuiltinTable.h"
#include "audio/AudioEngine.h"
#include "audio/SoundHardware.h"
#include "core/Console.h"

namespace {

// True when the legacy path is the one in use (engine switch clear, audio on).
bool LegacyPathActive() { return !Audio_EngineSwitch() && !Audio_IsOff(); }

// The legacy sound a call names: there is none to find.
bool LegacySoundFound(int32_t) { return false; }

bool ReportMissing(int32_t index) {
    if (LegacySoundFound(index)) return true;
    Code_Error_Report("Sound does not exist.", false);
    return false;
}

// The rows that load or act on one sound when the legacy path is active.
AUDIO_ROUTINE(F_LegacySoundCall) {
    if (LegacyPathActive()) ReportMissing(AudioArg_Rounded(argc, args, 0));
}

// The three 3D rows that test no switch.
AUDIO_ROUTINE(F_Legacy3dCall) { ReportMissing(AudioArg_Rounded(argc, args, 0)); }

AUDIO_ROUTINE(F_SoundStopAll) {}  // no slot is in use and no music plays on this path
AUDIO_ROUTINE(F_SoundIsPlaying) {
    TaggedValue_SetReal(&result, 0.0);
    if (LegacyPathActive()) ReportMissing(AudioArg_Rounded(argc, args, 0));
}
AUDIO_ROUTINE(F_SoundGlobalVolume) {
    if (!LegacyPathActive()) return;
    if (SoundHardware* hardware = SoundHardware_Get()) hardware->masterVolume = AudioArg_Float(argc, args, 0);
}
AUDIO_ROUTINE(F_NoEffect) {}

template <const char* Message>
AUDIO_ROUTINE(F_Deprecated) {
    g_NormalConsole->Output("%s", Message);
}

constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";
constexpr char kMusicIsPlaying[] = "audio_music_is_playing :: deprecated function\n";

constexpr AudioBuiltin kRows[] = {
    {"audio_play_music", &F_Deprecated<kPlayMusic>, 2},
    {"audio_stop_music", &F_Deprecated<kStopMusic>, 0},
    {"audio_pause_music", &F_Deprecated<kPauseMusic>, 0},
    {"audio_resume_music", &F_Deprecated<kResumeMusic>, 0},
    {"audio_music_gain", &F_Deprecated<kMusicGain>, 2},
    {"audio_music_is_playing", &F_Deprecated<kMusicIsPlaying>, 0},
    {"sound_play", &F_LegacySoundCall, 1},
    {"sound_loop", &F_LegacySoundCall, 1},
    {"sound_stop", &F_LegacySoundCall, 1},
    {"sound_stop_all", &F_SoundStopAll, 0},
    {"sound_isplaying", &F_SoundIsPlaying, 1},
    {"sound_volume", &F_LegacySoundCall, 2},
    {"sound_fade", &F_LegacySoundCall, 3},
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

std::span<const AudioBuiltin> AudioLegacyBuiltins() { return kRows; }
