/*
 * Reduces a page's alpha bytes to a coarse block map and answers which parts of a rectangle hold
 * something to draw. Start opens a building record, NoteRows sets its blocks, and Finish spreads
 * these to their neighbours and moves the result into the table that Bands reads; Note runs the
 * three in a row. Both tables are keyed by texture id. The last function looks at render states
 * instead: skipping the gaps between bands changes nothing on the target only while it answers
 * true.
 */
#include "graphics/TextureCoverage.h"

#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "platform/RenderDevice.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

struct Coverage {
    int32_t columns = 0;  // blocks across and down
    int32_t rows = 0;
    std::vector<uint8_t> marked;  // rows x columns
};
std::unordered_map<int32_t, Coverage> g_Coverage;

// Pages whose rows are being noted: the blocks that hold a texel of their own.
struct Building {
    int32_t width = 0, height = 0;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> held;  // rows x columns
};
std::unordered_map<int32_t, Building> g_Building;

}  // namespace

void TextureCoverage_Start(int32_t id, int32_t width, int32_t height) {
    // Old coverage goes first, so Bands answers -1 for the id until Finish, not bands of the
    // previous texels.
    g_Coverage.erase(id);
    if (width <= 0 || height <= 0) {
        g_Building.erase(id);
        return;
    }
    Building& building = g_Building[id];
    building.width = width;
    building.height = height;
    // Rounded up so that a partial block at the edge counts: 20 texels give (20 + 7) / 8 = 3
    // columns.
    building.columns = (width + kCoverageBlock - 1) / kCoverageBlock;
    building.rows = (height + kCoverageBlock - 1) / kCoverageBlock;
    building.held.assign(static_cast<size_t>(building.columns) * building.rows, 0);
}

// `pixels` points at the first texel of firstRow, not of the page, and its rows are as wide as the
// width given to Start. Rows outside the page are skipped.
void TextureCoverage_NoteRows(int32_t id, int32_t firstRow, int32_t rowCount, const uint8_t* pixels) {
    const auto found = g_Building.find(id);
    if (found == g_Building.end() || pixels == nullptr) return;
    Building& building = found->second;
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t y = firstRow + r;
        if (y < 0 || y >= building.height) continue;
        const uint8_t* row = pixels + static_cast<size_t>(r) * building.width * 4;
        uint8_t* blocks = building.held.data() + static_cast<size_t>(y / kCoverageBlock) * building.columns;
        for (int32_t x = 0; x < building.width; ++x) {
            // Byte 3 of a texel is its alpha. Blocks are only ever set here, so bands may come in
            // any order.
            if (row[x * 4 + 3] != 0) blocks[x / kCoverageBlock] = 1;
        }
    }
}

void TextureCoverage_Finish(int32_t id) {
    const auto found = g_Building.find(id);
    if (found == g_Building.end()) return;
    const Building& building = found->second;
    Coverage coverage;
    coverage.columns = building.columns;
    coverage.rows = building.rows;
    // A separate array, since spreading inside `held` would let fresh marks spread again. A held
    // block at row 0, column 2 of a 5 x 5 map marks rows 0..1, columns 1..3.
    coverage.marked.assign(building.held.size(), 0);
    for (int32_t r = 0; r < coverage.rows; ++r) {
        for (int32_t c = 0; c < coverage.columns; ++c) {
            if (building.held[static_cast<size_t>(r) * coverage.columns + c] == 0) continue;
            for (int32_t dr = std::max(0, r - 1); dr <= std::min(coverage.rows - 1, r + 1); ++dr) {
                for (int32_t dc = std::max(0, c - 1); dc <= std::min(coverage.columns - 1, c + 1); ++dc) {
                    coverage.marked[static_cast<size_t>(dr) * coverage.columns + dc] = 1;
                }
            }
        }
    }
    // `building` refers into this element, so it is erased only after the last read.
    g_Building.erase(found);
    g_Coverage[id] = std::move(coverage);
}

void TextureCoverage_Note(int32_t id, int32_t width, int32_t height, const uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    TextureCoverage_Start(id, width, height);
    TextureCoverage_NoteRows(id, 0, height, pixels);
    TextureCoverage_Finish(id);
}

void TextureCoverage_Forget(int32_t id) {
    g_Coverage.erase(id);
    g_Building.erase(id);
}

int32_t TextureCoverage_Bands(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height,
                              CoveredBand bands[kMostCoveredBands]) {
    const auto found = g_Coverage.find(id);
    if (found == g_Coverage.end() || width <= 0 || height <= 0) return -1;
    const Coverage& coverage = found->second;
    const int32_t right = left + width, bottom = top + height;
    // Block range, end exclusive: left 10 and width 20 give right 30, so columns 10 / 8 = 1 up to
    // (30 + 7) / 8 = 4.
    const int32_t c0 = std::max(0, left / kCoverageBlock);
    const int32_t c1 = std::min(coverage.columns, (right + kCoverageBlock - 1) / kCoverageBlock);
    const int32_t r0 = std::max(0, top / kCoverageBlock);
    const int32_t r1 = std::min(coverage.rows, (bottom + kCoverageBlock - 1) / kCoverageBlock);
    if (c0 >= c1 || r0 >= r1 || left < 0 || top < 0) return -1;
    // Runs of block rows that hold something, each with its columns.
    std::vector<CoveredBand> runs;
    for (int32_t r = r0; r < r1; ++r) {
        const uint8_t* marks = coverage.marked.data() + static_cast<size_t>(r) * coverage.columns;
        // An empty span to begin with: a row without marks keeps last < first and is left out.
        int32_t first = c1, last = c0 - 1;
        for (int32_t c = c0; c < c1; ++c) {
            if (marks[c] == 0) continue;
            first = std::min(first, c);
            last = c;
        }
        if (last < first) continue;
        // Clipped to the rectangle, as blocks can stick out of it: with left 10, block column 1
        // starts at 10, not 8.
        const CoveredBand band{std::max(top, r * kCoverageBlock), std::min(bottom, (r + 1) * kCoverageBlock),
                               std::max(left, first * kCoverageBlock), std::min(right, (last + 1) * kCoverageBlock)};
        // Touching rows join into one run whose columns are the union of both.
        if (!runs.empty() && runs.back().bottom == band.top) {
            runs.back().bottom = band.bottom;
            runs.back().left = std::min(runs.back().left, band.left);
            runs.back().right = std::max(runs.back().right, band.right);
        } else {
            runs.push_back(band);
        }
    }
    // Too many runs: the nearest ones join (the gap between them drawn too).
    while (runs.size() > static_cast<size_t>(kMostCoveredBands)) {
        // The pair with the smallest gap joins, the upper one on a tie. Each pass removes one run
        // and keeps the order top first.
        size_t nearest = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i) {
            if (runs[i + 1].top - runs[i].bottom < runs[nearest + 1].top - runs[nearest].bottom) nearest = i;
        }
        runs[nearest].bottom = runs[nearest + 1].bottom;
        runs[nearest].left = std::min(runs[nearest].left, runs[nearest + 1].left);
        runs[nearest].right = std::max(runs[nearest].right, runs[nearest + 1].right);
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(nearest) + 1);
    }
    std::copy(runs.begin(), runs.end(), bands);
    return static_cast<int32_t>(runs.size());
}

bool Graphics_TransparentTexelsDrawNothing() {
    // A shader may give a transparent texel a visible colour.
    if (Shader_Requested() != nullptr || Shader_Current() != nullptr) return false;
    if (RenderStateCache_GetState(kStateAlphaBlendEnable) == 0) return false;
    if (RenderStateCache_GetState(kStateStencilEnable) != 0) return false;
    // With both on, a transparent texel would still change the depth buffer.
    if (RenderStateCache_GetState(kStateZEnable) != 0 && RenderStateCache_GetState(kStateZWriteEnable) != 0) {
        return false;
    }
    const uint32_t source = RenderStateCache_GetState(kStateSrcBlend);
    const uint32_t destination = RenderStateCache_GetState(kStateDestBlend);
    // This source mode sets both factors, so the destination state is not consulted.
    if (source == DeviceValue::kBlendBothSrcAlpha) return true;
    // At alpha 0 the source adds nothing, and the destination is kept by a factor of 1, either
    // directly or as 1 - 0.
    return source == DeviceValue::kBlendSrcAlpha &&
           (destination == DeviceValue::kBlendOne || destination == DeviceValue::kBlendInvSrcAlpha);
}
