// The game's value cells: how many global slots and how many own-variable
// slots every instance carries.
#pragma once

#include <cstdint>

namespace fwl {
inline constexpr int32_t kGameGlobalSlots = 77;
inline constexpr int32_t kGameInstanceSlots = 288;
}  // namespace fwl
