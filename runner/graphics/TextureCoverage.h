// Where a page's texels can be read as not transparent: the page in blocks of
// 8 x 8 texels, a block marked when a texel in it or in a neighbouring block
// has alpha above 0 (so filtered reads near a block's edge are covered too).
// Draws of large images that leave the target as it was wherever the texel is
// transparent cover only the rows of blocks that hold something.
#pragma once

#include <cstdint>

inline constexpr int32_t kCoverageBlock = 8;

// Notes the coverage of texture `id` from its texels (B, G, R, A, rows of
// `width` texels, top first).
void TextureCoverage_Note(int32_t id, int32_t width, int32_t height, const uint8_t* pixels);
// The same a band of rows at a time, for texels decoded in bands: Start, then
// every row once (any order of bands), then Finish; until then the page's
// coverage is not known (its draws cover the whole rectangle).
void TextureCoverage_Start(int32_t id, int32_t width, int32_t height);
void TextureCoverage_NoteRows(int32_t id, int32_t firstRow, int32_t rowCount, const uint8_t* pixels);
void TextureCoverage_Finish(int32_t id);
void TextureCoverage_Forget(int32_t id);

// A run of texel rows of a rectangle of a page that holds all its texels that
// can be read as not transparent, and the columns they lie in (page texels).
struct CoveredBand {
    int32_t top, bottom;   // rows top..bottom-1
    int32_t left, right;   // columns left..right-1
};
inline constexpr int32_t kMostCoveredBands = 8;

// The bands of the rectangle (left, top, width, height) of page `id`, top
// first: at most kMostCoveredBands, fewer when runs merge. -1 when nothing is
// known of the page (draw the whole rectangle); 0 when it is all transparent.
int32_t TextureCoverage_Bands(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height,
                              CoveredBand bands[kMostCoveredBands]);

// Whether the current states leave the target as it was wherever a texel is
// transparent: alpha-weighted blending, no shader, no stencil and no depth writes.
bool Graphics_TransparentTexelsDrawNothing();
