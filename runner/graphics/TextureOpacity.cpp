#include "graphics/TextureOpacity.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// A region's texels and their border, in page texels: columns left..right-1,
// rows top..bottom-1.
struct Rectangle {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Region {
    int16_t page = -1;
    Rectangle withBorder;
};

// A record's number from its offset without a division: the stride is an odd
// factor times a power of two, and an offset that is a multiple of it, shifted
// by the power and multiplied by the odd factor's inverse (modulo 2^32), gives
// the multiple itself, while any other offset gives a number past every record.
struct Regions {
    const CTextureRegion* first = nullptr;
    uint32_t count = 0;
    uint32_t strideShift = 0;
    uint32_t strideOddInverse = 1;
    std::vector<Region> regions;
    std::vector<uint8_t> opaque;  // 1 for a region known opaque
};
Regions g_Regions;

// A page whose rows are being noted: its regions inside it, and whether each
// is opaque in the rows seen so far.
struct Candidate {
    uint32_t index = 0;
    bool opaque = true;
};
struct Building {
    int32_t width = 0, height = 0;
    std::vector<Candidate> candidates;
};
std::unordered_map<int32_t, Building> g_Building;

Rectangle WithBorder(const CTextureRegion& region) {
    return {region.sourceX - 1, region.sourceY - 1, region.sourceX + region.sourceWidth + 1,
            region.sourceY + region.sourceHeight + 1};
}

// A border outside the page would be read from elsewhere (the other edge, as
// the sampler wraps): such a region is never taken as opaque.
bool Inside(const Rectangle& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left + 2 < r.right &&
           r.top + 2 < r.bottom;
}

// x with odd * x = 1 modulo 2^32 (Newton's steps, each doubling the bits right).
uint32_t InverseOfOdd(uint32_t odd) {
    uint32_t inverse = odd;  // right in the low three bits
    for (int step = 0; step < 4; ++step) inverse *= 2u - odd * inverse;
    return inverse;
}

void ForgetPage(int32_t pageId) {
    for (uint32_t i = 0; i < g_Regions.count; ++i) {
        if (g_Regions.regions[i].page == pageId) g_Regions.opaque[i] = 0;
    }
}

bool RowOpaque(const uint8_t* row, int32_t left, int32_t right) {
    for (int32_t x = left; x < right; ++x) {
        if (row[size_t(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

}  // namespace

void TextureOpacity_SetRegions(const CTextureRegion* first, uint32_t stride, uint32_t count) {
    TextureOpacity_ForgetRegions();
    if (first == nullptr || count == 0 || stride < kTextureRegionBytes || stride % alignof(CTextureRegion) != 0) return;
    g_Regions.first = first;
    g_Regions.count = count;
    uint32_t odd = stride;
    while (odd % 2 == 0) {
        odd /= 2;
        ++g_Regions.strideShift;
    }
    g_Regions.strideOddInverse = InverseOfOdd(odd);
    g_Regions.regions.resize(count);
    g_Regions.opaque.assign(count, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(first);
    for (uint32_t i = 0; i < count; ++i) {
        const auto& record = *reinterpret_cast<const CTextureRegion*>(bytes + size_t{i} * stride);
        g_Regions.regions[i] = {record.page, WithBorder(record)};
    }
}

void TextureOpacity_ForgetRegions() {
    g_Regions = Regions{};
    g_Building.clear();
}

void TextureOpacity_Start(int32_t pageId, int32_t width, int32_t height) {
    ForgetPage(pageId);
    Building& building = g_Building[pageId];
    building = Building{width, height, {}};
    for (uint32_t i = 0; i < g_Regions.count; ++i) {
        const Region& region = g_Regions.regions[i];
        if (region.page == pageId && Inside(region.withBorder, width, height)) building.candidates.push_back({i, true});
    }
}

void TextureOpacity_NoteRows(int32_t pageId, int32_t firstRow, int32_t rowCount, const uint8_t* pixels) {
    const auto found = g_Building.find(pageId);
    if (found == g_Building.end() || pixels == nullptr) return;
    Building& building = found->second;
    for (Candidate& candidate : building.candidates) {
        if (!candidate.opaque) continue;
        const Rectangle& r = g_Regions.regions[candidate.index].withBorder;
        const int32_t from = std::max(r.top, firstRow);
        const int32_t to = std::min(r.bottom, firstRow + rowCount);
        for (int32_t y = from; y < to && candidate.opaque; ++y) {
            candidate.opaque = RowOpaque(pixels + size_t(y - firstRow) * building.width * 4, r.left, r.right);
        }
    }
}

void TextureOpacity_Finish(int32_t pageId) {
    const auto found = g_Building.find(pageId);
    if (found == g_Building.end()) return;
    for (const Candidate& candidate : found->second.candidates) {
        if (candidate.opaque) g_Regions.opaque[candidate.index] = 1;
    }
    g_Building.erase(found);
}

void TextureOpacity_Forget(int32_t pageId) {
    g_Building.erase(pageId);
    ForgetPage(pageId);
}

bool TextureOpacity_IsOpaque(const CTextureRegion* region) {
    const uintptr_t offset = reinterpret_cast<uintptr_t>(region) - reinterpret_cast<uintptr_t>(g_Regions.first);
    if (offset > UINT32_MAX || (offset & ((uintptr_t{1} << g_Regions.strideShift) - 1)) != 0) return false;
    const uint32_t index = static_cast<uint32_t>(offset >> g_Regions.strideShift) * g_Regions.strideOddInverse;
    return index < g_Regions.count && g_Regions.opaque[index] != 0;
}
