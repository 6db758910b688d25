/*
 * Writes two lists, each a count, then references, then what they refer to. As the references come
 * first, they go through labels that are placed when the records or images are reached. Pages take
 * three passes, which keeps the small entries together ahead of the aligned images. A region names
 * its page by number and not through a label.
 */
#include "packer/TextureChunks.h"

namespace packer {

namespace {

void WriteRegion(ChunkOut& out, const CTextureRegion& region) {
    const int16_t fields[] = {region.sourceX,      region.sourceY,       region.sourceWidth, region.sourceHeight,
                              region.targetX,      region.targetY,       region.targetWidth, region.targetHeight,
                              region.boundingWidth, region.boundingHeight, region.page};
    // Eleven 16-bit fields make 22 bytes; the build stops if this list and the format's record
    // size part ways.
    static_assert(sizeof fields == kTextureRegionBytes);
    for (int16_t field : fields) out.U16(static_cast<uint16_t>(field));
}

}  // namespace

void WriteTexturePageChunk(ChunkOut& out, const std::vector<TexturePage>& pages) {
    std::vector<Label> entries, images;
    out.U32(static_cast<uint32_t>(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        entries.push_back(out.NewLabel());
        images.push_back(out.NewLabel());
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        out.Place(entries[i]);
        out.U32(pages[i].flags);  // kTextureEntryWordFlags
        out.Ref(images[i]);       // kTextureEntryWordImage
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        // Padding comes before each image, so image lengths are free: one that ends at offset 300
        // is followed by one at 384.
        out.AlignTo(kTexturePageAlignment);
        out.Place(images[i]);
        out.Bytes(pages[i].image);
    }
    out.AlignTo(kWordBytes);  // the next chunk starts on a word
}

void WriteTextureRegionChunk(ChunkOut& out, const std::vector<std::optional<CTextureRegion>>& regions,
                             const std::vector<Label>* recordLabels) {
    // Checked before anything is written, because the loop below indexes the labels by region.
    if (recordLabels != nullptr && recordLabels->size() != regions.size()) {
        out.Fail("the texture regions and their labels differ in number");
        return;
    }
    std::vector<Label> records;
    out.U32(static_cast<uint32_t>(regions.size()));
    for (size_t i = 0; i < regions.size(); ++i) {
        Label label = recordLabels != nullptr ? (*recordLabels)[i] : out.NewLabel();
        // An absent region keeps its place in the list with an empty label, and the second pass
        // skips it, so later regions keep their indexes.
        records.push_back(regions[i] ? label : Label{});
        out.Ref(records.back());
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        if (!regions[i]) continue;
        // Word-aligned, so that a reader may treat the record as a struct.
        out.AlignTo(kWordBytes);
        out.Place(records[i]);
        WriteRegion(out, *regions[i]);
    }
    out.AlignTo(kWordBytes);  // the next chunk starts on a word
}

}  // namespace packer
