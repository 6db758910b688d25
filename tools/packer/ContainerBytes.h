// Reading and editing built container bytes, for tests that check what was
// written or damage a container on purpose.
#pragma once

#include "core/ContainerView.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace packer {

// The first chunk with `tag` in a well-framed container (the walk stops at a
// chunk that runs past the end), or nullopt.
std::optional<ContainerChunk> FindChunk(std::span<const uint8_t> container, uint32_t tag);
// The tags of the chunks in file order, as text ("GEN8", ...).
std::vector<std::string> ChunkTags(std::span<const uint8_t> container);

// The little-endian word at `offset`; the offset must leave 4 bytes.
uint32_t ReadWord(std::span<const uint8_t> bytes, uint64_t offset);
void WriteWord(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value);
// The NUL-terminated text at `offset` (up to the end of the bytes).
std::string ReadText(std::span<const uint8_t> bytes, uint64_t offset);

}  // namespace packer
