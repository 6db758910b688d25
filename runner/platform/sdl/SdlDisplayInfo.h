// What SDL and the OpenGL context tell about the display: its DPI and the
// graphics adapter (the context's renderer and vendor texts).
#pragma once

#include <cstdint>

struct DisplayAdapterInfo;

// The first display's DPI; false when SDL cannot tell.
bool SdlDisplay_Dpi(double* x, double* y);
// Adapter 0 is the one the current OpenGL context renders on; there is none
// without a context, and OpenGL knows no driver version or identifier (both 0).
bool SdlDisplay_Adapter(int32_t index, DisplayAdapterInfo* info);
