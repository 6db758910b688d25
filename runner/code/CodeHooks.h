// What the code area needs of the world above it: where failing code runs and
// how a failed game ends. The world installs the routines once, from its wiring
// file; the code area never includes world headers.
#pragma once

#include <cstdint>

class CVariableList;

// The event being run when an error is reported.
struct CodeErrorPlace {
    int32_t eventType = 0;
    int32_t eventNumber = 0;
    int32_t owner = -1;  // the object index, or the time line index of a moment
    int32_t action = 0;
};

struct CodeHooks {
    CodeErrorPlace (*errorPlace)();
    // Texts of the report's header; the results live in shared buffers.
    const char* (*eventDescription)(int32_t eventType, int32_t eventNumber);
    const char* (*objectName)(int32_t object);
    const char* (*timeLineName)(int32_t timeLine);
    // The game was started with a game to return to ("-exit").
    bool (*hasGameToReturnTo)();
    // A fatal error of game code ends the game at the end of the frame.
    void (*endGameAtFrameEnd)();
    // An aborting error: the game ends and the main loop is asked to quit.
    void (*abortGame)();
    // The global variables, dumped after an error when error dialogs are on.
    const CVariableList* (*globalVariables)();
    // The debug information of a bytecode unit: its source text and its line
    // table's bytes (8-byte entries); false when the game has none for it.
    bool (*debugUnit)(int32_t codeIndex, const char** source, uint8_t** lineTable, int32_t* lineTableBytes);
};

// Installs the hooks (a copy is kept); members left null keep their fallback.
void Code_InstallHooks(const CodeHooks& hooks);
// The installed hooks; every member is callable (a fallback when not installed).
const CodeHooks& Code_Hooks();
