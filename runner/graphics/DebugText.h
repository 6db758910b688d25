// Text in the debug font: drawn into the current vertex batch in screen space
// (between DebugOverlay_BeginDraw and DebugOverlay_EndDraw).
#pragma once

#include <cstdint>

inline constexpr int32_t kDebugTextBufferSize = 2048;
inline constexpr int32_t kDebugTextTabStop = 64;
inline constexpr float kDebugTextDepth = 0.7f;

// Draws at most `count` characters (-1: all) and answers the width drawn.
int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                           int32_t count);
int32_t DebugText_Draw(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Four copies one pixel off diagonally in the outline colour, then the text.
int32_t DebugText_DrawOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Centred in a span of `width` pixels.
int32_t DebugText_DrawCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
