// The CD audio built-ins and MCI_command.
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/CdAudio.h"

namespace {

// The Cd_ function is a template argument, so this body and the three templates below turn
// functions of one signature into handlers with the table's signature. This one reads no
// arguments, hence the 0 in its rows.
template <bool (*Query)()>
RUNNER_BUILTIN(F_CdFlag) {
    AudioResult_Bool(result, Query());
}
template <int32_t (*Query)()>
RUNNER_BUILTIN(F_CdNumber) {
    TaggedValue_SetReal(&result, Query());
}
template <void (*Action)()>
RUNNER_BUILTIN(F_CdAction) {
    Action();
}
template <void (*Action)(int32_t)>
RUNNER_BUILTIN(F_CdActionWith) {
    Action(AudioArg_Rounded(argc, args, 0));
}
RUNNER_BUILTIN(F_CdTrackLength) { TaggedValue_SetReal(&result, Cd_TrackLength(AudioArg_Rounded(argc, args, 0))); }
RUNNER_BUILTIN(F_CdPlay) { Cd_Play(AudioArg_Rounded(argc, args, 0), AudioArg_Rounded(argc, args, 1)); }
// A missing or non-string argument becomes null, which Mci_Command turns into empty text. The
// reply is a temporary that lives until the end of the statement, so its c_str() is valid only
// during the TaggedValue_SetString call.
RUNNER_BUILTIN(F_MciCommand) {
    const char* text = argc > 0 && args[0].kind == KIND_STRING ? args[0].str : nullptr;
    TaggedValue_SetString(&result, Mci_Command(text).c_str());
}

// A row's count covers the highest argument index its handler reads: cd_play reads 0 and 1, so it
// has 2.
constexpr BuiltinRow kRows[] = {
    {"cd_init", &F_CdAction<&Cd_Init>, 0},
    {"cd_present", &F_CdFlag<&Cd_Present>, 0},
    {"cd_number", &F_CdNumber<&Cd_Number>, 0},
    {"cd_playing", &F_CdFlag<&Cd_Playing>, 0},
    {"cd_paused", &F_CdFlag<&Cd_Paused>, 0},
    {"cd_track", &F_CdNumber<&Cd_Track>, 0},
    {"cd_length", &F_CdNumber<&Cd_Length>, 0},
    {"cd_track_length", &F_CdTrackLength, 1},
    {"cd_position", &F_CdNumber<&Cd_Position>, 0},
    {"cd_track_position", &F_CdNumber<&Cd_TrackPosition>, 0},
    {"cd_play", &F_CdPlay, 2},
    {"cd_stop", &F_CdAction<&Cd_Stop>, 0},
    {"cd_pause", &F_CdAction<&Cd_Pause>, 0},
    {"cd_resume", &F_CdAction<&Cd_Resume>, 0},
    {"cd_set_position", &F_CdActionWith<&Cd_SetPosition>, 1},
    {"cd_set_track_position", &F_CdActionWith<&Cd_SetTrackPosition>, 1},
    {"cd_open_door", &F_CdAction<&Cd_OpenDoor>, 0},
    {"cd_close_door", &F_CdAction<&Cd_CloseDoor>, 0},
    {"MCI_command", &F_MciCommand, 1},
};

}  // namespace

// Views the static table, so callers may keep the span.
std::span<const BuiltinRow> CdBuiltins() { return kRows; }
