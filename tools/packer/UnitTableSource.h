// The C++ unit table generated from the unit list at build time.
#pragma once

#include "packer/UnitList.h"

#include <string>
#include <string_view>

namespace packer {

// The C++ source of the unit table `tableSymbol`: the units' declarations and
// `const ScriptTableEntry tableSymbol[]` with one row per code id, plus
// `const int32_t tableSymbolCount`. `listName` is named in the file's heading.
std::string UnitTable_GenerateSource(const UnitList& units, std::string_view tableSymbol, std::string_view listName);

}  // namespace packer
