// The audio built-ins of buffer sounds, play queues and recording.
#include "audio/internal/AudioBufferSounds.h"
#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/internal/AudioBuiltinTable.h"
#include "audio/internal/AudioRecording.h"

namespace {

// Reads argument `at`, counted from 0, as a whole number; the built-ins below convert their
// numeric arguments through it.
int32_t Int(int32_t argc, const CTaggedValue* args, int32_t at) { return AudioArg_Rounded(argc, args, at); }

RUNNER_BUILTIN(F_CreateBufferSound) {
    // The result is set to -1 before the arguments are checked, so a call that fails the check
    // still answers -1 instead of an id.
    TaggedValue_SetReal(&result, -1.0);
    if (!AudioArg_CheckNumbers(argc, args, 6)) return;
    TaggedValue_SetReal(&result, Audio_CreateBufferSound(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2),
                                                         Int(argc, args, 3), Int(argc, args, 4), Int(argc, args, 5)));
}
RUNNER_BUILTIN(F_FreeBufferSound) { TaggedValue_SetReal(&result, Audio_FreeBufferSound(Int(argc, args, 0))); }
RUNNER_BUILTIN(F_CreatePlayQueue) {
    TaggedValue_SetReal(&result, -1.0);
    if (!AudioArg_CheckNumbers(argc, args, 3)) return;
    TaggedValue_SetReal(&result,
                        Audio_CreatePlayQueue(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2)));
}
RUNNER_BUILTIN(F_FreePlayQueue) {
    // A failed check returns before `result` is written, so the script gets whatever value the
    // caller had put there; the built-ins below that check their arguments do the same.
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_FreePlayQueue(Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_QueueSound) {
    // The 4 covers the indexes 0 to 3 read below; the check must pass before any of them is
    // converted.
    if (!AudioArg_CheckNumbers(argc, args, 4)) return;
    TaggedValue_SetReal(&result, Audio_QueueSound(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2),
                                                  Int(argc, args, 3)));
}
RUNNER_BUILTIN(F_GetRecorderCount) { TaggedValue_SetReal(&result, Audio_GetRecorderCount()); }
RUNNER_BUILTIN(F_GetRecorderInfo) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_GetRecorderInfo(Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_StartRecording) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_StartRecording(Int(argc, args, 0)));
}
RUNNER_BUILTIN(F_StopRecording) {
    if (!AudioArg_CheckNumbers(argc, args, 1)) return;
    TaggedValue_SetReal(&result, Audio_StopRecording(Int(argc, args, 0)));
}

// Each row holds the script name, the routine and its argument count. The count has to agree with
// the routine: audio_queue_sound has 4 here, checks 4 numbers and reads indexes 0 to 3, so a
// changed signature means changing all three places.
constexpr BuiltinRow kRows[] = {
    {"audio_create_buffer_sound", &F_CreateBufferSound, 6},
    {"audio_free_buffer_sound", &F_FreeBufferSound, 1},
    {"audio_create_play_queue", &F_CreatePlayQueue, 3},
    {"audio_free_play_queue", &F_FreePlayQueue, 1},
    {"audio_queue_sound", &F_QueueSound, 4},
    {"audio_get_recorder_count", &F_GetRecorderCount, 0},
    {"audio_get_recorder_info", &F_GetRecorderInfo, 1},
    {"audio_start_recording", &F_StartRecording, 1},
    {"audio_stop_recording", &F_StopRecording, 1},
};

}  // namespace

// The span takes its length from the array and points at static storage, so it stays valid after
// the return and a new row needs no change here.
std::span<const BuiltinRow> AudioBufferBuiltins() { return kRows; }
