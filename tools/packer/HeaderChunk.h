// The GEN8 chunk: the game header, one word per field, the room order last.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

namespace packer {

// Writes every field at its word; the room order goes where the header's
// version puts it. Older versions put the room order over words that hold other
// fields in the current version: there the room order wins.
void WriteHeaderChunk(ChunkOut& out, const HeaderFields& header);

}  // namespace packer
