// The functions of extension packages as the built-in function table sees
// them: found by name, asked for their argument count by id.
#pragma once

#include <cstdint>

inline constexpr int32_t kExtensionArgCountUnknown = -100;

// The id of the first extension function of that name, or a negative number.
int32_t Extension_FindFunctionByName(const char* name);
// The function's argument count; -1 means any number, -100 no such function.
int32_t Extension_GetArgCount(int32_t id);
