/*
 * Loads and unloads groups of sounds while the game runs. The group table comes from the game
 * data, and the sound lists must be built after it, because a group without sounds refuses to
 * load. A load reads the group's file at once, then a thread prepares its sounds one by one; an
 * unload soft-stops the voices and waits for them to end. Both are finished by AudioGroup_Tick,
 * which moves the state on and, for a load, posts the async event.
 */
#include "audio/AudioGroups.h"

#include "audio/AudioEngine.h"
#include "audio/internal/AudioGain.h"
#include "audio/AudioSound.h"
#include "audio/SoundChunks.h"
#include "audio/SoundPreparation.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A group's index is its id. The groups are held by pointer because a loader thread keeps the
// address of its group, which must not move when the table grows.
std::vector<std::unique_ptr<AudioGroup>> g_Groups;

AudioGroup* GroupAt(int32_t group) {
    if (group < 0 || group >= static_cast<int32_t>(g_Groups.size())) return nullptr;
    return g_Groups[static_cast<size_t>(group)].get();
}

// The name of the group entry at `entry`: false when the entry or its text
// lies outside the container (a reference 0 is no name).
bool EntryName(const ContainerView& container, uint32_t entry, std::string* name) {
    uint32_t text = 0;
    if (container.Record(entry, kAudioGroupEntryBytes) == nullptr ||
        !container.Word(uint64_t{entry} + kAudioGroupEntryWordName * kWordBytes, &text)) {
        return false;
    }
    // An entry without a name is valid: the name stays empty and the answer is still true.
    if (text == kNoReference) return true;
    const char* characters = container.String(text);
    if (characters == nullptr) return false;
    name->assign(characters);
    return true;
}

// Indexed by the value of AudioGroupState, so the order must match the enumeration.
constexpr const char* kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
constexpr uint32_t kGroupFileChunkOffset = 8;  // after the container's tag and size
constexpr uint32_t kChunkHeadBytes = 8;

void SetState(AudioGroup& group, AudioGroupState state) {
    group.state = state;
    g_NormalConsole->Output("Audio group %d -> %s\n", group.id, kStateNames[static_cast<int32_t>(state)]);
}

void FreeImage(AudioGroup& group) {
    if (group.fileImage != nullptr) MemoryManager_FreeBlock(group.fileImage);
    group.fileImage = nullptr;
}

// Does nothing for a group that never started a loader or whose loader was already joined.
void JoinLoader(AudioGroup& group) {
    if (group.loader.joinable()) group.loader.join();
}

template <typename Act>
void ForActiveVoicesOf(int32_t group, Act&& act) {
    for (AudioVoice* voice : Audio_Voices()) {
        if (!voice->active) continue;
        const AudioSound* sound = Audio_FindSound(voice->soundId);
        if (sound != nullptr && sound->group == group) act(*voice);
    }
}

// Reads and checks the group's file; binds its sounds to the file's entries.
bool ReadGroupFile(AudioGroup& group) {
    char name[128];
    // Group 3, for example, is read from "audiogroup3.dat".
    std::snprintf(name, sizeof name, "audiogroup%d.dat", group.id);
    int32_t size = 0;
    uint8_t* image = ReadPathLoadFile(name, &size);
    if (image == nullptr) {
        g_NormalConsole->Output("Failed to load %s\n", name);
        return false;
    }
    const ContainerView file(image, static_cast<uint32_t>(size));
    ContainerChunk chunk;
    chunk.headOffset = kGroupFileChunkOffset;
    chunk.bodyOffset = kGroupFileChunkOffset + kChunkHeadBytes;
    uint32_t tag = 0;
    const bool headRead = file.Word(kGroupFileChunkOffset, &tag) && file.Word(kGroupFileChunkOffset + 4, &chunk.length);
    // The order matters: Audio_WAVs runs only once the tag matches and the chunk is known to end
    // inside the file. The sum is compared in 64 bits.
    const bool valid = headRead && tag == kTagAUDO && chunk.length != 0 &&
                       chunk.EndOffset() <= static_cast<uint64_t>(size) && Audio_WAVs(file, chunk, group.id);
    // Every sound of the group must find its data inside the file.
    const bool complete = valid && std::all_of(group.sounds.begin(), group.sounds.end(),
                                               [](const AudioSound* sound) { return sound->data != nullptr; });
    if (!complete) {
        g_NormalConsole->Output("Format error loading %s\n", name);
        for (AudioSound* sound : group.sounds) {
            sound->data = nullptr;  // they pointed into the refused image
            sound->dataSize = 0;
        }
        MemoryManager_FreeBlock(image);
        return false;
    }
    // Kept for as long as the group is loaded, because the data pointers of its sounds lead into
    // it.
    group.fileImage = image;
    return true;
}

// Runs on the loader thread. The counters change under the lock because AudioGroup_LoadProgress
// reads the percentage from outside; the slow preparation stays out of the lock so that a reader
// need not wait for it.
void LoadSounds(AudioGroup* group) {
    for (AudioSound* sound : group->sounds) {
        Audio_PrepareSound(*sound, group->id);
        std::lock_guard<std::mutex> guard(group->lock);
        ++group->loadedCount;
        // Whole percent, rounded down: with 3 sounds it goes 33, 66, 100.
        group->percent = group->loadedCount * 100 / group->soundCount;
    }
    // Cleared last, since TickGroup takes it as the sign that no sound is left to prepare.
    group->loaderRunning = false;
}

bool VoiceOfGroupActive(int32_t group) {
    bool found = false;
    ForActiveVoicesOf(group, [&](AudioVoice&) { found = true; });
    return found;
}

void TickGroup(AudioGroup& group) {
    // Stopping voices are still active, so the buffers stay until the last of them has ended.
    if (group.state == AudioGroupState::Unloading && !VoiceOfGroupActive(group.id)) {
        for (AudioSound* sound : group.sounds) {
            AudioSound_DeleteBuffer(*sound);
            sound->data = nullptr;
            sound->dataSize = 0;
            sound->compressedData = nullptr;
            sound->compressedSize = 0;
        }
        // Freed after the loop has cleared the pointers into it.
        FreeImage(group);
        SetState(group, AudioGroupState::Unloaded);
    } else if (group.state == AudioGroupState::Loading && group.loader.joinable() && !group.loaderRunning) {
        // The thread has finished its list by now, so the join returns without a noticeable wait.
        JoinLoader(group);
        SetState(group, AudioGroupState::Loaded);
        const int32_t map = DsMap_CreateFromPairs(2, "type", 0.0, "audiogroup_load", "group_id",
                                                  static_cast<double>(group.id), static_cast<const char*>(nullptr));
        AsyncEvent_Post(map, kAudioGroupLoadEvent);
    }
}

}  // namespace

AudioGroup::~AudioGroup() {
    // Join first: the loader may still be reading sound data that lies in the image.
    JoinLoader(*this);
    FreeImage(*this);
}

bool AudioGroup_Load(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("AudioGroup_Load()\n");
    // Destroys the old groups, which waits for loaders that are still running.
    g_Groups.clear();
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("AudioGroup_Load: the group list does not fit its chunk\n");
        return false;
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        auto group = std::make_unique<AudioGroup>();
        group->id = static_cast<int32_t>(i);
        // A bad entry is logged but keeps its place in the table, so that the ids of later groups
        // do not shift.
        if (!EntryName(container, container.WordUnchecked(list.ReferenceOffset(i)), &group->name)) {
            g_NormalConsole->Output("AudioGroup_Load: audio group %u lies outside the game data\n", i);
        }
        g_Groups.push_back(std::move(group));
    }
    return true;
}

int32_t AudioGroup_Count() { return static_cast<int32_t>(g_Groups.size()); }

bool AudioGroup_IsLoaded(int32_t group) {
    // Group 0 counts as loaded from the start, and neither StartLoad nor Unload accepts it.
    if (group == 0) return true;
    const AudioGroup* record = GroupAt(group);
    return record != nullptr && record->state == AudioGroupState::Loaded;
}

const char* AudioGroup_Name(int32_t group) {
    const AudioGroup* record = GroupAt(group);
    return record != nullptr ? record->name.c_str() : "<undefined>";
}

// Starts the lists afresh, so a repeated call does not double them. Sounds whose group number is
// outside the table go into no list.
void AudioGroup_BuildSoundLists() {
    if (g_Groups.empty()) return;
    for (auto& group : g_Groups) {
        group->soundCount = 0;
        group->sounds.clear();
    }
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (AudioGroup* group = sound != nullptr ? GroupAt(sound->group) : nullptr) {
            ++group->soundCount;
            group->sounds.push_back(sound);
        }
    }
}

void AudioGroup_FreeTable() {
    g_Groups.clear();
    g_Groups.shrink_to_fit();
}

bool AudioGroup_StartLoad(int32_t group) {
    AudioGroup* record = group > 0 ? GroupAt(group) : nullptr;
    // Requiring the Unloaded state keeps a second loader from starting while one runs or while old
    // voices are fading out.
    if (record == nullptr || record->soundCount <= 0 || record->state != AudioGroupState::Unloaded) return false;
    // The file is read on the calling thread; only the preparation of the sounds runs in the
    // background. On failure the state stays Unloaded and the load can be tried again.
    if (!ReadGroupFile(*record)) return false;
    SetState(*record, AudioGroupState::Loading);
    record->loadedCount = 0;
    {
        std::lock_guard<std::mutex> guard(record->lock);
        record->percent = 0;
    }
    // Assigning to a std::thread that is still joinable would end the program.
    JoinLoader(*record);
    // Set before the thread starts; set afterwards, it could overwrite the loader's own false and
    // the load would never complete.
    record->loaderRunning = true;
    record->loader = std::thread(&LoadSounds, record);
    return true;
}

bool AudioGroup_Unload(int32_t group) {
    AudioGroup* record = group > 0 ? GroupAt(group) : nullptr;
    if (record == nullptr || record->state != AudioGroupState::Loaded) return false;
    SetState(*record, AudioGroupState::Unloading);
    // These are soft stops, so the memory is released by a later tick and not here.
    ForActiveVoicesOf(group, [](AudioVoice& voice) { Audio_StopVoice(&voice, false); });
    return true;
}

double AudioGroup_LoadProgress(int32_t group) {
    if (group == 0) return 100.0;
    AudioGroup* record = GroupAt(group);
    if (record == nullptr) return 0.0;
    if (record->state == AudioGroupState::Loaded) return 100.0;
    if (record->state == AudioGroupState::Loading && record->loader.joinable()) {
        std::lock_guard<std::mutex> guard(record->lock);
        return record->percent;
    }
    return 0.0;
}

void AudioGroup_StopAll(int32_t group) {
    ForActiveVoicesOf(group, [](AudioVoice& voice) { Audio_StopVoice(&voice, false); });
}

void AudioGroup_SetGain(int32_t group, float gain, int32_t timeMs) {
    // Goes by the sounds of active voices, so a sound that is not playing keeps its gain. Two
    // voices of one sound set the same fade twice, with the same result.
    ForActiveVoicesOf(group, [&](AudioVoice& voice) { Audio_SetGain(voice.soundId, gain, timeMs); });
}

void AudioGroup_Tick() {
    // Starts at 1 because group 0 never enters the loading or unloading state.
    for (size_t i = 1; i < g_Groups.size(); ++i) {
        if (g_Groups[i]) TickGroup(*g_Groups[i]);
    }
}
