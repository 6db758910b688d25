// The runner's main routine: moves the '@'-named files of the working folder
// into folders, then runs passes. A pass parses the command line, starts the
// subsystems and the game, runs the main loop, shuts everything down and decides
// whether another pass follows (a game asked to run another game, or the
// command line named a game to return to).
#pragma once

#include "code/CompiledGame.h"
#include "world/RunState.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the runner with the process arguments (argv[0] is the executable) and the
// game's descriptor routine (null: the game carries no compiled code). Answers
// the process exit status: 0, or 1 when the game could not be started.
int Runner_Main(int argc, const char* const* argv, FillCompiledGameInfoFn fill);

// One frame of the main loop; answers the room speed it used. Until the frame
// loop is part of the runner no routine is set, and the main loop ends at once.
using RunnerFrameFn = int32_t (*)();
void Runner_SetFrameRoutine(RunnerFrameFn frame);

// The command line the next pass parses, as tokens.
const std::vector<std::string>& Runner_CommandLineTokens();

// Queues a quit message for the game window.
void PostQuitToWindow();
void Platform_StartUp();
void Platform_ShutDown();

// End of a pass: rebuilds the command line when another pass is to run.
void Runner_PrepareRestart();
// End of a pass: the game's settings go back to their start, so the next pass
// starts as the first did.
void Runner_ResetGameSettings();
