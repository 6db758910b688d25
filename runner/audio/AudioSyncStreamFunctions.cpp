// The audio built-ins of sync groups, streams and the debug switch.
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/internal/AudioDebug.h"
#include "audio/internal/AudioStreams.h"
#include "audio/internal/AudioSyncGroups.h"

namespace {

int32_t Int(int32_t argc, const CTaggedValue* args, int32_t at) { return AudioArg_Rounded(argc, args, at); }

// The loop flag holds only for a number above 0, so a negative one means no looping, whereas
// F_Debug takes any non-zero value as on. When the argument check fails, the result is left as the
// caller set it.
RUNNER_BUILTIN(F_CreateSyncGroup) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_CreateSyncGroup(Int(argc, args, 0) > 0));
}

// One body serves destroy, start, stop, pause and resume. The operation is a template argument, so
// each instantiation is a plain function whose address fits a table row. It writes no result.
template <void (*Operation)(int32_t)>
RUNNER_BUILTIN(F_SyncGroupOperation) {
    if (AudioArg_CheckNumbers(argc, args, 1)) Operation(Int(argc, args, 0));
}

RUNNER_BUILTIN(F_PlayInSyncGroup) {
    if (!AudioArg_CheckNumbers(argc, args, 2)) return;
    TaggedValue_SetReal(&result, Audio_PlayInSyncGroup(Int(argc, args, 0), Int(argc, args, 1)));
}
RUNNER_BUILTIN(F_SyncGroupIsPlaying) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    AudioResult_Bool(result, Audio_SyncGroupIsPlaying(Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_SyncGroupGetTrackPos) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_SyncGroupTrackPosition(Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_SyncGroupDebug) {
    if (AudioArg_CheckNumbers(argc, args, 1)) Audio_SetSyncGroupDebug(Int(argc, args, 0));
}
// The count is tested before args[0] is read, and the kind before its str member is used, so keep
// this order. Both error paths return without touching the result.
RUNNER_BUILTIN(F_CreateStream) {
    if (argc != 1) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    if (args[0].kind != KIND_STRING) {
        Code_Error_Report("Illegal argument type", false);
        return;
    }
    TaggedValue_SetReal(&result, Audio_CreateStream(args[0].str));
}
RUNNER_BUILTIN(F_DestroyStream) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_DestroyStream(AudioArg_Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_Debug) {
    if (AudioArg_CheckNumbers(argc, args, 1)) Audio_SetDebug(Int(argc, args, 0) != 0);
}

// A row's last number must agree with the argument count its handler checks, for example 2 for
// audio_play_in_sync_group and the 2 passed in F_PlayInSyncGroup.
constexpr BuiltinRow kRows[] = {
    {"audio_create_sync_group", &F_CreateSyncGroup, 1},
    {"audio_destroy_sync_group", &F_SyncGroupOperation<&Audio_DestroySyncGroup>, 1},
    {"audio_play_in_sync_group", &F_PlayInSyncGroup, 2},
    {"audio_start_sync_group", &F_SyncGroupOperation<&Audio_StartSyncGroup>, 1},
    {"audio_stop_sync_group", &F_SyncGroupOperation<&Audio_StopSyncGroup>, 1},
    {"audio_pause_sync_group", &F_SyncGroupOperation<&Audio_PauseSyncGroup>, 1},
    {"audio_resume_sync_group", &F_SyncGroupOperation<&Audio_ResumeSyncGroup>, 1},
    {"audio_sync_group_is_playing", &F_SyncGroupIsPlaying, 1},
    {"audio_sync_group_get_track_pos", &F_SyncGroupGetTrackPos, 1},
    {"audio_sync_group_debug", &F_SyncGroupDebug, 1},
    {"audio_create_stream", &F_CreateStream, 1},
    {"audio_destroy_stream", &F_DestroyStream, 1},
    {"audio_debug", &F_Debug, 1},
};

}  // namespace

// The span only views kRows, which has static storage, so it stays valid after the return.
std::span<const BuiltinRow> AudioSyncStreamBuiltins() { return kRows; }
