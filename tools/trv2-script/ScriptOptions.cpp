/*
 * Sorts the command line in one pass into options, the file and the script's arguments.
 */
#include "ScriptOptions.h"

#include <cstring>

namespace script_command {

bool ScriptOptions_Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        // A null file means that the file is still to come. An unknown option such as "--x" is
        // therefore taken as the file, and a "--list" after it goes to the script.
        if (options->file == nullptr && std::strcmp(argv[i], "--tree") == 0) {
            options->tree = true;
        } else if (options->file == nullptr && std::strcmp(argv[i], "--list") == 0) {
            options->list = true;
        } else if (options->file == nullptr && std::strcmp(argv[i], "--time") == 0) {
            options->time = true;
        } else if (options->file == nullptr) {
            options->file = argv[i];
        } else {
            options->arguments.push_back(argv[i]);
        }
    }
    return options->file != nullptr && options->arguments.size() <= kMaxScriptArguments;
}

}  // namespace script_command
