// The EXTN chunk: package entries, each with its file entries, each with its
// function entries.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

void WriteExtensionChunk(ChunkOut& out, const std::vector<std::optional<ExtensionPackageRecord>>& packages);

}  // namespace packer
