// The command line of trv2-script: options before the file, the file, then
// the script's arguments.
#pragma once

#include <cstdint>
#include <vector>

namespace script_command {

constexpr int32_t kMaxScriptArguments = 16;

struct Options {
    bool tree = false;
    bool list = false;
    bool time = false;
    const char* file = nullptr;
    std::vector<const char*> arguments;
};

// --tree, --list and --time count only before the file; everything after it
// is an argument. False without a file or with more than 16 arguments.
bool ScriptOptions_Parse(int argc, char** argv, Options* options);

}  // namespace script_command
