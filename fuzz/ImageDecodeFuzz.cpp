// The PNG, JPEG, GIF and BMP decoders on arbitrary bytes: the first byte picks the
// decoder, the rest is the file in a block of its exact size; no decoder may
// read past it, end the program or give pixels of the wrong size. The
// decoders' lines about damaged images are dropped: nearly every input is one.
#include "FuzzConsoles.h"
#include "FuzzInput.h"
#include "graphics/GifDecode.h"
#include "graphics/JpegDecode.h"
#include "graphics/PngDecode.h"
#include "resources/Bitmap32.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    FuzzInput input{data, size};
    const uint8_t selector = input.TakeSelector();
    uint8_t* block = input.Block();
    const auto length = static_cast<uint32_t>(input.size);
    DecodedImage image;
    bool decoded = false;
    switch (selector % 4) {
        case 0: decoded = Png_Decode(block, length, &image); break;
        case 1: decoded = Jpeg_Decode(block, length, &image); break;
        case 2: decoded = Gif_Decode(block, length, &image); break;
        default: {
            const CBitmap32 bmp = CBitmap32::FromBmp(block, length);
            if (bmp.IsValid() && bmp.Words().size() != static_cast<size_t>(bmp.Width()) * bmp.Height()) std::abort();
            break;
        }
    }
    const size_t expected = decoded ? static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4 : 0;
    if (image.pixels.size() != expected) std::abort();
    MemoryManager_FreeBlock(block);
    return 0;
}
