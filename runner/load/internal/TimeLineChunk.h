// The reader of the time lines chunk (TMLN), filling world's time-line list.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// The TMLN chunk: {count, count entry references}. True; a body the container
// check should have refused gives a console line, no time lines and false.
bool TimeLine_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
// The container check of a TMLN chunk: every entry, moment list, action list
// and first action record inside the container, the names whole.
bool TimeLine_CheckChunk(const ChunkCheck& check);
