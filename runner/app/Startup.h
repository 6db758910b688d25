// Bringing the runner up for one pass and taking it down again, in fixed
// orders: the subsystem initialisers (before the game is known), the start-up
// sequence (find and load the game, window, graphics, input, prepare every
// resource family, start the game), the registration of the built-in function
// families, and the shutdown list. Every step writes its label to the normal
// console, so the log shows how far start-up got.
#pragma once

#include "code/CompiledGame.h"

#include <cstdint>

// The runner's banner: a rule, the name with its version, a rule.
inline constexpr char kRunnerBannerRule[] = "***************************************";
inline constexpr char kRunnerBannerName[] = "trv2 runner 99999.99998(99997) r99996";

// The seed of the standard library's generator (it names temporary files).
inline constexpr unsigned kStartupRandomSeed = 2101988;

// The descriptor routine of the game that Runner_StartUp loads (null: none).
void Runner_SetCompiledGame(FillCompiledGameInfoFn fill);

// The initialisers that run before the game is known. Always true.
bool Runner_InitSubsystems();
// The default values of the runner-wide game state (captions, score, lives, ...).
void Run_InitGlobals();
// Finds, loads and starts the game. False when start-up stopped early; then the
// main loop does not run.
bool Runner_StartUp();
// Finds the game container, reads "options.ini" and the debug-information file.
// False when start-up must stop (no game was found).
bool RunnerLoadGame();
bool Runner_InitGraphics();
bool DoTheWork();
bool PrepareGame();
void Run_Start();
// Registers every built-in function family (the first pass over the container
// calls it when it meets the header).
void InitFWLFunctions();
// The platform services with the input area's virtual-key and mouse rows among
// them, then the built-ins of platforms this one is not (the "Quilo.." family).
void RegisterQuiloFamily();
// Release mode off means checked mode on: the checking grid accessors.
void Runner_SetCheckedMode(bool checked);
bool Runner_CheckedMode();
// The shutdown list of a pass.
void Runner_Shutdown();

// The start time of this pass (system clock, seconds), taken once the game is found.
int64_t Runner_StartTime();

// The container of this pass: the game file loaded whole, or a writable copy of
// the container built into the executable (the loader rewrites records in
// place). Null when none was found.
uint8_t* Runner_Container();
uint32_t Runner_ContainerSize();
// Frees the container (shutdown, after the loader let go of it).
void Runner_FreeContainer();
// "options.ini" beside the game file as read at start-up, or null without one;
// kept until the end of the pass.
class IniFile;
const IniFile* Runner_OptionsIni();
void Runner_FreeOptionsIni();
