// The table of the ten best scores and its file "hiscore.dat" in the save area:
// "HISC", the file's length, then per entry its name's length, the name padded
// with 0xF0 bytes to a multiple of 4, and the value (little-endian words).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kHighScoreEntries = 10;
inline constexpr const char* kHighScoreFileName = "hiscore.dat";

// Every entry "<nobody>" with 0 (start-up and highscore_clear).
void HighScore_Reset();
void HighScore_Clear();
// Index 1..10; others are ignored (Set) or answer 0 and null.
void HighScore_Set(int32_t index, const char* name, int32_t value);
int32_t HighScore_Value(int32_t index);
const char* HighScore_Name(int32_t index);
// Inserts above the first entry with a strictly smaller value; nothing when
// there is none. Null: an entry without a name.
void HighScore_Add(const char* name, int32_t value);
// The 0-based index of the last added entry.
int32_t HighScore_CurrentEntry();
bool HighScore_Changed();

// The file's bytes for the table, and the table from them (false, with the
// table unchanged, for a foreign or short file).
std::vector<uint8_t> HighScore_Encode();
bool HighScore_Decode(const uint8_t* bytes, size_t size);
// Start-up: the saved table, when the file is valid.
void HighScore_LoadFile();
// Shutdown: written (its folder made) only when the table changed.
void HighScore_SaveFile();
// The table's display: nothing on this platform.
void HighScore_Show();
