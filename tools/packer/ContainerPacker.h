// Puts a game description into a container writer: every chunk this packer
// writes, with the chunks of a game that carries compiled code (DAFL, CODE,
// VARI, FUNC) empty.
#pragma once

#include "packer/ContainerWriter.h"
#include "packer/GameDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

// Sets GEN8, OPTN (when the description has options), SCPT, TMLN (when it has
// time lines), OBJT (when it has objects), ROOM (when it has rooms), DAFL,
// TPAG, CODE, VARI, FUNC, STRG and TXTR. The writer refers to `game` until it is finished.
void Packer_SetChunks(ContainerWriter& writer, const GameDescription& game);

// The whole container in the container's chunk order.
bool Packer_Build(const GameDescription& game, std::vector<uint8_t>* container, std::string* error);

}  // namespace packer
