// Starting other programs and handing files or addresses to the desktop.
// Nothing goes through a shell: a program gets an argument vector, and a file
// or address is given to "xdg-open" as its one argument. Targets starting with
// '-' are refused, so that no text can become an option of the launched program.
#pragma once

#include <string>
#include <vector>

// The argument text split by the Windows command-line rules: blanks separate,
// double quotes group (and are removed), 2n backslashes before a quote give n
// and open or close the group, 2n+1 give n and a literal quote; "" inside a
// group is a literal quote.
std::vector<std::string> Launch_SplitArguments(const char* text);

// Opens the file or address with the desktop's handler ("xdg-open"). The
// parameters and folder are not passed on. True when the opener was started.
// With TRV2_LOG_SHELL_OPEN=1 in the environment the target is written to the
// normal console instead ("ShellOpen: <target>").
bool ShellOpen(const char* file, const char* parameters, const char* folder);
// Starts the program (looked up on PATH) with the split arguments in `folder`
// (null: the current folder). With `wait` it waits for the child, running the
// message pump every 50 ms; the child's exit code is not reported. False when
// the program cannot be started.
bool ExecuteProcess(const char* program, const char* arguments, const char* folder, bool wait);
// The routine that empties the window-message queue while waiting (the world
// installs it); null for none.
void Launch_SetMessagePump(void (*pump)());
// Reaps finished openers (called at shutdown and before each launch).
void Launch_ReapChildren();
