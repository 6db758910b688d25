// What the foundation needs of the areas above it. Those areas install the
// routines once, from their wiring file, before any game code runs; the
// foundation never includes their headers.
#pragma once

struct CoreHooks {
    // The runner's one error routine: a run-time error of game code found
    // while working on values. Installed by the code area.
    void (*raiseError)(const char* message);
};

// Installs the hooks (a copy is kept); members left null keep their fallback.
void Core_InstallHooks(const CoreHooks& hooks);

// Reports through the installed error routine; without one the message goes
// to the error console.
void Core_RaiseError(const char* message);
