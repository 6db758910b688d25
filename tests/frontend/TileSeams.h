// Seams along tile edges. The game draws with texture interpolation, so a tile
// drawn scaled or at a fraction of a pixel takes in, along its edges, whatever
// lies beside its cell on the texture page; when that is not the cell's own
// edge, a faint line runs along every edge two tiles of a layer share. The
// same frame drawn with interpolation off samples only the cells' own pixels.
// Set against it, a picture differs along each such edge (the two pixel lines
// at it, against those two pixels further out) about as much as along the
// line through the middle of a tile, which crosses the same art without an
// edge; a seam makes the edges differ more.
#pragma once

#include "world/Room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tile_seams {

// A line through the picture: a column (vertical) or a row, at `at` pixels,
// spanning `from` to `to` along it.
struct Line {
    bool vertical = true;
    float at = 0;
    float from = 0, to = 0;
};

// The edges two tiles of one cell share (a run of the cell, which its art
// carries on without a seam), and the lines through the middles of the first
// of each pair, which cross the same art the same way without an edge.
struct Lines {
    std::vector<Line> edges;
    std::vector<Line> middles;
};

// The lines of the room's visible tiles, in the pixels of a picture of the
// view scaled by (scaleX, scaleY).
inline Lines SharedTileLines(const CRoomData& room, const CRoomView& view, float scaleX, float scaleY) {
    constexpr float kSame = 0.25f;  // room pixels: tiles this close meet
    std::vector<const CRoomTile*> tiles;
    for (int32_t i = 0; i < room.tileCount; ++i) {
        const CRoomTile& tile = room.tiles[i];
        const float w = static_cast<float>(tile.width) * tile.xscale;
        const float h = static_cast<float>(tile.height) * tile.yscale;
        const bool inView = tile.x + w > view.xview && tile.x < view.xview + view.wview && tile.y + h > view.yview &&
                            tile.y < view.yview + view.hview;
        if (tile.visible != 0 && tile.alpha > 0 && inView) tiles.push_back(&tile);
    }
    const auto px = [&](float x) { return (x - view.xview) * scaleX; };
    const auto py = [&](float y) { return (y - view.yview) * scaleY; };
    const auto near = [](float a, float b) { return std::abs(a - b) < kSame; };
    Lines lines;
    for (const CRoomTile* tile : tiles) {
        const float w = static_cast<float>(tile->width) * tile->xscale;
        const float h = static_cast<float>(tile->height) * tile->yscale;
        for (const CRoomTile* other : tiles) {
            if (other->depth != tile->depth) continue;
            if (near(other->x, tile->x + w) && near(other->y, tile->y) && other->height == tile->height) {
                lines.edges.push_back({true, px(tile->x + w), py(tile->y), py(tile->y + h)});
                lines.middles.push_back({true, px(tile->x + w / 2), py(tile->y), py(tile->y + h)});
            }
            if (near(other->y, tile->y + h) && near(other->x, tile->x) && other->width == tile->width) {
                lines.edges.push_back({false, py(tile->y + h), px(tile->x), px(tile->x + w)});
                lines.middles.push_back({false, py(tile->y + h / 2), px(tile->x), px(tile->x + w)});
            }
        }
    }
    return lines;
}

// A picture's luminance, row by row.
struct Luminance {
    int32_t width = 0, height = 0;
    std::vector<float> values;
    float At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// From pixels of four bytes whose red, green and blue lie at the given offsets.
inline Luminance LuminanceOf(const uint8_t* pixels, int32_t width, int32_t height, int red, int green, int blue) {
    Luminance l{width, height, {}};
    l.values.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < l.values.size(); ++i) {
        const uint8_t* p = pixels + i * 4;
        l.values[i] = 0.299f * p[red] + 0.587f * p[green] + 0.114f * p[blue];
    }
    return l;
}

// A picture's difference from another, pixel by pixel.
inline Luminance Difference(const Luminance& a, const Luminance& b) {
    Luminance d{a.width, a.height, std::vector<float>(a.values.size())};
    for (size_t i = 0; i < d.values.size(); ++i) d.values[i] = std::abs(a.values[i] - b.values[i]);
    return d;
}

// The mean difference on the two pixel lines at `line`, and on the lines two
// pixels further out on either side; false when too little of it is in the
// picture to tell.
inline bool AtAndBeside(const Luminance& d, const Line& line, double* at, double* beside) {
    constexpr int32_t kLeast = 16;  // pixels of the line in the picture
    const int32_t across = line.vertical ? d.width : d.height;
    const int32_t along = line.vertical ? d.height : d.width;
    const int32_t c = static_cast<int32_t>(std::lround(line.at));
    const int32_t from = std::max<int32_t>(0, static_cast<int32_t>(std::ceil(line.from)) + 1);
    const int32_t to = std::min<int32_t>(along, static_cast<int32_t>(std::floor(line.to)) - 1);
    if (c - 3 < 0 || c + 2 >= across || to - from < kLeast) return false;
    const auto value = [&](int32_t a, int32_t b) { return line.vertical ? d.At(a, b) : d.At(b, a); };
    double inner = 0, outer = 0;
    for (int32_t s = from; s < to; ++s) {
        inner += (value(c - 1, s) + value(c, s)) / 2.0;
        outer += (value(c - 3, s) + value(c + 2, s)) / 2.0;
    }
    *at = inner / (to - from);
    *beside = outer / (to - from);
    return true;
}

// How much more the picture differs at a kind of line than beside it, on the
// mean over the lines.
struct Measure {
    double atEdges = 0, atMiddles = 0;
    int32_t edges = 0;  // edges measured
};

inline double MeanExcess(const Luminance& difference, const std::vector<Line>& lines, int32_t* counted) {
    double sum = 0;
    *counted = 0;
    for (const Line& line : lines) {
        double at = 0, beside = 0;
        if (!AtAndBeside(difference, line, &at, &beside)) continue;
        sum += at - beside;
        ++*counted;
    }
    return *counted > 0 ? sum / *counted : 0;
}

inline Measure Measured(const Luminance& difference, const Lines& lines) {
    Measure m;
    int32_t middles = 0;
    m.atEdges = MeanExcess(difference, lines.edges, &m.edges);
    m.atMiddles = MeanExcess(difference, lines.middles, &middles);
    return m;
}

}  // namespace tile_seams
