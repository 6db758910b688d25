#include "graphics/GifDecode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "graphics/GifLibrary.h"

namespace {

// The loaded library, for the decoder's steps after Gif_Decode found it.
const GifLibrary& Gif() { return *GifLibrary_Get(); }

constexpr int64_t kMaxDecodedEdge = 16384;
// Images are bounded by what a texture can hold.
constexpr int64_t kMaxDecodedPixels = int64_t{4096} * 4096;
constexpr int kNoTransparency = -1;

struct GifSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t cursor;
};

// Copies at most what is left, so a short file is a read error for the library.
int ReadFromMemory(GifFileType* file, GifByteType* into, int wanted) {
    auto* source = static_cast<GifSource*>(file->UserData);
    if (wanted <= 0) return 0;
    const uint32_t left = source->size - source->cursor;
    const uint32_t count = std::min(static_cast<uint32_t>(wanted), left);
    std::memcpy(into, source->data + source->cursor, count);
    source->cursor += count;
    return static_cast<int>(count);
}

constexpr uint8_t kTransparencyFlag = 1;
constexpr int kControlBlockBytes = 4;

// A graphic control block sets the transparent index when its flag is set; the
// last one before the image wins.
void ReadControlBlock(const GifByteType* block, int* transparent) {
    if (block != nullptr && block[0] == kControlBlockBytes && (block[1] & kTransparencyFlag) != 0) {
        *transparent = block[4];
    }
}

bool SkipExtension(GifFileType* file, int* transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (Gif().DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE) ReadControlBlock(block, transparent);
    while (block != nullptr) {
        if (Gif().DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
    }
    return true;
}

// The raster of the image just described, rows top first (interlaced rows put back in order).
bool ReadRaster(GifFileType* file, std::vector<GifPixelType>& raster) {
    const GifImageDesc& desc = file->Image;
    const int w = desc.Width, h = desc.Height;
    raster.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    const GifLibrary& gif = Gif();
    auto readRow = [&](int y) { return gif.DGifGetLine(file, raster.data() + static_cast<size_t>(y) * w, w) == GIF_OK; };
    if (!desc.Interlace) {
        for (int y = 0; y < h; ++y) {
            if (!readRow(y)) return false;
        }
        return true;
    }
    constexpr int kPassStart[4] = {0, 4, 2, 1};
    constexpr int kPassStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kPassStart[pass]; y < h; y += kPassStep[pass]) {
            if (!readRow(y)) return false;
        }
    }
    return true;
}

void StoreColour(uint8_t* at, const GifColorType& colour) {
    at[0] = colour.Blue;
    at[1] = colour.Green;
    at[2] = colour.Red;
    at[3] = 0xFF;
}

// The image at its own place on the screen, clipped to it; indices beyond the
// colour map and the transparent index stay transparent black.
void PaintImage(const GifFileType& file, const std::vector<GifPixelType>& raster, int transparent, DecodedImage* out) {
    const GifImageDesc& desc = file.Image;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : file.SColorMap;
    if (map == nullptr) return;
    for (int y = 0; y < desc.Height; ++y) {
        const int64_t screenY = int64_t{desc.Top} + y;
        if (screenY < 0 || screenY >= out->height) continue;
        for (int x = 0; x < desc.Width; ++x) {
            const int64_t screenX = int64_t{desc.Left} + x;
            if (screenX < 0 || screenX >= out->width) continue;
            const int index = raster[static_cast<size_t>(y) * desc.Width + x];
            if (index == transparent || index >= map->ColorCount) continue;
            StoreColour(out->pixels.data() + (static_cast<size_t>(screenY) * out->width + screenX) * 4,
                        map->Colors[index]);
        }
    }
}

bool SizeAccepted(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxDecodedEdge && height <= kMaxDecodedEdge &&
           width * height <= kMaxDecodedPixels;
}

// A later image's compressed data, passed over undecoded.
bool SkipImage(GifFileType* file) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (Gif().DGifGetCode(file, &codeSize, &block) == GIF_ERROR) return false;
    while (block != nullptr) {
        if (Gif().DGifGetCodeNext(file, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Paints the first image; the file must run whole to its trailer, so a cut
// file gives no image even when its first image is complete.
bool ReadFirstImage(GifFileType* file, DecodedImage* out) {
    int transparent = kNoTransparency;
    bool painted = false;
    std::vector<GifPixelType> raster;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (Gif().DGifGetRecordType(file, &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) return painted;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(file, &transparent)) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return false;
        if (Gif().DGifGetImageDesc(file) == GIF_ERROR) return false;
        if (painted) {
            if (!SkipImage(file)) return false;
            continue;
        }
        if (!SizeAccepted(file->Image.Width, file->Image.Height)) return false;
        if (!ReadRaster(file, raster)) return false;
        PaintImage(*file, raster, transparent, out);
        painted = true;
    }
}

}  // namespace

bool Gif_Is(const uint8_t* data, uint32_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "GIF8", 4) == 0;
}

bool Gif_Decode(const uint8_t* data, uint32_t size, DecodedImage* out) {
    out->pixels.clear();
    if (data == nullptr || size == 0) return false;
    std::string why;
    if (GifLibrary_Get(&why) == nullptr) {
        g_NormalConsole->Output("Unable to decode a GIF image: %s\n", why.c_str());
        return false;
    }
    GifSource source{data, size, 0};
    int error = 0;
    GifFileType* file = Gif().DGifOpen(&source, &ReadFromMemory, &error);
    if (file == nullptr) return false;
    bool read = SizeAccepted(file->SWidth, file->SHeight);
    if (read) {
        out->width = file->SWidth;
        out->height = file->SHeight;
        out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0);
        read = ReadFirstImage(file, out);
    }
    Gif().DGifCloseFile(file, &error);
    if (!read) out->pixels.clear();
    return read;
}
