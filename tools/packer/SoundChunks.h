// The sound chunks: SOND (a list of references to 9-word sound entries), AUDO
// (a list of offsets to sized data entries on word boundaries) and AGRP (a list
// of references to one-word group entries naming each group).
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace packer {

void WriteSoundChunk(ChunkOut& out, const std::vector<std::optional<SoundRecord>>& sounds);
void WriteAudioDataChunk(ChunkOut& out, const std::vector<std::optional<std::vector<uint8_t>>>& data);
void WriteAudioGroupChunk(ChunkOut& out, const std::vector<OptionalText>& groups);

}  // namespace packer
