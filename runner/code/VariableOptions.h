// Options of the running game that change how variables behave.
#pragma once

// "Unset variables are errors" (bit 0x400000 of the options): reading a variable
// that was never set fails instead of giving 0. Set by the options loader.
inline bool g_UnsetVariablesAreErrors = false;
