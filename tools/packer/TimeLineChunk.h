// The TMLN chunk: a list of references to time lines {name, moment count,
// pairs {step, action list}}, each moment's single action naming its code id
// (or its source text).
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <optional>
#include <vector>

namespace packer {

void WriteTimeLineChunk(ChunkOut& out, const std::vector<std::optional<TimeLineRecord>>& timeLines);

}  // namespace packer
