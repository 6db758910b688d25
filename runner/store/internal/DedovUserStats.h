// Statistics and achievements of the Dedov user: requested once at start,
// read and changed by game code once they have arrived, and stored back from
// the frame loop, one store for every change of a frame.
#pragma once

#include <cstdint>

bool DedovStats_Ready();
int32_t DedovStats_SetAchievement(const char* name);
int32_t DedovStats_GetAchievement(const char* name);
int32_t DedovStats_ClearAchievement(const char* name);
int32_t DedovStats_SetStatInt(const char* name, int32_t value);
int32_t DedovStats_SetStatFloat(const char* name, float value);
int32_t DedovStats_UpdateAvgRateStat(const char* name, float count, double length);
double DedovStats_GetStatInt(const char* name);
double DedovStats_GetStatFloat(const char* name);
double DedovStats_GetStatAvgRate(const char* name);
int32_t DedovStats_ResetAll();
int32_t DedovStats_ResetAllWithAchievements();
