// The BGND chunk: background entries {name, transparent, smooth, preload,
// texture-region reference}.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

// `regionLabels` are the labels of the TPAG records, by region index.
void WriteBackgroundChunk(ChunkOut& out, const std::vector<std::optional<BackgroundRecord>>& backgrounds,
                          const std::vector<Label>& regionLabels);

}  // namespace packer
