// The built-in variables: registration of the whole table (a variable's id is
// its row, so the order below fixes every id), the working-directory text, and
// the release of the argument slots at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

// The instance variables take the first rows; the runner-wide ones follow.
inline constexpr int32_t kInstanceBuiltinVariableCount = 83;
inline constexpr int32_t kRunnerWideBuiltinVariableCount = 116;

// Empties the table, then registers the instance variables and the runner-wide
// variables in their fixed order.
void Variable_BuiltIn_RegisterAll();

// Once per pass (nothing when already set): the game file path up to and
// including its last '/', else its last '\\', else the empty text. A non-empty
// result is logged between two rules of '#'.
void Variable_BuiltIn_InitWorkingDirectory(const char* gameFilePath);
// The working directory, or null before it is set.
const char* Variable_BuiltIn_WorkingDirectory();
void Variable_BuiltIn_FreeWorkingDirectory();

// How much of an executable's path program_directory reports: up to its last
// '\\' or '/', without a separator left at its end.
size_t Variable_BuiltIn_ProgramFolderLength(const char* executablePath);

// Shutdown: releases the 16 argument slots.
void VM_FreeArgumentSlots();
