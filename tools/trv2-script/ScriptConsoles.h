// The consoles of trv2-script: the listing on standard output, the runner's
// log lines silenced, error reports on standard error.
#pragma once

#include "core/Console.h"

namespace script_command {

class StdoutConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override;
};

// The runner's log lines (the save area, files opened) are not the script's output.
class QuietConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// Error reports go to standard error.
class StderrConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override;
};

}  // namespace script_command
