// What the game loader takes from start-up: the routine that registers every
// built-in function, the window colour setter, and whether another game started
// this one. Start-up fills it before the first pass over the container; the
// command line's own options are read from g_CommandLine.
#pragma once

#include <cstdint>

struct FormLoaderLinks {
    // Registers all built-in functions; the first pass calls it when it meets
    // the header. Null: nothing is registered (tests).
    void (*registerBuiltinFunctions)() = nullptr;
    // Gives the window its background colour; the options set it when read.
    void (*setWindowColour)(uint32_t colour) = nullptr;
    // This run was started by another game (turns Dedov support on).
    bool chainedGame = false;
};

extern FormLoaderLinks g_FormLinks;
