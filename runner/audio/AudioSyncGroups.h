// Sync groups: sets of compressed sounds meant to play in lock step (layered
// music). This runner keeps the groups, their sounds and their requests; the
// mixing worker that plays them belongs with the streaming channels, which it
// does not have yet, so a started group is silent.
#pragma once

#include <cstdint>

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
void Audio_FreeSyncGroups();
