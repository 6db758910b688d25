// Paths of the running process: the executable (from the procfs link of the
// process), its folder, and the folder of the game file of this pass.
#pragma once

#include <string>
#include <string_view>

#include "core/ExecutablePath.h"

// The executable's folder followed by '/'; the empty text when unknown.
const char* GetExecutableDirectory();
// The game file's folder followed by '/', taken once per pass from the game file
// path; the empty text (the working folder) when the path names no folder.
const char* GetGameDirectory();
// Forgets the game folder (end of a pass).
void ProcessPaths_ResetGameDirectory();
// Forgets everything (process end).
void ProcessPaths_Free();

// The folder part of a path: up to and including its last '/' (or, when it has
// none, its last '\'), with a '/' in place of a final '\'; empty without either.
std::string ProcessPaths_FolderOf(std::string_view path);
