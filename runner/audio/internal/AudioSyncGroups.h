// Sync groups: sets of compressed sounds played in lock step (layered music).
// Each group's worker thread decodes its sounds, mixes them in software with a
// per-sound gain into one 16-bit stream and feeds it to the group's own OpenAL
// source. A sound at gain 0 is not decoded; raised again, it seeks to the
// group's position and joins in step.
#pragma once

#include <cstdint>
#include <vector>

// As many sounds as one streaming pool has channels (128 sources / 4).
inline constexpr int32_t kSyncGroupChannels = 32;

int32_t Audio_CreateSyncGroup(bool loop);
void Audio_DestroySyncGroup(int32_t group);
// 0 when the sound was taken (or ignored as one too many), -1 when refused.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
// Seconds; -1 when the group does not exist.
double Audio_SyncGroupTrackPosition(int32_t group);
// The number of sounds a group holds; -1 when it does not exist.
int32_t Audio_SyncGroupSoundCount(int32_t group);
// The sample frame the decoder of the group's sound `index` stood at after its
// last mixed block; -1 when there is no such group.
int64_t Audio_SyncGroupLayerPosition(int32_t group, int32_t index);
// Per frame: the sounds' gains reach the mixers; the workers' messages the console.
// What the sync-group debug view shows of a group; false for no such group.
struct SyncGroupDebugView {
    uint32_t source = 0;
    int32_t soundsAdded = 0;
    int32_t underruns = 0;
    int64_t sampleCounter = 0;
    std::vector<int32_t> soundIds;
};
bool Audio_SyncGroupDebugView(int32_t group, SyncGroupDebugView* view);
void Audio_SyncGroupsTick();
void Audio_FreeSyncGroups();
