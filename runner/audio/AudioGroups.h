// Audio groups: the AGRP table. Group 0 is the game's own and always counts as
// loaded; the sounds of other groups keep their data in "audiogroup%d.dat"
// files and play only once their group is loaded. With an empty table every
// sound belongs to group 0, whatever its SOND group says.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ContainerView.h"

struct AudioSound;

enum class AudioGroupState : int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

struct AudioGroup {
    AudioGroupState state = AudioGroupState::Unloaded;
    int32_t id = 0;
    int32_t soundCount = 0;
    int32_t loadedCount = 0;
    int32_t percent = 0;  // guarded by `lock`
    uint8_t* fileImage = nullptr;  // the whole group file while loaded (managed block)
    std::string name;
    std::vector<AudioSound*> sounds;
    std::thread loader;
    std::atomic<bool> loaderRunning{false};
    std::mutex lock;

    AudioGroup() = default;
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;
    ~AudioGroup();
};

// "AudioGroup_Load()": the AGRP reader. A damaged entry keeps its group
// without a name (one console line). False when the list does not fit its
// chunk (no groups).
bool AudioGroup_Load(const ContainerView& container, const ContainerChunk& chunk);
int32_t AudioGroup_Count();
// True for group 0; else whether the group exists and is loaded.
bool AudioGroup_IsLoaded(int32_t group);
// The group's name; "<undefined>" outside the table.
const char* AudioGroup_Name(int32_t group);
// Counts each group's sounds and fills its sound list in sound-index order.
void AudioGroup_BuildSoundLists();
// audio_group_load: true when loading started. The group's file
// "audiogroup%d.dat" is read beside the game and checked; a worker thread
// prepares its sounds, and the tick after it finished marks the group loaded
// and posts Async event 72.
bool AudioGroup_StartLoad(int32_t group);
// audio_group_unload: soft-stops the group's voices; the tick frees its
// buffers once none plays any more.
bool AudioGroup_Unload(int32_t group);
double AudioGroup_LoadProgress(int32_t group);
void AudioGroup_StopAll(int32_t group);
void AudioGroup_SetGain(int32_t group, float gain, int32_t timeMs);
// Audio_Tick: finishes loads and unloads.
void AudioGroup_Tick();
// The event a finished load posts.
inline constexpr int32_t kAudioGroupLoadEvent = 72;

// Frees the table (engine shut-down).
void AudioGroup_FreeTable();
