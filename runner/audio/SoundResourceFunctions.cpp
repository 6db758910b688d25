#include "audio/SoundResourceFunctions.h"

#include "audio/AudioBuiltinArgs.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSound.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/TaggedValue.h"

namespace {

constexpr const char* kUndefinedName = "<undefined>";

// The legacy sound list: the engine switch clear chooses it; it holds no sound
// in this runner, so every index is one without a sound.
bool LegacySoundExists(int32_t) { return false; }

bool EngineSoundExists(int32_t index) {
    const auto& sounds = Audio_ContainerSounds();
    return index >= 0 && index < static_cast<int32_t>(sounds.size()) && sounds[static_cast<size_t>(index)] != nullptr;
}

void F_SoundExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    const bool exists = Audio_EngineSwitch() ? EngineSoundExists(index) : LegacySoundExists(index);
    TaggedValue_SetReal(&result, exists ? 1.0 : 0.0);
}

void F_SoundGetName(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    TaggedValue_SetString(&result, Audio_EngineSwitch() ? Audio_GetName(index) : kUndefinedName);
}

// sound_get_kind and sound_get_preload read the legacy list whatever the engine.
void F_SoundGetLegacyField(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
}

// sound_discard and sound_restore act on an existing legacy sound only.
void F_SoundLegacyOnly(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {}

void F_SoundAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    if (Audio_EngineSwitch()) return;
    // The legacy path that loads sound files is not part of this runner.
    TaggedValue_SetReal(&result, -1.0);
}

void ReportMissingLegacySound(CTaggedValue& result, int32_t index, const char* message) {
    if (Audio_EngineSwitch()) return;
    TaggedValue_SetReal(&result, 0.0);
    if (!LegacySoundExists(index)) Code_Error_Report(message, false);
}

void F_SoundReplace(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    ReportMissingLegacySound(result, AudioArg_Rounded(argc, args, 0), "Trying to replace non-existing sound.");
}

void F_SoundDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    ReportMissingLegacySound(result, AudioArg_Rounded(argc, args, 0), "Trying to delete non-existing sound.");
}

struct SoundRow {
    const char* name;
    BuiltinFn routine;
    int32_t argCount;
};

constexpr SoundRow kSoundRows[] = {
    {"sound_name", &F_SoundGetName, 1},
    {"sound_exists", &F_SoundExists, 1},
    {"sound_get_name", &F_SoundGetName, 1},
    {"sound_get_kind", &F_SoundGetLegacyField, 1},
    {"sound_get_preload", &F_SoundGetLegacyField, 1},
    {"sound_discard", &F_SoundLegacyOnly, 1},
    {"sound_restore", &F_SoundLegacyOnly, 1},
    {"sound_add", &F_SoundAdd, 3},
    {"sound_replace", &F_SoundReplace, 4},
    {"sound_delete", &F_SoundDelete, 1},
};

}  // namespace

void Function_Sound_Register() {
    for (const SoundRow& row : kSoundRows) Code_Function_Register(row.name, row.routine, row.argCount);
}
