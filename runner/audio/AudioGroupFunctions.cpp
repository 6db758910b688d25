// The audio built-ins of audio groups.
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"

namespace {

// The group id is the first argument of each function below.
int32_t Group(int32_t argc, const CTaggedValue* args) { return AudioArg_Rounded(argc, args, 0); }

// The refusal is tested here because the group code does not ask: without it a load would read the
// file and start its thread with audio off.
RUNNER_BUILTIN(F_GroupLoad) { AudioResult_Bool(result, !Audio_Refuses() && AudioGroup_StartLoad(Group(argc, args))); }
RUNNER_BUILTIN(F_GroupUnload) { AudioResult_Bool(result, !Audio_Refuses() && AudioGroup_Unload(Group(argc, args))); }
// Answers even when audio refuses, so group 0 still counts as loaded.
RUNNER_BUILTIN(F_GroupIsLoaded) { AudioResult_Bool(result, AudioGroup_IsLoaded(Group(argc, args))); }
RUNNER_BUILTIN(F_GroupLoadProgress) { TaggedValue_SetReal(&result, AudioGroup_LoadProgress(Group(argc, args))); }
RUNNER_BUILTIN(F_GroupName) { TaggedValue_SetString(&result, AudioGroup_Name(Group(argc, args))); }
RUNNER_BUILTIN(F_GroupStopAll) {
    if (!Audio_Refuses()) AudioGroup_StopAll(Group(argc, args));
}
// Arguments that are not three numbers change nothing. Refused audio is caught later, in
// Audio_SetGain.
RUNNER_BUILTIN(F_GroupSetGain) {
    if (!AudioArg_CheckNumbers(argc, args, 3)) return;
    AudioGroup_SetGain(Group(argc, args), AudioArg_Float(argc, args, 1), AudioArg_Rounded(argc, args, 2));
}

constexpr BuiltinRow kRows[] = {
    {"audio_group_load", &F_GroupLoad, 1},
    {"audio_group_unload", &F_GroupUnload, 1},
    {"audio_group_is_loaded", &F_GroupIsLoaded, 1},
    {"audio_group_load_progress", &F_GroupLoadProgress, 1},
    {"audio_group_name", &F_GroupName, 1},
    {"audio_group_stop_all", &F_GroupStopAll, 1},
    {"audio_group_set_gain", &F_GroupSetGain, 3},
};

}  // namespace

// The rows are constant and static, so the span stays valid after the return.
std::span<const BuiltinRow> AudioGroupBuiltins() { return kRows; }
