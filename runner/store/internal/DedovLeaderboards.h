// Dedov leaderboards by name: a table of boards looked up so far and a queue of
// uploads and downloads waiting for a lookup. Every upload ends in a posted
// Dedov event map; every download completes the request record it created.
#pragma once

#include <cstdint>
#include <string>

void DedovLeaderboards_Init();
void DedovLeaderboards_Shutdown();

int32_t Leaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType);
// bufferIndex -1: no details.
int32_t Leaderboard_UploadScore(const char* name, int32_t score, int32_t bufferIndex);
int32_t Leaderboard_DownloadGlobal(const char* name, int32_t start, int32_t end);
int32_t Leaderboard_DownloadAroundUser(const char* name, int32_t start, int32_t end);
int32_t Leaderboard_DownloadFriends(const char* name);

// The text as a JSON string body: quote and backslash escaped, control
// characters written as \u00XX; other bytes copied unchanged.
std::string Json_EscapeQuotes(const char* source);
