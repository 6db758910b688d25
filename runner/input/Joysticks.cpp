/*
 * Holds the installed joystick source and turns stick positions into numeric keypad codes.
 */
#include "input/Joysticks.h"

#include "core/HookCensus.h"

namespace {
IJoystickSource* g_Source = nullptr;
HOOK_CENSUS_TABLE(g_Source, "input.JoystickSource", source);
}  // namespace

void Joysticks_SetSource(IJoystickSource* source) { g_Source = source; }
IJoystickSource* Joysticks_Source() { return g_Source; }

int32_t Joystick_IndexOf(int32_t id) { return id == 2 ? 1 : 0; }

// A small y picks the top row: x 65535 with y 0 gives 99 + 6 = 105.
int32_t Joystick_Direction(int32_t x, int32_t y) {
    const int32_t row = y < 20000 ? 6 : (y <= 44000 ? 3 : 0);
    const int32_t column = x < 20000 ? 97 : (x <= 44000 ? 98 : 99);
    return column + row;
}
