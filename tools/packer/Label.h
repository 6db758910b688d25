// A place in the container that references can point at before it is written.
#pragma once

#include <cstdint>

namespace packer {

struct Label {
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t id = kNone;
    // A reference to no label is written as 0, the container's "none".
    bool IsNone() const { return id == kNone; }
};

}  // namespace packer
