// The OPTN chunk: the game options, in the new form (flag bits in one word) or
// the old form (one word per option).
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

namespace packer {

// The old form has no word for some flags; asking it for one of those fails
// the container instead of dropping the flag.
void WriteOptionsChunk(ChunkOut& out, const OptionsFields& options);

// The flags the old form can hold.
uint32_t OldOptionsFormFlags();

}  // namespace packer
