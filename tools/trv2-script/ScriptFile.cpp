/*
 * Loads a script's text in one piece and derives the script's name from its path.
 */
#include "ScriptFile.h"

#include <fstream>
#include <sstream>

namespace script_command {

bool ScriptFile_Read(const char* path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    *text = content.str();
    return true;
}

std::string ScriptFile_BaseName(const char* path) {
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A dot in first place is no extension: ".txt" stays whole, while "a.b.txt" gives "a.b".
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

}  // namespace script_command
