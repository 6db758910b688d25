// The headless graphics layer keeps no surfaces: none exists, so nothing is read back.
#include "ds/SurfaceReadback.h"

bool Surface_Exists(int32_t) { return false; }

int32_t Surface_GetWidth(int32_t) { return -1; }

int32_t Surface_GetHeight(int32_t) { return -1; }

uint8_t* Surface_ReadPixels(int32_t, int32_t, int32_t) { return nullptr; }
