// Vector sprite files on arbitrary bytes: the checked reader, then a sprite
// loaded from what it accepted (textures, bitmap items, masks) and freed. A
// damaged stream must be refused without reading outside the bytes.
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so a read past the end is caught.
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CSprite sprite;
    std::string problem;
    if (sprite.LoadVector({bytes.get(), size}, 0, 0, &problem) && sprite.vector != nullptr) {
        for (const VectorFrame& frame : sprite.vector->timeline.frames) {
            for (const VectorFrameItem& placement : frame.items) (void)placement.item;
        }
    }
    sprite.Clear();
    return 0;
}
