// The date_ built-ins: date-time values count days since 30 December 1899, the
// time of day as the fraction (day 25569 is 1 January 1970), taken apart and
// built as local time or as UTC by one setting for the whole program.
#pragma once

#include <cstdint>
#include <ctime>

inline constexpr double kDateUnixEpochDay = 25569.0;

void RegisterDateFunctions();

// The present moment taken apart by the timezone setting.
std::tm Date_CurrentTime();
bool Date_IsLeapYear(int32_t year);
bool Date_IsValidDate(int32_t day, int32_t month, int32_t year);
// Seconds from 1 January 00:00 of the year; 0 for a negative year.
int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
// The timezone setting: UTC (true) or local time (false, the start value).
void Date_SetUtc(bool utc);
bool Date_IsUtc();
