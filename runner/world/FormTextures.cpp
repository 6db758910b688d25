// The TXTR chunk: every page image becomes a texture of the graphics side, and
// the texture-page entries (TPAG, read earlier) get their page's texture id.
#include "world/FormLoader.h"

#include "core/Console.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "graphics/TextureSink.h"

#include <algorithm>

namespace {

constexpr int32_t kNoTexture = -1;

// The decoder may read the page up to the chunk's length, but never past the
// end of the container.
uint32_t ImageSizeBound(const ContainerView& view, uint32_t image, uint32_t chunkLength) {
    if (image == kNoReference) return chunkLength;
    return std::min(chunkLength, view.Size() - image);
}

int32_t CreatePageTexture(const ContainerView& view, const ContainerChunk& chunk, uint32_t entry) {
    const uint32_t flags = view.WordUnchecked(uint64_t{entry} + kTextureEntryWordFlags * kWordBytes);
    const uint32_t image = view.WordUnchecked(uint64_t{entry} + kTextureEntryWordImage * kWordBytes);
    const uint8_t* data = image != kNoReference ? view.Base() + image : nullptr;
    return Texture_CreateFromTXTR(data, ImageSizeBound(view, image, chunk.length), 0,
                                  (flags & kTextureEntryFlagBit0) != 0);
}

void GiveRegionsTheirTextures(const ContainerView& view) {
    ContainerList regions;
    const ContainerChunk& pages = g_FormLoader.texturePageChunk;
    if (!view.List(pages.bodyOffset, pages.EndOffset(), &regions)) return;
    for (uint32_t i = 0; i < regions.count; ++i) {
        const uint32_t reference = view.WordUnchecked(regions.ReferenceOffset(i));
        uint8_t* region = view.Record(reference, kTextureRegionBytes);
        if (region == nullptr) continue;
        // Entries need not be aligned, so the page field is read and written as bytes.
        uint8_t* field = region + kTextureRegionPageOffset;
        const int16_t page = static_cast<int16_t>(LoadLittleEndian(field, 2));
        if (page >= 0 && static_cast<uint32_t>(page) < g_FormLoader.textureCount) {
            StoreLittleEndian(field, static_cast<uint16_t>(g_FormLoader.textureIds[page]), 2);
        } else {
            g_NormalConsole->Output("what!!!!\n");
        }
    }
}

}  // namespace

bool Form_LoadTextures(const ContainerView& view, const ContainerChunk& chunk) {
    ContainerList pages;
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &pages)) return true;
    MemoryManager_FreeBlock(g_FormLoader.textureIds);
    g_FormLoader.textureIds = nullptr;
    g_FormLoader.textureCount = 0;
    if (pages.count > 0) {
        g_FormLoader.textureIds =
            static_cast<int32_t*>(MM_ALLOC(static_cast<uint32_t>(sizeof(int32_t) * pages.count), false));
        g_FormLoader.textureCount = pages.count;
    }
    for (uint32_t i = 0; i < pages.count; ++i) {
        const uint32_t entry = view.WordUnchecked(pages.ReferenceOffset(i));
        const bool whole = view.Record(entry, kTextureEntryBytes) != nullptr;
        g_FormLoader.textureIds[i] = whole ? CreatePageTexture(view, chunk, entry) : kNoTexture;
    }
    if (g_FormLoader.texturePagesKnown) GiveRegionsTheirTextures(view);
    return true;
}
