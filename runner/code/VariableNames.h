// The names of user variables. Ids below 100000 are built-in variables (their
// row in the built-in table); user variable ids are 100000 + their position in
// the name table, and a position never changes while the process runs.
#pragma once

#include <cstdint>

inline constexpr int32_t kFirstUserVariableId = 100000;

// The id of the first user variable of that name (byte-wise), or -1.
int32_t Code_Variable_Find(const char* name);
// The id of that user variable, adding the name when it is new.
int32_t Code_Variable_Add(const char* name);
// A built-in variable's id when the name is built in, otherwise Code_Variable_Add.
int32_t Code_Variable_GetId(const char* name);
// The variable's name, or "<unknown built-in variable>" / "<unknown variable>".
const char* Code_Variable_GetName(int32_t id);
int32_t Code_Variable_Count();
// The table lives until the process ends: nothing to do.
void Code_Variable_Free();
// Empties the table so that ids restart at 100000. For tests only: ids held
// elsewhere become meaningless.
void Code_Variable_ResetForTests();
