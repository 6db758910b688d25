// The PATH chunk: path entries {name, kind, closed, precision, points}.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

void WritePathChunk(ChunkOut& out, const std::vector<std::optional<PathRecord>>& paths);

}  // namespace packer
