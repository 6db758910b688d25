#include "graphics/TextureRegionDraw.h"

#include <algorithm>
#include <cmath>

#include "graphics/DrawState.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/TextureCoverage.h"
#include "graphics/TextureOpacity.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr float kAngleThreshold = 0.001f;
constexpr float kGeneralAngleThreshold = 0.01f;
// A tile smaller than this is not drawn: the count of tiles would be unbounded.
constexpr float kSmallestTile = 1.0f / 16.0f;
constexpr int32_t kQuadsPerReserve = kMaxVerticesPerReserve / 6;

struct Quad {
    float x[4];
    float y[4];
};

// Corner offsets (dx, dy) from (x, y), rotated when the angle is not below the threshold.
Quad PlaceQuad(float x, float y, const float dx[4], const float dy[4], float angle, float threshold) {
    Quad q;
    if (std::fabs(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            q.x[i] = x + dx[i];
            q.y[i] = y + dy[i];
        }
        return q;
    }
    const float sa = std::sin(angle);
    const float ca = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        q.x[i] = x + ca * dx[i] + sa * dy[i];
        q.y[i] = y - sa * dx[i] + ca * dy[i];
    }
    return q;
}

// The triangles (0, 1, 2) and (2, 3, 0) of the corners as six vertices, each
// corner made once and its second use copied (what the device is asked of).
void WriteQuad(Vertex24* v, const float xs[4], const float ys[4], float uL, float vT, float uR, float vB,
               const uint32_t colours[4]) {
    const float z = Draw_State().depth;
    v[0] = Vertex24{xs[0], ys[0], z, colours[0], uL, vT};
    v[1] = Vertex24{xs[1], ys[1], z, colours[1], uR, vT};
    v[2] = Vertex24{xs[2], ys[2], z, colours[2], uR, vB};
    v[3] = v[2];
    v[4] = Vertex24{xs[3], ys[3], z, colours[3], uL, vB};
    v[5] = v[0];
}

const CTexture* PageOf(const CTextureRegion* entry) {
    return entry != nullptr ? Texture_GetForDrawing(entry->page) : nullptr;
}

// What the device may rely on when drawing the quad: it is a quad (WriteQuad's
// corner order), and whether all its corners are opaque white.
uint32_t QuadFacts(const uint32_t colours[4]) {
    const bool white = (colours[0] & colours[1] & colours[2] & colours[3]) == 0xFFFFFFFFu;
    return kDrawFactQuads | (white ? kDrawFactWhite : 0);
}

// QuadFacts of the corners Colour_CornerWords(word, cornerIds) makes, from the
// word alone: marked corners are never all white (the first has its lowest
// red and blue bits clear). Every plain sprite asks this.
uint32_t QuadFactsOfWord(uint32_t word, bool cornerIds) {
    return kDrawFactQuads | (!cornerIds && word == 0xFFFFFFFFu ? kDrawFactWhite : 0);
}

// QuadFacts of a quad of `entry`'s texels, and whether every fragment it makes
// is opaque: the region's texels are, and so are its corner colours.
uint32_t RegionQuadFacts(const CTextureRegion* entry, const uint32_t colours[4]) {
    const bool opaqueColours = (colours[0] & colours[1] & colours[2] & colours[3]) >> 24 == 0xFFu;
    return QuadFacts(colours) | (opaqueColours && TextureOpacity_IsOpaque(entry) ? kDrawFactOpaque : 0);
}

// QuadFactsOfWord with the opacity of the region and of the word's alpha.
uint32_t RegionQuadFactsOfWord(const CTextureRegion* entry, uint32_t word, bool cornerIds) {
    const bool opaque = word >> 24 == 0xFFu && TextureOpacity_IsOpaque(entry);
    return QuadFactsOfWord(word, cornerIds) | (opaque ? kDrawFactOpaque : 0);
}

// The four corners of a quad as the batch of quads takes them.
[[gnu::always_inline]] inline void WriteCorners(Vertex24* v, const float xs[4], const float ys[4], float uL, float vT, float uR, float vB,
                  const uint32_t colours[4]) {
    const float z = Draw_State().depth;
    v[0] = Vertex24{xs[0], ys[0], z, colours[0], uL, vT};
    v[1] = Vertex24{xs[1], ys[1], z, colours[1], uR, vT};
    v[2] = Vertex24{xs[2], ys[2], z, colours[2], uR, vB};
    v[3] = Vertex24{xs[3], ys[3], z, colours[3], uL, vB};
}

// The quad's four corners, each written once into the batch. Inline: every
// sprite drawn comes here.
[[gnu::always_inline]] inline bool EmitQuad(const DeviceTexture* texture, const Quad& q, float uL, float vT, float uR,
                                            float vB, const uint32_t colours[4], uint32_t facts) {
    auto* v = static_cast<Vertex24*>(ReserveQuads(texture, 24, 1, facts));
    if (v == nullptr) return false;
    WriteCorners(v, q.x, q.y, uL, vT, uR, vB, colours);
    return true;
}

[[gnu::always_inline]] inline bool EmitQuad(const DeviceTexture* texture, const Quad& q, float uL, float vT, float uR,
                                            float vB, const uint32_t colours[4]) {
    return EmitQuad(texture, q, uL, vT, uR, vB, colours, QuadFacts(colours));
}

// A zero size is taken as 1 so the texture-coordinate ratios stay finite.
float AtLeastOne(int16_t size) { return size != 0 ? static_cast<float>(size) : 1.0f; }

struct PartGeometry {
    Quad quad;
    float uL, vT, uR, vB;
};

PartGeometry RegionPart(const CTextureRegion& e, const CTexture& page, float left, float top, float width,
                        float height, float x, float y, float xs, float ys, float angle, float threshold) {
    const float sa = std::sin(angle);
    const float ca = std::cos(angle);
    float start = left - e.targetX;
    if (e.targetX > left) {
        const float d = e.targetX - left;
        x += std::trunc(d * ca * xs);
        y -= std::trunc(d * sa * ys);
        width -= d;
        start = 0.0f;
    }
    float vstart = top - e.targetY;
    if (e.targetY > top) {
        const float d = e.targetY - top;
        x += std::trunc(d * sa * xs);
        y += std::trunc(d * ca * ys);
        height -= d;
        vstart = 0.0f;
    }
    const float targetWidth = AtLeastOne(e.targetWidth);
    const float targetHeight = AtLeastOne(e.targetHeight);
    width = std::min(width, targetWidth);
    height = std::min(height, targetHeight);
    const float W = width * xs;
    const float H = height * ys;
    const float dx[4] = {0.0f, W, W, 0.0f};
    const float dy[4] = {0.0f, 0.0f, H, H};
    PartGeometry g;
    g.quad = PlaceQuad(x, y, dx, dy, angle, threshold);
    const double rx = e.sourceWidth / static_cast<double>(targetWidth);
    const double ry = e.sourceHeight / static_cast<double>(targetHeight);
    g.uL = static_cast<float>((e.sourceX + rx * start) * page.reciprocalWidth);
    g.uR = static_cast<float>((e.sourceX + rx * start + rx * width) * page.reciprocalWidth);
    g.vT = static_cast<float>((e.sourceY + ry * vstart) * page.reciprocalHeight);
    g.vB = static_cast<float>((e.sourceY + ry * vstart + ry * height) * page.reciprocalHeight);
    return g;
}

void RegionUVs(const CTextureRegion& e, const CTexture& page, float* uL, float* vT, float* uR, float* vB) {
    *uL = static_cast<float>(e.sourceX * static_cast<double>(page.reciprocalWidth));
    *vT = static_cast<float>(e.sourceY * static_cast<double>(page.reciprocalHeight));
    *uR = static_cast<float>((e.sourceX + e.sourceWidth) * static_cast<double>(page.reciprocalWidth));
    *vB = static_cast<float>((e.sourceY + e.sourceHeight) * static_cast<double>(page.reciprocalHeight));
}

void RepairTargetSize(CTextureRegion* e) {
    if (e->targetWidth == 0) e->targetWidth = 1;
    if (e->targetHeight == 0) e->targetHeight = 1;
}

// Tile placement along one axis: the first tile edge at or left of the port start.
float FirstTile(float position, float tile, float portStart) {
    float c = std::nearbyint(position);
    c = std::fmod(c, tile);
    if (c > 0.0f) c -= tile;
    while (portStart > c + tile) c += tile;
    return c;
}

}  // namespace

bool TextureRegion_IsDrawable(const CTextureRegion* entry) { return PageOf(entry) != nullptr; }

bool Texture_DrawQuad(const DeviceTexture* texture, const float xs[4], const float ys[4], float uL, float vT, float uR,
                      float vB, const uint32_t colours[4]) {
    EmitQuad(texture, Quad{{xs[0], xs[1], xs[2], xs[3]}, {ys[0], ys[1], ys[2], ys[3]}}, uL, vT, uR, vB, colours);
    return true;
}

bool Texture_Draw(int32_t id, float x, float y) {
    const CTexture* row = Texture_GetForDrawing(id);
    if (row == nullptr) return false;
    uint32_t colours[4];
    Colour_CornerWords((Draw_State().alphaByte << 24 | 0xFFFFFFu), Draw_State().cornerIds, colours);
    const Quad q{{x, x + row->width, x + row->width, x}, {y, y, y + row->height, y + row->height}};
    return EmitQuad(row->device, q, 0.0f, 0.0f, row->width * row->reciprocalWidth, row->height * row->reciprocalHeight,
                    colours);
}

bool Texture_DrawExt(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale, float angle,
                     uint32_t colour, double alpha) {
    if (Texture_GetForDrawing(id) == nullptr) return false;
    CTexture* row = const_cast<CTexture*>(Texture_GetForDrawing(id));
    if (row->width == 0 || row->height == 0) {
        row->width = row->height = 8;
        row->reciprocalWidth = row->reciprocalHeight = 0.125f;
    }
    const float left = -xOrigin * xScale;
    const float top = -yOrigin * yScale;
    const float right = left + row->width * xScale;
    const float bottom = top + row->height * yScale;
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), false, colours);
    return EmitQuad(row->device, PlaceQuad(x, y, dx, dy, angle, kAngleThreshold), 0.0f, 0.0f,
                    row->width * row->reciprocalWidth, row->height * row->reciprocalHeight, colours);
}

bool Texture_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, uint32_t colour, double alpha) {
    const CTexture* row = Texture_GetForDrawing(id);
    if (row == nullptr) return false;
    const float W = width * xScale;
    const float H = height * yScale;
    const float dx[4] = {0.0f, W, W, 0.0f};
    const float dy[4] = {0.0f, 0.0f, H, H};
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), false, colours);
    return EmitQuad(row->device, PlaceQuad(x, y, dx, dy, angle, kAngleThreshold), left * row->reciprocalWidth,
                    top * row->reciprocalHeight, (left + width) * row->reciprocalWidth,
                    (top + height) * row->reciprocalHeight, colours);
}

bool Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                         float yScale, float angle, const uint32_t colours[4], double alpha) {
    const CTexture* row = Texture_GetForDrawing(id);
    if (row == nullptr) return false;
    const auto w = static_cast<int16_t>(row->width), h = static_cast<int16_t>(row->height);
    const CTextureRegion whole{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(id)};
    return TextureRegion_DrawGeneral(&whole, left, top, width, height, x, y, xScale, yScale, angle, colours, alpha);
}

bool Texture_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool hTiled, bool vTiled, float portLeft, float portTop, float portWidth, float portHeight,
                       uint32_t colour, double alpha) {
    const CTexture* row = Texture_GetForDrawing(id);
    if (row == nullptr) return false;
    const float tileW = std::trunc(row->width * xScale);
    const float tileH = std::trunc(row->height * yScale);
    if (tileW < 1.0f || tileH < 1.0f) return false;
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGBRounded(colour, alpha), false, colours);
    const float l = -xScale * xOrigin;
    const float r = row->width * xScale + l;
    const float t = -yScale * yOrigin;
    const float b = row->height * yScale + t;
    const float uR = row->width * row->reciprocalWidth;
    const float vB = row->height * row->reciprocalHeight;
    float cx = hTiled ? FirstTile(x, tileW, portLeft) : std::nearbyint(x);
    if (portLeft + portWidth <= cx) return true;
    for (;;) {
        float cy = vTiled ? FirstTile(y, tileH, portTop) : std::nearbyint(y);
        while (portTop + portHeight > cy) {
            auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleFan, row->device, 24, 4));
            if (v == nullptr) return true;
            const float z = Draw_State().depth;
            v[0] = Vertex24{cx + l, cy + t, z, colours[0], 0.0f, 0.0f};
            v[1] = Vertex24{cx + r, cy + t, z, colours[1], uR, 0.0f};
            v[2] = Vertex24{cx + r, cy + b, z, colours[2], uR, vB};
            v[3] = Vertex24{cx + l, cy + b, z, colours[3], 0.0f, vB};
            if (!vTiled) break;
            cy += tileH;
        }
        if (!hTiled || portLeft + portWidth <= cx + tileW) return true;
        cx += tileW;
    }
}

namespace {

// Below this many pixels an image costs less to fill whole than in parts.
constexpr float kLeastPartedTile = 128.0f * 128.0f;

bool PowerOfTwo(float scale) {
    int exponent = 0;
    return std::frexp(scale, &exponent) == 0.5f;
}

// A page whose texels are not on the device yet gets them before its coverage
// is read, when the image's rectangle (l, t)-(r, b) can show on the target;
// off the target it keeps waiting and is drawn whole. False when the page's
// image turned out damaged: nothing of it is drawn.
bool TexelsWhereTheyShow(const CTexture& page, float l, float t, float r, float b) {
    if (page.device == nullptr || !page.device->awaitingTexels) return true;
    IRenderDevice* device = Graphics_Device();
    Vertex24 corners[6];
    const float xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
    const uint32_t colours[4] = {};
    WriteQuad(corners, xs, ys, 0, 0, 0, 0, colours);
    if (device != nullptr &&
        !device->MayReachTarget(PrimitiveKind::TriangleList, kVertexFormatColourTexture, corners, 6)) {
        return true;
    }
    return Texture_ProvideTexels(page.device);
}

// The parts of a tile (width x height pixels, the image at its scales) to
// draw: the bands of the image that hold texels not transparent, when the
// states leave the target as it was under a transparent texel and the bands
// leave out enough; else `parts` keeps the whole tile. The count of parts (0:
// nothing shows). Only at scales that are powers of two: there every corner of
// a part and its texture coordinates are exact, so the rasteriser samples each
// pixel the whole tile covers at the same texel even where a pixel centre
// falls on a texel edge (at other scales such pixels may take the neighbour).
template <typename Part>
int32_t CoveredParts(const CTextureRegion& entry, const CTexture& page, float xScale, float yScale, float area,
                     Part* parts) {
    if (area < kLeastPartedTile || entry.sourceWidth != entry.targetWidth || entry.sourceHeight != entry.targetHeight ||
        !PowerOfTwo(xScale) || !PowerOfTwo(yScale)) {
        return 1;
    }
    // Nothing is known of a page's texels before they are decoded.
    if (!Graphics_TransparentTexelsDrawNothing() || (page.device != nullptr && page.device->awaitingTexels)) return 1;
    CoveredBand bands[kMostCoveredBands];
    const int32_t count =
        TextureCoverage_Bands(entry.page, entry.sourceX, entry.sourceY, entry.sourceWidth, entry.sourceHeight, bands);
    if (count <= 0) return count < 0 ? 1 : 0;
    int64_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        kept += static_cast<int64_t>(bands[i].right - bands[i].left) * (bands[i].bottom - bands[i].top);
    }
    if (kept * 10 > static_cast<int64_t>(entry.sourceWidth) * entry.sourceHeight * 9) return 1;
    for (int32_t i = 0; i < count; ++i) {
        const CoveredBand& b = bands[i];
        parts[i] = Part{static_cast<float>(b.left - entry.sourceX) * xScale,
                        static_cast<float>(b.top - entry.sourceY) * yScale,
                        static_cast<float>(b.right - entry.sourceX) * xScale,
                        static_cast<float>(b.bottom - entry.sourceY) * yScale,
                        static_cast<float>(b.left * static_cast<double>(page.reciprocalWidth)),
                        static_cast<float>(b.top * static_cast<double>(page.reciprocalHeight)),
                        static_cast<float>(b.right * static_cast<double>(page.reciprocalWidth)),
                        static_cast<float>(b.bottom * static_cast<double>(page.reciprocalHeight))};
    }
    return count;
}


// Whether EmitCoveredParts may do anything but answer -1: an image below the
// size drawn in parts, on a page whose texels are on the device, is drawn
// whole without asking (most sprites).
bool MayEmitCoveredParts(const CTexture& page, float area) {
    return !(area < kLeastPartedTile) || (page.device != nullptr && page.device->awaitingTexels);
}

// An unturned image with its top-left corner at (x + left, y + top) drawn as
// its covered parts: the quads drawn (0: nothing shows), or -1 when the whole
// image is to be drawn.
int32_t EmitCoveredParts(const CTextureRegion& entry, const CTexture& page, float x, float y, float left, float top,
                         float xScale, float yScale, float area, const uint32_t colours[4]) {
    struct Part {
        float left, top, right, bottom;
        float uL, vT, uR, vB;
    };
    const float imageLeft = x + left, imageTop = y + top;
    if (!TexelsWhereTheyShow(page, imageLeft, imageTop, imageLeft + entry.targetWidth * xScale,
                             imageTop + entry.targetHeight * yScale)) {
        return 0;
    }
    Part parts[kMostCoveredBands];
    const int32_t count = CoveredParts(entry, page, xScale, yScale, area, parts);
    if (count == 1) return -1;
    for (int32_t i = 0; i < count; ++i) {
        const Part& part = parts[i];
        const float l = x + (left + part.left), r = x + (left + part.right);
        const float t = y + (top + part.top), b = y + (top + part.bottom);
        EmitQuad(page.device, Quad{{l, r, r, l}, {t, t, b, b}}, part.uL, part.vT, part.uR, part.vB, colours);
    }
    return count;
}

}  // namespace

bool TextureRegion_Draw(CTextureRegion* entry, float x, float y) {
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    RepairTargetSize(entry);
    const uint32_t word = Draw_State().alphaByte << 24 | 0xFFFFFFu;
    const bool cornerIds = Draw_State().cornerIds;
    uint32_t colours[4];
    Colour_CornerWords(word, cornerIds, colours);
    const float left = x + entry->targetX;
    const float top = y + entry->targetY;
    const float right = left + entry->targetWidth;
    const float bottom = top + entry->targetHeight;
    const float area = (right - left) * (bottom - top);
    if (MayEmitCoveredParts(*page, area) && EmitCoveredParts(*entry, *page, 0, 0, left, top, 1, 1, area, colours) >= 0) {
        return true;
    }
    float uL, vT, uR, vB;
    RegionUVs(*entry, *page, &uL, &vT, &uR, &vB);
    return EmitQuad(page->device, Quad{{left, right, right, left}, {top, top, bottom, bottom}}, uL, vT, uR, vB,
                    colours, RegionQuadFactsOfWord(entry, word, cornerIds));
}

bool TextureRegion_DrawPos(const CTextureRegion* entry, const float xs[4], const float ys[4], uint32_t colour,
                           double alpha) {
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), Draw_State().cornerIds, colours);
    float uL, vT, uR, vB;
    RegionUVs(*entry, *page, &uL, &vT, &uR, &vB);
    Quad q;
    for (int i = 0; i < 4; ++i) {
        q.x[i] = xs[i];
        q.y[i] = ys[i];
    }
    return EmitQuad(page->device, q, uL, vT, uR, vB, colours, RegionQuadFacts(entry, colours));
}

bool TextureRegion_DrawExt(CTextureRegion* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                           float yScale, float angle, uint32_t colour, double alpha) {
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), Draw_State().cornerIds, colours);
    const auto left = static_cast<float>(-(static_cast<double>(xOrigin) - entry->targetX) * xScale);
    const auto top = static_cast<float>(-(static_cast<double>(yOrigin) - entry->targetY) * yScale);
    RepairTargetSize(entry);
    const float right = xScale * entry->targetWidth + left;
    const float bottom = yScale * entry->targetHeight + top;
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    float uL, vT, uR, vB;
    RegionUVs(*entry, *page, &uL, &vT, &uR, &vB);
    const float area = (right - left) * (bottom - top);
    if (std::fabs(angle) < kAngleThreshold && MayEmitCoveredParts(*page, area)) {
        const int32_t parts = EmitCoveredParts(*entry, *page, x, y, left, top, xScale, yScale, area, colours);
        if (parts >= 0) return true;
    }
    return EmitQuad(page->device, PlaceQuad(x, y, dx, dy, angle, kAngleThreshold), uL, vT, uR, vB, colours,
                    RegionQuadFacts(entry, colours));
}

bool TextureRegion_DrawPartExt(const CTextureRegion* entry, float left, float top, float width, float height, float x,
                               float y, float xScale, float yScale, float angle, uint32_t colour, double alpha) {
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), Draw_State().cornerIds, colours);
    const PartGeometry g =
        RegionPart(*entry, *page, left, top, width, height, x, y, xScale, yScale, angle, kAngleThreshold);
    return EmitQuad(page->device, g.quad, g.uL, g.vT, g.uR, g.vB, colours, RegionQuadFacts(entry, colours));
}

bool TextureRegion_DrawGeneral(const CTextureRegion* entry, float left, float top, float width, float height, float x,
                               float y, float xScale, float yScale, float angle, const uint32_t colours[4],
                               double alpha) {
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    uint32_t words[4];
    for (int i = 0; i < 4; ++i) words[i] = Colour_PackARGBRounded(colours[i], alpha);
    if (Draw_State().cornerIds) {
        uint32_t marked[4];
        for (int i = 0; i < 4; ++i) {
            Colour_CornerWords(words[i], true, marked);
            words[i] = marked[i];
        }
    }
    const PartGeometry g =
        RegionPart(*entry, *page, left, top, width, height, x, y, xScale, yScale, angle, kGeneralAngleThreshold);
    return Texture_DrawQuad(page->device, g.quad.x, g.quad.y, g.uL, g.vT, g.uR, g.vB, words);
}

bool TextureRegion_DrawTiled(const CTextureRegion* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                             float yScale, bool hTiled, bool vTiled, uint32_t colour, double alpha) {
    if (entry == nullptr || xScale < 0.0001f || yScale < 0.0001f) return false;
    const CTexture* page = PageOf(entry);
    if (page == nullptr) return false;
    if (!hTiled && !vTiled) {
        return TextureRegion_DrawExt(const_cast<CTextureRegion*>(entry), xOrigin, yOrigin, x, y, xScale, yScale, 0.0f,
                                     colour, alpha);
    }
    const float W = entry->boundingWidth * xScale;
    const float H = entry->boundingHeight * yScale;
    if (W < kSmallestTile || H < kSmallestTile) return false;
    int32_t viewLeft, viewTop, viewRight, viewBottom;
    View_GetBounds(&viewLeft, &viewTop, &viewRight, &viewBottom);
    const float viewWidth = static_cast<float>(viewRight - viewLeft);
    const float viewHeight = static_cast<float>(viewBottom - viewTop);
    float totalX = W, totalY = H;
    if (hTiled) {
        totalX = (std::trunc((viewWidth + (W - 1.0f)) / W) + 2.0f) * W;
        x = std::fmod(x - viewLeft, W) + viewLeft - W;
    }
    if (vTiled) {
        totalY = (std::trunc((viewHeight + (H - 1.0f)) / H) + 2.0f) * H;
        y = std::fmod(y - viewTop, H) + viewTop - H;
    }
    const auto columns = static_cast<int64_t>(totalX / W);
    const auto rows = static_cast<int64_t>(totalY / H);
    uint32_t colours[4];
    Colour_CornerWords(Colour_PackARGB(colour, alpha), Draw_State().cornerIds, colours);
    float uL, vT, uR, vB;
    RegionUVs(*entry, *page, &uL, &vT, &uR, &vB);
    const float tileW = entry->targetWidth * xScale;
    const float tileH = entry->targetHeight * yScale;
    // Each tile is drawn as the parts of the image that hold texels which are
    // not transparent, when those leave the target as it was (the same pixels).
    struct Part {
        float left, top, right, bottom;  // from the tile's corner
        float uL, vT, uR, vB;
    };
    Part parts[kMostCoveredBands] = {{0, 0, tileW, tileH, uL, vT, uR, vB}};
    // The tiles cover the view: their texels show.
    if (!Texture_ProvideTexels(page->device)) return true;
    const int32_t partCount = CoveredParts(*entry, *page, xScale, yScale, tileW * tileH, parts);
    if (partCount == 0) return true;
    // Quads are reserved in pieces of at most the reservation budget.
    Vertex24* v = nullptr;
    int64_t left = 0;
    const int64_t total = rows * columns * partCount;
    int64_t done = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const float ty = y + entry->targetY * yScale + static_cast<float>(r) * H;
        float tx = x + entry->targetX * xScale;
        for (int64_t c = 0; c < columns; ++c, tx += W) {
            for (int32_t p = 0; p < partCount; ++p) {
                if (left == 0) {
                    const int64_t piece = std::min<int64_t>(kQuadsPerReserve, total - done);
                    v = static_cast<Vertex24*>(
                        ReserveQuads(page->device, 24, static_cast<int32_t>(piece), RegionQuadFacts(entry, colours)));
                    if (v == nullptr) return true;
                    left = piece;
                }
                const Part& part = parts[p];
                const float xs[4] = {tx + part.left, tx + part.right, tx + part.right, tx + part.left};
                const float ys[4] = {ty + part.top, ty + part.top, ty + part.bottom, ty + part.bottom};
                WriteCorners(v, xs, ys, part.uL, part.vT, part.uR, part.vB, colours);
                v += 4;
                --left;
                ++done;
            }
        }
    }
    return true;
}
