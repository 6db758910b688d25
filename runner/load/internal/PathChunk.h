// The reader of the game's paths chunk (PATH), filling world's path table.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// The check of a PATH chunk: every entry, its name and its points inside the
// container.
bool Path_CheckChunk(const ChunkCheck& check);
// Every path of the chunk into its slot of the table; an entry whose points do
// not fit leaves its slot empty. False only for a chunk whose list does not fit.
bool Path_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
