// The SHDR chunk: {count, entry references} and the shader entries
// {name, type word, eight texts, attribute count and names, and, with bit 31
// of the type word, the precompiled-data version 2 and six {offset, size}
// pairs}. An entry with three attributes is 108 bytes.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

inline constexpr uint32_t kShaderPrecompiledFlag = 0x80000000u;
inline constexpr uint32_t kShaderPrecompiledVersion = 2;

void WriteShaderChunk(ChunkOut& out, const std::vector<std::optional<ShaderRecord>>& shaders);

}  // namespace packer
