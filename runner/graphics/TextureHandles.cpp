/*
 * Hands out numbers for page entries and turns numbers back into a texture id or an entry. OfEntry
 * gives an entry the next row on first sight, and Decode looks that row up after asking the
 * texture table. Rows stay fixed until Reset empties the shared table.
 */
#include "graphics/TextureHandles.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "graphics/Textures.h"

namespace {

// Entry handles: the row index below bit 24, this tag above it (texture
// handles carry another tag).
constexpr int64_t kEntryTag = int64_t{0x45} << 24;
constexpr int64_t kIndexMask = 0xFFFFFF;

// `rows` is the inverse of `entries`; both grow and are cleared together.
struct EntryTable {
    std::vector<const CTextureRegion*> entries;
    std::unordered_map<const CTextureRegion*, int32_t> rows;
};

EntryTable& Entries() {
    static EntryTable table;
    return table;
}

}  // namespace

double TextureHandle_OfEntry(const CTextureRegion* entry) {
    if (entry == nullptr) return -1.0;
    EntryTable& table = Entries();
    auto [at, added] = table.rows.try_emplace(entry, static_cast<int32_t>(table.entries.size()));
    if (added) table.entries.push_back(entry);
    // Row 5 gives 0x45000005, which a double holds exactly.
    return static_cast<double>(kEntryTag | at->second);
}

TextureHandleTarget TextureHandle_Decode(double handle) {
    TextureHandleTarget target;
    target.texture = Texture_FromHandle(handle);
    // Checked before the cast, which is undefined for NaN or values out of range.
    if (target.texture >= 0 || !std::isfinite(handle) || handle < 0.0 ||
        handle > static_cast<double>(kEntryTag | kIndexMask)) {
        return target;
    }
    const auto word = static_cast<int64_t>(handle);
    // The second test refuses fractions, which the cast would cut off.
    if ((word & ~kIndexMask) != kEntryTag || static_cast<double>(word) != handle) return target;
    const EntryTable& table = Entries();
    const auto row = static_cast<size_t>(word & kIndexMask);
    if (row < table.entries.size()) target.entry = table.entries[row];
    return target;
}

void TextureHandles_Reset() {
    EntryTable& table = Entries();
    table.entries.clear();
    table.rows.clear();
}
