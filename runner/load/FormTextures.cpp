// The TXTR chunk: every page image becomes a texture of the graphics side, and
// the texture-page entries (TPAG, read earlier) get their page's texture id.
#include "load/FormLoader.h"

#include "core/Console.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "graphics/PageDecodeAhead.h"
#include "graphics/TextureOpacity.h"
#include "graphics/TextureSink.h"
#include "load/internal/ContainerCheck.h"

#include <algorithm>
#include <cstdint>

namespace {

// Fills the slot of a page whose entry does not fit. Written into a region's 16-bit page field it
// becomes 0xFFFF, which reads back as -1 when taken as signed.
constexpr int32_t kNoTexture = -1;

// The decoder may read the page up to the chunk's length, but never past the
// end of the container.
uint32_t ImageSizeBound(const ContainerView& view, uint32_t image, uint32_t chunkLength) {
    if (image == kNoReference) return chunkLength;
    // The subtraction is unsigned, so a real image offset must not exceed the container's size. An
    // image 100 bytes before the end, in a chunk of 5000 bytes, gets a bound of 100.
    return std::min(chunkLength, view.Size() - image);
}

// The size is an upper bound for the decoder, not the image's exact length. An entry without an
// image has null data but still carries the chunk's length.
struct PageImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Used both for decoding ahead and for creating the texture, so the two name a page by the same
// pointer and size.
PageImage PageImageOf(const ContainerView& view, const ContainerChunk& chunk, uint32_t entry) {
    const uint32_t image = view.WordUnchecked(uint64_t{entry} + kTextureEntryWordImage * kWordBytes);
    return {image != kNoReference ? view.Base() + image : nullptr, ImageSizeBound(view, image, chunk.length)};
}

// Reads the entry's words without testing the entry itself; the caller must have put it through
// Record first.
int32_t CreatePageTexture(const ContainerView& view, const ContainerChunk& chunk, uint32_t entry) {
    const uint32_t flags = view.WordUnchecked(uint64_t{entry} + kTextureEntryWordFlags * kWordBytes);
    const PageImage image = PageImageOf(view, chunk, entry);
    return Texture_CreateFromTXTR(image.data, image.size, 0, (flags & kTextureEntryFlagBit0) != 0);
}

// `most` limits the list positions looked at, not the decodes started: with 1 and a first entry
// that does not fit, nothing is started.
void StartDecodingPages(const ContainerView& view, const ContainerChunk& chunk, uint32_t most) {
    ContainerList pages;
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &pages)) return;
    for (uint32_t i = 0; i < pages.count && i < most; ++i) {
        const uint32_t entry = view.WordUnchecked(pages.ReferenceOffset(i));
        if (view.Record(entry, kTextureEntryBytes) == nullptr) continue;
        const PageImage image = PageImageOf(view, chunk, entry);
        PageDecodeAhead_Start(image.data, image.size);
    }
}

// The regions' opacity is kept by their place in one run of records a fixed
// stride apart, as the packer lays them out; regions laid out otherwise are
// never taken as opaque.
void TellOpacityTheRegions(const ContainerView& view, const ContainerList& regions) {
    // Clearing first means that each early return below leaves no regions set, instead of those of
    // a previous load.
    TextureOpacity_SetRegions(nullptr, 0, 0);
    if (regions.count == 0) return;
    const uint32_t first = view.WordUnchecked(regions.ReferenceOffset(0));
    // A single region has no neighbour to measure from, so the record size stands in. If the
    // second record lies before the first, the 64-bit difference wraps to a huge value and the
    // UINT32_MAX test refuses it.
    const uint64_t stride =
        regions.count > 1 ? uint64_t{view.WordUnchecked(regions.ReferenceOffset(1))} - first : kTextureRegionBytes;
    if (first == kNoReference || stride < kTextureRegionBytes || stride > UINT32_MAX) return;
    for (uint32_t i = 1; i < regions.count; ++i) {
        if (view.WordUnchecked(regions.ReferenceOffset(i)) != first + i * stride) return;
    }
    // The last record needs only its own bytes, not a full stride. With records of 20 bytes set 24
    // apart, three regions would take 2 * 24 + 20 = 68 bytes.
    const uint64_t bytes = (regions.count - 1) * stride + kTextureRegionBytes;
    const uint8_t* run = bytes <= UINT32_MAX ? view.Record(first, static_cast<uint32_t>(bytes)) : nullptr;
    if (run == nullptr || first % alignof(CTextureRegion) != 0) return;
    TextureOpacity_SetRegions(reinterpret_cast<const CTextureRegion*>(run), static_cast<uint32_t>(stride), regions.count);
}

// Rewrites the regions inside the container: the field that held a page number holds a texture id
// afterwards. The texture table must be complete before this runs.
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
            // The field has 16 bits, so the low half of the id is what is kept.
            StoreLittleEndian(field, static_cast<uint16_t>(g_FormLoader.textureIds[page]), 2);
        } else {
            g_NormalConsole->Output("what!!!!\n");
        }
    }
    TellOpacityTheRegions(view, regions);
}

}  // namespace

bool Form_LoadTextures(const ContainerView& view, const ContainerChunk& chunk) {
    ContainerList pages;
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &pages)) return true;
    // The table of an earlier load goes first. With no pages it stays null with a count of 0, and
    // the range test on the count then turns every page number away.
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
        // An entry that does not fit still takes up its slot, so the later pages keep the numbers
        // the regions use.
        const bool whole = view.Record(entry, kTextureEntryBytes) != nullptr;
        g_FormLoader.textureIds[i] = whole ? CreatePageTexture(view, chunk, entry) : kNoTexture;
    }
    if (g_FormLoader.texturePagesKnown) GiveRegionsTheirTextures(view);
    return true;
}

namespace {

void DecodePagesAhead(const ContainerView& view, uint32_t most) {
    ContainerChunk chunk;
    // The step uses the chunk that the body has just filled in, so the check has to succeed before
    // the walk can move on.
    for (uint64_t offset = kFormHeadBytes; offset < view.Size(); offset = chunk.EndOffset()) {
        if (!Container_ChunkForWalk(view, offset, kGameContainerSource, &chunk)) return;
        if (chunk.tag == kTagTXTR && chunk.length > 0) StartDecodingPages(view, chunk, most);
    }
}

}  // namespace

void Form_DecodeTexturePagesAhead(const ContainerView& view) { DecodePagesAhead(view, UINT32_MAX); }

void Form_DecodeFirstTexturePageAhead(const ContainerView& view) { DecodePagesAhead(view, 1); }
