// The SCPT chunk: a list of references to script entries {name, code id or
// source text}.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

void WriteScriptChunk(ChunkOut& out, const std::vector<std::optional<ScriptRecord>>& scripts);

}  // namespace packer
