// The FONT chunk: font entries {name, face, size, bold, italic, packed first
// character / charset / antialias, last character, texture region, scales,
// glyph references} with their glyph records, then the character table.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <array>
#include <optional>
#include <vector>

namespace packer {

void WriteFontChunk(ChunkOut& out, const std::vector<std::optional<FontRecord>>& fonts,
                    const std::array<uint16_t, 256>& characters, const std::vector<Label>& regionLabels);

}  // namespace packer
