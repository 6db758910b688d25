/*
 * Finds skeleton files by name and gives atlas pages their texture and size, taking the pending
 * in-memory image if there is one and an image file otherwise.
 */
#include "resources/internal/SkeletonFiles.h"

#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "graphics/PngDecode.h"
#include "graphics/Textures.h"
#include "resources/SkeletonSprite.h"

namespace {

// Texture coordinates are scaled to the part of the (power-of-two) texture
// the image covers.
void GiveTexture(SkeletonAtlasPage& page, const DecodedImage& image) {
    page.texture = Texture_CreateFromPixels(image.width, image.height, image.pixels.data());
    // A failed upload leaves the page's scales at 1.
    if (page.texture < 0) return;
    page.uScale = Texture_GetUVWidth(page.texture);
    page.vScale = Texture_GetUVHeight(page.texture);
}

}  // namespace

// The save path wins over the read path. The caller frees the block with MemoryManager_FreeBlock.
uint8_t* Skeleton_LoadNamedFile(const char* name, int32_t* size) {
    if (SavePathFileExists(name)) return SavePathLoadFile(name, size);
    if (ReadPathFileExists(name)) return ReadPathLoadFile(name, size);
    return nullptr;
}

void Skeleton_MakePageTexture(SkeletonAtlasPage& page, const std::string& directory) {
    const SkeletonPendingImage& pending = Skeleton_PendingImage();
    DecodedImage image;
    if (pending.data != nullptr) {
        if (Png_Decode(pending.data, pending.size, &image)) GiveTexture(page, image);
        // The size comes from the container, so it is set even when decoding fails.
        page.width = pending.width;
        page.height = pending.height;
        return;
    }
    int32_t size = 0;
    uint8_t* bytes = Skeleton_LoadNamedFile((directory + page.name).c_str(), &size);
    if (bytes == nullptr) return;
    if (size > 0 && Png_Decode(bytes, static_cast<uint32_t>(size), &image)) {
        GiveTexture(page, image);
        page.width = image.width;
        page.height = image.height;
    }
    // Reached after a failed decode too, so the block is freed either way.
    MemoryManager_FreeBlock(bytes);
}
