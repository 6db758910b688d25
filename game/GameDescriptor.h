// The game's descriptor: what the runner needs to find the embedded container
// and the compiled units.
#pragma once

#include "code/CompiledGame.h"

#include <cstdint>

// Writes every field of the descriptor. The container is the one built into
// the executable unless Game_UseEmbeddedContainer(false) was called (a game
// file named on the command line is run instead).
void FillCompiledGameInfo(CompiledGameInfo* out);
void Game_UseEmbeddedContainer(bool use);

// The container packed into the executable at build time.
const uint8_t* Game_EmbeddedContainer();
uint32_t Game_EmbeddedContainerSize();
