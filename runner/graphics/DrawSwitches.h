// Drawing switches set by the display built-ins.
#pragma once

// The room is drawn and the frame presented while this is set (draw_enable_drawevent).
extern bool g_DrawEventEnabled;
// Vector sprites: anti-aliasing on, and its level 0..1.
extern bool g_VectorAntiAliasing;
extern float g_VectorAntiAliasingLevel;
