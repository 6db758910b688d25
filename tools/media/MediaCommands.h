// The media tool's commands, callable in-process (the tests do) and from its
// command line:
//
//   image <out-dir> <name> <width> <height> <frames> [<source.svg>]
//   sound <out.ogg> <source.txt>
//   music <out.ogg> <score.txt>
//   tone  <out.ogg> <seconds> <name>
#pragma once

#include <string>
#include <vector>

namespace media {

struct CommandOutput {
    std::string out;    // what goes to standard output
    std::string error;  // what goes to standard error
};

// Runs one command (`args` without the program's name). 0 on success, 1 when
// the command failed, 2 for a command line that names no command or has the
// wrong number of arguments.
int Media_Run(const std::vector<std::string>& args, CommandOutput* output);

// The usage text.
std::string Media_Usage();

}  // namespace media
