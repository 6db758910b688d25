/*
 * Turns sprite records into entries with a common head and one of two tails. A record with
 * extendedKind ends in skeleton data or raw extended bytes, any other in texture-region references
 * and packed collision masks. Regions are referred to through labels the caller supplies, so the
 * references don't depend on where the region records end up.
 */
#include "packer/SpriteChunk.h"

#include "packer/ChunkLists.h"
#include "resources/SkeletonSprite.h"
#include "resources/Sprite.h"
#include "core/ContainerFormat.h"

namespace packer {

namespace {

// Each row starts a new byte. The number of rows comes from height and not from the mask, so an
// empty mask is written as all clear.
void WritePackedMask(ChunkOut& out, const std::vector<uint8_t>& mask, int32_t width, int32_t height) {
    const uint32_t rowBytes = SpriteMaskRowBytes(static_cast<uint32_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(y) * width + x;
            // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1. Pixels past
            // the end of a short mask stay clear.
            if (at < mask.size() && mask[at] != 0) row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        out.Bytes(row);
    }
}

// Works on a copy, because the scrambling is done in place and the record is const. The length
// doesn't change, so the sizes written before the data hold for the scrambled texts too.
std::vector<uint8_t> Scrambled(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    Skeleton_ScrambleText(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

void WriteSkeletonData(ChunkOut& out, const SkeletonSpriteRecord& skeleton) {
    out.U32(static_cast<uint32_t>(skeleton.json.size()));
    out.U32(static_cast<uint32_t>(skeleton.atlas.size()));
    out.U32(static_cast<uint32_t>(skeleton.pageImage.size()));
    out.I32(skeleton.pageWidth);
    out.I32(skeleton.pageHeight);
    out.Bytes(Scrambled(skeleton.json));
    out.Bytes(Scrambled(skeleton.atlas));
    out.Bytes(skeleton.pageImage);
    out.AlignTo(kWordBytes);
}

void WriteSpriteEntry(ChunkOut& out, const SpriteRecord& sprite, const std::vector<Label>& regionLabels) {
    out.OptionalStringRef(sprite.name);
    out.I32(sprite.width);
    out.I32(sprite.height);
    out.I32(sprite.boxLeft);  // stored left, right, bottom, top
    out.I32(sprite.boxRight);
    out.I32(sprite.boxBottom);
    out.I32(sprite.boxTop);
    out.Flag(sprite.transparent);
    out.Flag(sprite.smooth);
    out.Flag(sprite.preload);
    out.I32(sprite.boxMode);
    out.Flag(sprite.precise);
    out.I32(sprite.xorigin);
    out.I32(sprite.yorigin);
    if (sprite.extendedKind) {
        // Stands in the word where an ordinary entry has its frame count, so that one word marks
        // which layout follows.
        out.I32(kSpriteExtendedFrameCount);
        out.U32(0);  // word 15, not read
        out.I32(*sprite.extendedKind);
        out.U32(0);  // word 17, not read
        if (sprite.skeleton) {
            WriteSkeletonData(out, *sprite.skeleton);
        } else {
            out.Bytes(sprite.extendedData);
            out.AlignTo(kWordBytes);
        }
        return;
    }
    out.I32(static_cast<int32_t>(sprite.frames.size()));
    for (int32_t region : sprite.frames) {
        // A negative region still takes a word, so later frames keep their numbers. With 5 labels,
        // region 4 is accepted, while 5 is reported as a failure and ends the entry before its
        // masks.
        if (region < 0) {
            out.U32(kNoReference);
        } else if (static_cast<size_t>(region) < regionLabels.size()) {
            out.Ref(regionLabels[static_cast<size_t>(region)]);
        } else {
            out.Fail("a sprite frame names texture region " + std::to_string(region) + ", which does not exist");
            return;
        }
    }
    out.I32(static_cast<int32_t>(sprite.masks.size()));
    for (const std::vector<uint8_t>& mask : sprite.masks) WritePackedMask(out, mask, sprite.width, sprite.height);
    // Masks follow one another without padding; the alignment comes once, after the last.
    out.AlignTo(kWordBytes);
}

}  // namespace

void WriteSpriteChunk(ChunkOut& out, const std::vector<std::optional<SpriteRecord>>& sprites,
                      const std::vector<Label>& regionLabels) {
    WriteResourceList(out, sprites, [&](const SpriteRecord& sprite) { WriteSpriteEntry(out, sprite, regionLabels); });
}

std::vector<uint8_t> Packer_ShapeMask(int32_t width, int32_t height, int32_t kind, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom) {
    SpriteMask mask;
    // The box goes in as left, top, right, bottom, unlike the order in which a sprite entry stores
    // it.
    Sprite_BuildMask(nullptr, mask, {}, width, height, {left, top, right, bottom}, kind, 0);
    return mask.bytes;
}

bool Packer_MaskFromRows(const std::vector<std::string>& rows, int32_t width, int32_t height,
                         std::vector<uint8_t>* mask) {
    if (static_cast<int32_t>(rows.size()) != height) return false;
    // Cleared once the row count is accepted, so a wrong count leaves the mask as it was, while a
    // row of the wrong width leaves the earlier rows in it.
    mask->clear();
    for (const std::string& row : rows) {
        if (static_cast<int32_t>(row.size()) != width) return false;
        for (char c : row) mask->push_back(c == '#' ? 1 : 0);
    }
    return true;
}

}  // namespace packer
