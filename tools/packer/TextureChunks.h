// The texture chunks: TXTR, the pages (a list of entries {flags, image} with
// the PNG images at 128-byte boundaries of the container), and TPAG, the
// regions of those pages that sprites, backgrounds and fonts use.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

void WriteTexturePageChunk(ChunkOut& out, const std::vector<TexturePage>& pages);
// `recordLabels` (when given, one per region, made before the container is
// finished) are placed on the regions' records, so that chunks written before
// TPAG can refer to regions.
void WriteTextureRegionChunk(ChunkOut& out, const std::vector<std::optional<CTextureRegion>>& regions,
                             const std::vector<Label>* recordLabels = nullptr);

}  // namespace packer
