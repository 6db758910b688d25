#include "audio/AudioSyncGroups.h"

#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "core/Console.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct SyncGroup {
    bool loop = false;
    bool playing = false;
    bool paused = false;
    std::vector<int32_t> sounds;
};

std::vector<std::unique_ptr<SyncGroup>> g_SyncGroups;

SyncGroup* GroupAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_SyncGroups.size())) return nullptr;
    return g_SyncGroups[static_cast<size_t>(index)].get();
}

}  // namespace

int32_t Audio_CreateSyncGroup(bool loop) {
    auto group = std::make_unique<SyncGroup>();
    group->loop = loop;
    const auto free = std::find(g_SyncGroups.begin(), g_SyncGroups.end(), nullptr);
    const auto index = static_cast<int32_t>(free - g_SyncGroups.begin());
    if (free == g_SyncGroups.end()) {
        g_SyncGroups.push_back(std::move(group));
    } else {
        *free = std::move(group);
    }
    return index;
}

void Audio_DestroySyncGroup(int32_t group) {
    if (GroupAt(group) != nullptr) g_SyncGroups[static_cast<size_t>(group)].reset();
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (Audio_Refuses()) return -1;
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return -1;  // a group that does not exist
    const AudioSound* sound = Audio_FindSound(soundId);
    if (sound == nullptr) {
        g_NormalConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!sound->IsStreamed()) {
        g_NormalConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_NormalConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    if (static_cast<int32_t>(record->sounds.size()) >= kSyncGroupChannels) {
        g_NormalConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return 0;
    }
    record->sounds.push_back(soundId);
    return 0;
}

void Audio_StartSyncGroup(int32_t group) {
    if (SyncGroup* record = GroupAt(group); record != nullptr && !record->sounds.empty()) {
        record->playing = true;
        record->paused = false;
    }
}

void Audio_StopSyncGroup(int32_t group) {
    if (SyncGroup* record = GroupAt(group)) {
        record->playing = false;
        record->paused = false;
    }
}

void Audio_PauseSyncGroup(int32_t group) {
    if (SyncGroup* record = GroupAt(group); record != nullptr && record->playing) record->paused = true;
}

void Audio_ResumeSyncGroup(int32_t group) {
    if (SyncGroup* record = GroupAt(group)) record->paused = false;
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    const SyncGroup* record = Audio_Refuses() ? nullptr : GroupAt(group);
    return record != nullptr && record->playing;
}

double Audio_SyncGroupTrackPosition(int32_t group) {
    // Nothing is mixed yet, so an existing group stands at its start.
    return GroupAt(group) != nullptr ? 0.0 : -1.0;
}

int32_t Audio_SyncGroupSoundCount(int32_t group) {
    const SyncGroup* record = GroupAt(group);
    return record != nullptr ? static_cast<int32_t>(record->sounds.size()) : -1;
}

void Audio_FreeSyncGroups() {
    g_SyncGroups.clear();
    g_SyncGroups.shrink_to_fit();
}
