/*
 * Script built-ins that look up, add, replace and delete sounds by index. Each handler reads its
 * arguments through AudioArg_Rounded and writes its answer into `result`. Where both sound lists
 * can serve, Audio_EngineSwitch() picks between the engine's container sounds and the legacy list;
 * the handlers that change sounds do nothing while the switch is on. The table near the end binds
 * script names to handlers, and the registering function passes it on as a whole.
 */
#include "audio/SoundResourceFunctions.h"

#include "audio/internal/AudioBuiltinArgs.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSound.h"
#include "audio/LegacySounds.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

namespace {

constexpr const char* kUndefinedName = "<undefined>";

bool LegacySoundExists(int32_t index) { return LegacySound_Exists(index); }

// The range is tested before the slot is read, and a null slot counts as no sound: with three
// sounds, -1 and 3 are refused without touching the list.
bool EngineSoundExists(int32_t index) {
    const auto& sounds = Audio_ContainerSounds();
    return index >= 0 && index < static_cast<int32_t>(sounds.size()) && sounds[static_cast<size_t>(index)] != nullptr;
}

void F_SoundExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // A missing or non-numeric argument reads as 0, so such a call asks about sound 0.
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    const bool exists = Audio_EngineSwitch() ? EngineSoundExists(index) : LegacySoundExists(index);
    TaggedValue_SetReal(&result, exists ? 1.0 : 0.0);
}

// The two lists differ in ownership: the legacy name is a block this handler must free, and only
// after TaggedValue_SetString has read it, while the engine's name is not freed here.
void F_SoundGetName(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    if (Audio_EngineSwitch()) return TaggedValue_SetString(&result, Audio_GetName(index));
    char* name = LegacySound_Name(index);
    TaggedValue_SetString(&result, name);
    MemoryManager_FreeBlock(name);
}

// sound_get_kind and sound_get_preload read the legacy list whatever the engine.
void F_SoundGetKind(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CSound* sound = LegacySound_Get(AudioArg_Rounded(argc, args, 0));
    // -1 marks an index with no legacy sound.
    TaggedValue_SetReal(&result, sound != nullptr ? sound->kind : -1.0);
}

void F_SoundGetPreload(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const CSound* sound = LegacySound_Get(AudioArg_Rounded(argc, args, 0));
    TaggedValue_SetReal(&result, sound != nullptr ? sound->preload : -1.0);
}

// sound_discard and sound_restore act on the legacy list only.
void F_SoundDiscard(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!Audio_EngineSwitch()) LegacySound_Discard(AudioArg_Rounded(argc, args, 0));
}

void F_SoundRestore(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (!Audio_EngineSwitch()) LegacySound_Restore(AudioArg_Rounded(argc, args, 0));
}

void F_SoundAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // `result` stays as the caller set it.
    if (Audio_EngineSwitch()) return;
    const char* file = argc > 0 && args[0].kind == KIND_STRING ? args[0].str : nullptr;
    // The flag is rounded before the test, halves going to even: 0.5 becomes 0 and is false, 0.6
    // becomes 1 and is true.
    const int32_t added = LegacySound_Add(file, AudioArg_Rounded(argc, args, 1), AudioArg_Rounded(argc, args, 2) > 0);
    TaggedValue_SetReal(&result, added);
}

// Sets the 0 that remains when the caller gives up early. It cannot stop the caller, which must
// test the index itself.
void ReportMissingLegacySound(CTaggedValue& result, int32_t index, const char* message) {
    if (Audio_EngineSwitch()) return;
    TaggedValue_SetReal(&result, 0.0);
    if (!LegacySoundExists(index)) Code_Error_Report(message, false);
}

void F_SoundReplace(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    ReportMissingLegacySound(result, index, "Trying to replace non-existing sound.");
    // Needed because the report above returns nothing; leaving here keeps its 0 as the answer.
    if (Audio_EngineSwitch() || !LegacySoundExists(index)) return;
    const char* file = argc > 1 && args[1].kind == KIND_STRING ? args[1].str : nullptr;
    const bool replaced = LegacySound_Replace(index, file, AudioArg_Rounded(argc, args, 2), AudioArg_Rounded(argc, args, 3) > 0);
    TaggedValue_SetReal(&result, replaced ? 1.0 : 0.0);
}

void F_SoundDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = AudioArg_Rounded(argc, args, 0);
    ReportMissingLegacySound(result, index, "Trying to delete non-existing sound.");
    // Runs for a missing index too, after the report, so LegacySound_Delete's answer replaces the
    // 0.
    if (!Audio_EngineSwitch()) TaggedValue_SetReal(&result, LegacySound_Delete(index) ? 1.0 : 0.0);
}

// Script name, handler, argument count; the count matches the highest argument the handler reads,
// as with sound_replace, which reads 0 to 3.
constexpr BuiltinRow kSoundRows[] = {
    {"sound_name", &F_SoundGetName, 1},
    {"sound_exists", &F_SoundExists, 1},
    {"sound_get_name", &F_SoundGetName, 1},
    {"sound_get_kind", &F_SoundGetKind, 1},
    {"sound_get_preload", &F_SoundGetPreload, 1},
    {"sound_discard", &F_SoundDiscard, 1},
    {"sound_restore", &F_SoundRestore, 1},
    {"sound_add", &F_SoundAdd, 3},
    {"sound_replace", &F_SoundReplace, 4},
    {"sound_delete", &F_SoundDelete, 1},
};

}  // namespace

void Function_Sound_Register() {
    Code_Function_RegisterRows(kSoundRows);
}
