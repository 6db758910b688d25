// What the game loader takes from start-up: the routine that registers every
// built-in function, the window colour setter, and the command-line facts that
// change how the container's header and options are taken. Start-up fills it
// before the first pass over the container.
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
    // "-inawindow": full screen stays off whatever the options say.
    bool inAWindow = false;
    // "-noerrors": no error dialogs, also after the options' defaults.
    bool noErrors = false;
};

extern FormLoaderLinks g_FormLinks;
