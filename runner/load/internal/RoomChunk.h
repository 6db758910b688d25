// The reader of the rooms chunk (ROOM), filling world's room list.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// The ROOM chunk reader: fills the room list and the room names (the chunk was
// checked by Room_CheckChunk).
bool Room_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
// The damage rule of the ROOM chunk: every entry, string, list and record inside.
bool Room_CheckChunk(const ChunkCheck& check);
