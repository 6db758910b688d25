// The readers of the game header chunk (GEN8; GEN7 and GENL in containers of
// the older header generation), filling world's g_GameHeader.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// The check of a header chunk: every word its version reads, its string
// references and its room order inside the chunk.
bool GameHeader_CheckChunk(const ChunkCheck& check);

// The header step of the first pass (the chunk was checked).
void GameHeader_PreScan(const ContainerView& view, const ContainerChunk& chunk);
// The header step of the chunk walk (the chunk was checked): the id counters,
// the window and the room order, handed on to the rooms. True.
bool GameHeader_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
