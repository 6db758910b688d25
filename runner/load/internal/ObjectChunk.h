// The reader of the objects chunk (OBJT), filling world's object map.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// OBJT: every object of the chunk into the map (a zero reference leaves its
// index free, the count still includes it), then the parents are linked. False
// for an entry that does not fit (the chunk check refuses those first).
bool Object_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
// The chunk check of OBJT: every entry, event list, event entry and action list
// fits in the container, at the container header's format version.
bool Object_CheckChunk(const ChunkCheck& check);
