// Achievement and score posts waiting for the store's social service, kept in
// "<player>achievementcache.dat" in the save area: per entry its kind (u32),
// its name with a NUL, and its value (u32: an integer, or a float's bits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kAchievementPostInteger = 1;
inline constexpr int32_t kAchievementMaxEntriesBeforeRefusal = 2048;
inline constexpr int32_t kAchievementPauseFrames = 600;

enum class AchievementSendState : int32_t { Idle = 0, Waiting = 1, Delivered = 2, Refused = 3, Pausing = 4 };

struct AchievementEntry {
    uint32_t kind;
    std::string name;
    uint32_t value;
};

// The file name of the player ("player" on this desktop).
std::string AchievementCache_FileName();
// Appends (refused while more than 2048 are held) and rewrites the file.
void AchievementCache_Add(uint32_t kind, const char* name, uint32_t value);
// Start-up: the saved entries, when the list is empty.
void AchievementCache_Load();
// Replaces the file with the list's bytes, unless it holds them already.
void AchievementCache_Write();
// Once per frame while the service is logged in: the sending steps.
void AchievementCache_Send(bool loggedIn);
// What the service answered about the post being sent.
void AchievementCache_SetState(AchievementSendState state);
AchievementSendState AchievementCache_State();
int32_t AchievementCache_PauseFrames();
const std::vector<AchievementEntry>& AchievementCache_Entries();
std::vector<uint8_t> AchievementCache_Encode();
// Whole entries only; a cut entry at the end is dropped.
void AchievementCache_Decode(const uint8_t* bytes, size_t size);
void AchievementCache_Clear();
