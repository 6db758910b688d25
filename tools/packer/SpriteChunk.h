// The SPRT chunk: sprite entries with their frames' texture-region
// references and their collision masks packed eight pixels a byte; and the
// masks the manifest and tests describe by shape or by rows of text.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <string>
#include <vector>

namespace packer {

// `regionLabels` are the labels of the TPAG records, by region index.
void WriteSpriteChunk(ChunkOut& out, const std::vector<std::optional<SpriteRecord>>& sprites,
                      const std::vector<Label>& regionLabels);

// A mask of the sprite's size: a rectangle, ellipse or diamond (the runner's
// mask kinds 1-3) inside the given inclusive box.
std::vector<uint8_t> Packer_ShapeMask(int32_t width, int32_t height, int32_t kind, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom);
// A mask from rows of text, '#' solid and any other character clear; false
// when the rows are not all `width` long or not `height` in number.
bool Packer_MaskFromRows(const std::vector<std::string>& rows, int32_t width, int32_t height,
                         std::vector<uint8_t>* mask);

}  // namespace packer
