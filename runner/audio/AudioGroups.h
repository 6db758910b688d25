// Audio groups: the AGRP table. Group 0 is the game's own and always counts as
// loaded; the sounds of other groups keep their data in "audiogroup%d.dat"
// files and play only once their group is loaded. With an empty table every
// sound belongs to group 0, whatever its SOND group says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ContainerView.h"

struct AudioSound;

enum class AudioGroupState : int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

struct AudioGroup {
    AudioGroupState state = AudioGroupState::Unloaded;
    int32_t id = 0;
    int32_t soundCount = 0;
    std::string name;
    std::vector<AudioSound*> sounds;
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
// Frees the table (engine shut-down).
void AudioGroup_FreeTable();
