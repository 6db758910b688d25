// The display size of a run without a display: TRV2_DISPLAY_SIZE=WIDTHxHEIGHT
// (default 1920x1080). The game sizes its application surface from the display,
// so a size of 0 or a text that does not parse gives the default.
#pragma once

#include <cstdint>

inline constexpr char kHeadlessDisplaySizeVariable[] = "TRV2_DISPLAY_SIZE";
inline constexpr int32_t kHeadlessDefaultWidth = 1920;
inline constexpr int32_t kHeadlessDefaultHeight = 1080;

// The size spelled by `text` (null: the default).
void HeadlessDisplay_ParseSize(const char* text, int32_t* width, int32_t* height);
// The size from the environment.
void HeadlessDisplay_Size(int32_t* width, int32_t* height);
