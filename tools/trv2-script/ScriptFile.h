// The script's file: its text and the name the script takes from it.
#pragma once

#include <string>

namespace script_command {

// The whole file; false when it cannot be opened.
bool ScriptFile_Read(const char* path, std::string* text);

// The file name without its folder and its last extension ("a/b.txt" gives "b").
std::string ScriptFile_BaseName(const char* path);

}  // namespace script_command
