/*
 * Turns one frame of a vector sprite into triangle-list vertices, and repeats such frames over a
 * region. Sprite_DrawVector builds the transform and colour terms once, then walks the frame's
 * placed items: DrawItem picks a fill and a line paint per mesh, DrawPart transforms the mesh and
 * adds its fringe, and Submit copies the vertices into the batch. Items with a clip depth are
 * counted into the stencil instead of being drawn in colour. Render states are read before the
 * first change and put back after the last mask is counted out, so that order must be kept.
 */
#include "resources/VectorSpriteDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/NumberConversion.h"
#include "graphics/Display.h"
#include "graphics/DrawState.h"
#include "graphics/DrawSwitches.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"

namespace {

// The cache keeps the device's own values for comparisons, stencil operations and addressing.
using namespace DeviceValue;

constexpr float kDegreesToRadians = 3.14159274f / 180.0f;
// Together with the 0.5 offset in FillPaint this maps -16384..16384 to 0..1: 16384 / 32768 + 0.5 =
// 1.
constexpr float kGradientSpan = 1.0f / 32768.0f;
// Vertices per reservation: whole triangles within the batch's limit.
constexpr int32_t kVerticesPerReserve = kMaxVerticesPerReserve / 3 * 3;

// b after a (row vectors: a then b).
VectorAffine Then(const VectorAffine& a, const VectorAffine& b) {
    // The product b x a with an implied last row of 0, 0, 1, so b also acts on a's offset. Moving
    // by 5 and then scaling by 2 gives m13 = 2 x 5 = 10; scaling first and then moving gives 5.
    return {b.m11 * a.m11 + b.m12 * a.m21, b.m11 * a.m12 + b.m12 * a.m22, b.m11 * a.m13 + b.m12 * a.m23 + b.m13,
            b.m21 * a.m11 + b.m22 * a.m21, b.m21 * a.m12 + b.m22 * a.m22, b.m21 * a.m13 + b.m22 * a.m23 + b.m23};
}

// The initialisers run m11, m12, m13, m21, m22, m23, so the third and sixth values are the
// offsets.
VectorAffine Translation(float x, float y) { return {1, 0, x, 0, 1, y}; }
VectorAffine Scaling(float x, float y) { return {x, 0, 0, 0, y, 0}; }
// A positive angle turns counter-clockwise on a screen whose y grows downward.
VectorAffine RotationDegrees(float degrees) {
    const float radians = degrees * kDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    // At 90 degrees c is 0 and s is 1, so (1, 0) goes to (0, -1), which is upward when y grows
    // downward.
    return {c, s, 0, -s, c, 0};
}

// Colour channels in the device's B, G, R, A order.
struct Channels {
    // Index i holds bits 8i to 8i + 7 of the packed word, so c[3] is alpha; ChannelsOf and WordOf
    // both depend on this.
    int32_t c[4];
};

Channels ChannelsOf(uint32_t word) {
    return {{static_cast<int32_t>(word & 0xFF), static_cast<int32_t>((word >> 8) & 0xFF),
             static_cast<int32_t>((word >> 16) & 0xFF), static_cast<int32_t>(word >> 24)}};
}

uint32_t WordOf(const int64_t c[4]) {
    uint32_t word = 0;
    // Clamping comes before the shift because an add term can push a channel below 0 or above 255,
    // and the excess bits would otherwise spill into its neighbours.
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(std::clamp<int64_t>(c[i], 0, 255)) << (8 * i);
    return word;
}

// The frame colour and the placement's colour terms.
struct ColourTerms {
    Channels frame;        // the draw colour and alpha
    Channels fringeFrame;  // the same with alpha 0
};

// clamp(((base x frame >> 8) x multiply >> 8) + add) per channel; a base of
// 256 leaves the frame colour as it is (textured fills).
uint32_t Tinted(const Channels* base, const Channels& frame, const VectorFrameItem& placement) {
    int64_t c[4];
    for (int i = 0; i < 4; ++i) {
        // The shifts divide by 256, not 255, so 256 is the neutral multiplier. Base 255 with frame
        // 255 gives 65025 >> 8 = 254, and a multiply of 256 keeps it at 254. With a frame alpha of
        // 0 the result's alpha is the add term alone, so an alpha add also shows in the fringe.
        int64_t value = frame.c[i];
        if (base != nullptr) value = (int64_t{base->c[i]} * value) >> 8;
        c[i] = ((value * placement.multiply[i]) >> 8) + placement.add[i];
    }
    return WordOf(c);
}

// How one mesh part is painted.
struct Paint {
    const DeviceTexture* texture = nullptr;
    // Selects the vertex layout in Submit: 24 bytes with texture coordinates, 16 without. It is
    // set exactly when `texture` is not null.
    bool textured = false;
    bool mapsTexture = false;  // texture coordinates from the shape position through `uv`
    VectorAffine uv;
    // Packed colours for vertices on the shape's edge and for those pushed outward; the blend
    // between the two makes the soft edge.
    uint32_t inner = 0, fringe = 0;
};

// Working buffers kept between parts so their capacity is reused. Their contents last until the
// next DrawPart call, which overwrites them.
struct Scratch {
    std::vector<VectorPoint> inner, outer;
    std::vector<Vertex24> vertices;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// The device texture a solid fill uses: the white texture while a shader is
// set (the shader samples its base texture), else none.
const DeviceTexture* WhiteTextureForShader() {
    // Static because callers keep the returned pointer in a Paint after this function returns. The
    // handle is refreshed on each successful call, so a replaced white texture is picked up.
    static DeviceTexture white;
    const DeviceTextureHandle handle = Display_State().whiteTexture;
    if (Shader_Current() == nullptr || handle == kNoDeviceTexture) return nullptr;
    white.handle = handle;
    white.deviceWidth = 1;
    white.deviceHeight = 1;
    return &white;
}

// Copies the vertices out in chunks of whole triangles. This relies on the vector's length being a
// multiple of three, which DrawPart ensures by adding whole triangles.
void Submit(const std::vector<Vertex24>& vertices, const Paint& paint) {
    const uint32_t size = paint.textured ? 24 : 16;
    for (size_t start = 0; start < vertices.size(); start += kVerticesPerReserve) {
        const auto count = static_cast<int32_t>(std::min<size_t>(kVerticesPerReserve, vertices.size() - start));
        void* room = ReserveVertices(PrimitiveKind::TriangleList, paint.texture, size, count);
        // A failed reservation drops the rest of this part; chunks already copied stay in the
        // batch.
        if (room == nullptr) return;
        if (paint.textured) {
            std::copy_n(vertices.data() + start, count, static_cast<Vertex24*>(room));
            continue;
        }
        // The short layout is four 4-byte slots: x, y, z and the colour.
        auto* out = static_cast<float*>(room);
        for (int32_t i = 0; i < count; ++i, out += 4) {
            const Vertex24& v = vertices[start + static_cast<size_t>(i)];
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
            // Copies the colour's bits. An assignment would convert the integer to a float value
            // and change the bit pattern.
            std::memcpy(&out[3], &v.colour, sizeof v.colour);
        }
    }
}

// One part of a mesh: the fringe triangles of its edges, then its triangles.
struct MeshPart {
    // References into the mesh, so a part must not outlive it; DrawItem builds one as a temporary
    // for the length of a single call.
    const std::vector<VectorPoint>& vertices;
    const std::vector<VectorTriangle>& triangles;
    const std::vector<VectorEdge>& fringeEdges;
    const std::vector<VectorPoint>& fringeOffsets;
};

void DrawPart(const MeshPart& part, const VectorAffine& placement, const Paint& paint, bool antiAlias,
              float fringeScale) {
    if (part.triangles.empty()) return;
    Scratch& s = TheScratch();
    const size_t n = part.vertices.size();
    // Offsets are matched to vertices by index, so a count that differs from the vertex count
    // turns the fringe off and the part is drawn with hard edges.
    const bool fringe = antiAlias && !part.fringeEdges.empty() && part.fringeOffsets.size() == n;
    s.inner.resize(n);
    // Resizing to 0 without a fringe also keeps the loop that reads fringeOffsets from running.
    s.outer.resize(fringe ? n : 0);
    for (size_t i = 0; i < n; ++i) s.inner[i] = placement.Apply(part.vertices[i]);
    for (size_t i = 0; i < s.outer.size(); ++i) {
        const VectorPoint& o = part.fringeOffsets[i];
        // The offset is added in shape space, before the transform; fringeScale already allows for
        // the size of a shape unit on screen.
        s.outer[i] = placement.Apply({part.vertices[i].x + o.x * fringeScale, part.vertices[i].y + o.y * fringeScale});
    }
    const float z = Draw_State().depth;
    auto vertex = [&](size_t i, bool outer) {
        const VectorPoint& at = outer ? s.outer[i] : s.inner[i];
        // Texture coordinates stay 0, 0 for solid paints, whose one-colour white texture reads the
        // same anywhere.
        Vertex24 v{at.x, at.y, z, outer ? paint.fringe : paint.inner, 0, 0};
        if (paint.mapsTexture) {
            // Coordinates come from the untransformed shape position, so the texture moves with
            // the shape. Outer vertices use their displaced position, which carries the picture on
            // into the fringe instead of stretching its edge.
            VectorPoint shape = part.vertices[i];
            if (outer) {
                shape.x += part.fringeOffsets[i].x * fringeScale;
                shape.y += part.fringeOffsets[i].y * fringeScale;
            }
            const VectorPoint uv = paint.uv.Apply(shape);
            v.u = uv.x;
            v.v = uv.y;
        }
        s.vertices.push_back(v);
    };
    s.vertices.clear();
    if (fringe) {
        for (const VectorEdge& e : part.fringeEdges) {
            // Two triangles fill the strip between edge p-q and its displaced copy: inner p, inner
            // q, outer p, then outer p, inner q, outer q.
            vertex(e.p, false), vertex(e.q, false), vertex(e.p, true);
            vertex(e.p, true), vertex(e.q, false), vertex(e.q, true);
        }
    }
    for (const VectorTriangle& t : part.triangles) vertex(t.a, false), vertex(t.b, false), vertex(t.c, false);
    Submit(s.vertices, paint);
}

// Changes sampler 0 for both axes. The previous modes return in RememberedStates::PutBack at the
// end of the frame, not after each fill.
void SetAddressing(uint32_t mode) {
    RenderStateCache_SetSamplerState(0, kSamplerAddressU, mode);
    RenderStateCache_SetSamplerState(0, kSamplerAddressV, mode);
}

// The paint of a fill; false when the fill draws nothing.
bool FillPaint(const VectorFill& fill, const std::vector<VectorItem>& items, const ColourTerms& colours,
               const VectorFrameItem& placement, Paint* paint) {
    // Takes the result of a gradient fill's matrix to texture coordinates, with the gradient's
    // centre at 0.5, 0.5.
    static const VectorAffine kGradientSpace = Then(Scaling(kGradientSpan, kGradientSpan), Translation(0.5f, 0.5f));
    if (fill.kind == kVectorFillSolid) {
        const Channels base = ChannelsOf(fill.colour);
        paint->inner = Tinted(&base, colours.frame, placement);
        paint->fringe = Tinted(&base, colours.fringeFrame, placement);
        // Null without a shader, which makes the part use the short untextured vertices.
        paint->texture = WhiteTextureForShader();
        paint->textured = paint->texture != nullptr;
        return true;
    }
    int32_t texture = -1;
    if (fill.kind == kVectorFillGradient) {
        texture = fill.texture;
        SetAddressing(kAddressClamp);
        paint->uv = Then(fill.matrix, kGradientSpace);
    } else if (fill.kind == kVectorFillBitmap) {
        if (fill.bitmapItem < 0) return false;
        texture = items[static_cast<size_t>(fill.bitmapItem)].bitmap.texture;
        const CTexture* record = Texture_Get(texture);
        // The record's reciprocals are needed below to scale the matrix result to texture
        // coordinates, so a bitmap without a record draws nothing.
        if (record == nullptr) return false;
        // Fill types 0 and 2 repeat the bitmap outside its edges; the others stretch its border
        // texels.
        SetAddressing(fill.bitmapFillType == 0 || fill.bitmapFillType == 2 ? kAddressWrap : kAddressClamp);
        paint->uv = Then(fill.matrix, Scaling(record->reciprocalWidth, record->reciprocalHeight));
    } else {
        return false;
    }
    paint->texture = Texture_GetHandle(texture);
    if (paint->texture == nullptr) return false;
    paint->textured = true;
    paint->mapsTexture = true;
    // No base colour: the texture supplies the picture and the vertex colour carries the tint and
    // alpha.
    paint->inner = Tinted(nullptr, colours.frame, placement);
    paint->fringe = Tinted(nullptr, colours.fringeFrame, placement);
    return true;
}

// Lines are painted like solid fills and cannot fail, so unlike FillPaint there is no result to
// test.
void LinePaint(uint32_t lineColour, const ColourTerms& colours, const VectorFrameItem& placement, Paint* paint) {
    const Channels base = ChannelsOf(lineColour);
    paint->inner = Tinted(&base, colours.frame, placement);
    paint->fringe = Tinted(&base, colours.fringeFrame, placement);
    paint->texture = WhiteTextureForShader();
    paint->textured = paint->texture != nullptr;
}

// A shape-space point at the drawing depth in port pixels, truncated.
VectorPoint PortPixel(VectorPoint shape, const VectorAffine& placement) {
    const VectorPoint p = placement.Apply(shape);
    Matrix4 world, view, projection;
    Graphics_GetMatrix(kMatrixWorld, world.m);
    Graphics_GetMatrix(kMatrixView, view.m);
    Graphics_GetMatrix(kMatrixProjection, projection.m);
    // Row-vector order: world first, projection last. The loop below multiplies the point from the
    // left in the same convention.
    const Matrix4 all = Matrix_Multiply(Matrix_Multiply(world, view), projection);
    const float in[4] = {p.x, p.y, Draw_State().depth, 1.0f};
    float out[4];
    for (int c = 0; c < 4; ++c) {
        out[c] = in[0] * all.m[c] + in[1] * all.m[4 + c] + in[2] * all.m[8 + c] + in[3] * all.m[12 + c];
    }
    // Keeps the perspective divide below defined when w comes out as 0.
    if (out[3] == 0.0f) out[3] = 1.0f;
    int32_t vx, vy, vw, vh;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    const float px = static_cast<float>(vx) + (out[0] / out[3] + 1.0f) * 0.5f * static_cast<float>(vw);
    // Clip-space y points up and port y points down, hence 1 - y: with vy = 0 and vh = 480, clip y
    // = 1 gives row 0 and -1 gives 480.
    const float py = static_cast<float>(vy) + (1.0f - out[1] / out[3]) * 0.5f * static_cast<float>(vh);
    return {static_cast<float>(DoubleToInt32(px)), static_cast<float>(DoubleToInt32(py))};
}

// How far a fringe offset reaches: about half a pixel at the anti-aliasing level.
float FringeScale(const VectorAffine& placement) {
    const float level = g_VectorAntiAliasingLevel;
    const VectorPoint o = PortPixel({0, 0}, placement);
    const VectorPoint x = PortPixel({1, 0}, placement);
    const VectorPoint y = PortPixel({0, 1}, placement);
    const float lx = std::hypot(x.x - o.x, x.y - o.y), ly = std::hypot(y.x - o.x, y.y - o.y);
    const float length = std::max(lx, ly);
    // PortPixel truncates, so at small scales all three points can land on one pixel; the length
    // is then 0 and the level is used undivided.
    return length == 0.0f ? level : level / (0.5f * length);
}

void DrawItem(const VectorData& data, const VectorFrameItem& placement, const VectorAffine& world,
              const ColourTerms& colours, bool antiAlias) {
    // Hidden placements and item numbers outside the table draw nothing and do not stop the frame.
    if (!placement.visible || placement.item < 0 || static_cast<size_t>(placement.item) >= data.items.size()) return;
    const VectorItem& item = data.items[static_cast<size_t>(placement.item)];
    if (item.type != kVectorItemShape) return;
    const VectorAffine matrix = Then(placement.transform, world);
    // One scale serves the whole item because its meshes share one matrix; without anti-aliasing
    // the matrix reads are skipped.
    const float fringeScale = antiAlias ? FringeScale(matrix) : 0.0f;
    for (const VectorStyle& style : item.shape.styles) {
        for (const VectorMesh& mesh : style.meshes) {
            Paint paint;
            // A negative or out-of-range index means the mesh has no fill; the line below is
            // tested separately, so it can still be drawn.
            if (mesh.fill >= 0 && static_cast<size_t>(mesh.fill) < style.fills.size() &&
                FillPaint(style.fills[static_cast<size_t>(mesh.fill)], data.items, colours, placement, &paint)) {
                DrawPart({mesh.vertices, mesh.fillTriangles, mesh.fillFringeEdges, mesh.fillFringeOffsets}, matrix,
                         paint, antiAlias, fringeScale);
            }
            // Drawn after the mesh's fill so that the line lies on top of it.
            if (mesh.line >= 0 && static_cast<size_t>(mesh.line) < style.lineColours.size()) {
                Paint line;
                LinePaint(style.lineColours[static_cast<size_t>(mesh.line)], colours, placement, &line);
                DrawPart({mesh.lineVertices, mesh.lineTriangles, mesh.lineFringeEdges, mesh.lineFringeOffsets},
                         matrix, line, antiAlias, fringeScale);
            }
        }
    }
}

// The states a frame changes, as they were before it.
struct RememberedStates {
    // The order must match the list in Now(). The fields share one type, so a swapped pair would
    // compile and restore the wrong states.
    uint32_t stencilRef, stencilEnable, stencilFunc, stencilPass, colourWrite, zWrite, addressU, addressV;

    static RememberedStates Now() {
        return {RenderStateCache_GetState(kStateStencilRef),
                RenderStateCache_GetState(kStateStencilEnable),
                RenderStateCache_GetState(kStateStencilFunc),
                RenderStateCache_GetState(kStateStencilPass),
                RenderStateCache_GetState(kStateColourWriteEnable),
                RenderStateCache_GetState(kStateZWriteEnable),
                RenderStateCache_GetSamplerState(0, kSamplerAddressU),
                RenderStateCache_GetSamplerState(0, kSamplerAddressV)};
    }
    void PutBack() const {
        RenderStateCache_SetState(kStateStencilRef, stencilRef);
        RenderStateCache_SetState(kStateStencilEnable, stencilEnable);
        RenderStateCache_SetState(kStateStencilFunc, stencilFunc);
        RenderStateCache_SetState(kStateStencilPass, stencilPass);
        RenderStateCache_SetState(kStateColourWriteEnable, colourWrite);
        RenderStateCache_SetState(kStateZWriteEnable, zWrite);
        RenderStateCache_SetSamplerState(0, kSamplerAddressU, addressU);
        RenderStateCache_SetSamplerState(0, kSamplerAddressV, addressV);
    }
};

// Mask drawing writes only the stencil: `pass` counts the mask in or out.
void BeginMaskDraw(uint32_t pass) {
    RenderStateCache_SetState(kStateStencilFunc, kCmpAlways);
    RenderStateCache_SetState(kStateStencilPass, pass);
    RenderStateCache_SetState(kStateColourWriteEnable, 0);
    RenderStateCache_SetState(kStateZWriteEnable, 0);
}

// Later shapes draw only where every active mask covers the pixel.
void DrawUnderMasks(size_t activeMasks, const RememberedStates& remembered) {
    // The reference is the number of active masks. With two active, a pixel under both holds 2 and
    // passes, while a pixel under one holds 1 and is rejected. This assumes the stencil holds 0
    // where no mask has drawn, since nothing here clears it.
    RenderStateCache_SetState(kStateStencilRef, static_cast<uint32_t>(activeMasks));
    RenderStateCache_SetState(kStateStencilFunc, kCmpEqual);
    RenderStateCache_SetState(kStateStencilPass, kStencilKeep);
    // Uses the caller's write settings, so a caller that had turned colour or depth writes off
    // still has them off here.
    RenderStateCache_SetState(kStateColourWriteEnable, remembered.colourWrite);
    RenderStateCache_SetState(kStateZWriteEnable, remembered.zWrite);
}

}  // namespace

void Sprite_DrawVector(const CSprite& sprite, int32_t frame, float originX, float originY, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    const VectorData* data = sprite.vector;
    if (data == nullptr || data->items.empty() || data->timeline.frames.empty()) return;
    const auto frames = static_cast<int32_t>(data->timeline.frames.size());
    // The remainder keeps the sign of the dividend: with 4 frames, -1 % 4 is -1, and adding 4
    // gives frame 3.
    frame %= frames;
    if (frame < 0) frame += frames;

    // Must come before the first state change below, or PutBack would restore this function's own
    // settings.
    const RememberedStates remembered = RememberedStates::Now();
    ColourTerms colours;
    colours.frame = ChannelsOf(Colour_PackARGB(colour, alpha));
    colours.fringeFrame = colours.frame;
    colours.fringeFrame.c[3] = 0;
    // The origin is given in pixels and divided by kVectorUnit because the scaling that follows
    // multiplies by it again. With originX 10, xscale 2 and x 100, the shape's left edge at 0
    // lands at -20 + 100 = 80 and the origin itself at 100.
    const VectorAffine world = Then(Then(Then(Translation(-originX / kVectorUnit, -originY / kVectorUnit),
                                              Scaling(kVectorUnit * xscale, kVectorUnit * yscale)),
                                         RotationDegrees(angle)),
                                    Translation(x, y));
    const bool antiAlias = g_VectorAntiAliasing;

    // Pointers into the frame's item list, which stays unchanged during the call.
    std::vector<const VectorFrameItem*> masks;
    // Ends masks by drawing them again with a decrement. The second drawing must cover the same
    // pixels as the first, so both use the same transform and no fringe; otherwise counts would be
    // left behind in the stencil.
    auto retire = [&](auto&& shouldRetire) {
        const size_t before = masks.size();
        for (auto it = masks.begin(); it != masks.end();) {
            if (!shouldRetire(**it)) {
                ++it;
                continue;
            }
            BeginMaskDraw(kStencilDecr);
            DrawItem(*data, **it, world, colours, false);
            it = masks.erase(it);
        }
        if (masks.size() != before) DrawUnderMasks(masks.size(), remembered);
    };
    for (const VectorFrameItem& placement : data->timeline.frames[static_cast<size_t>(frame)].items) {
        // A mask with clipDepth 5 still applies to an item at depth 5 and ends before one at depth
        // 6.
        retire([&](const VectorFrameItem& mask) { return mask.clipDepth < placement.depth; });
        if (placement.clipDepth > 0) {
            // Added before DrawUnderMasks so the count includes this mask. A hidden mask draws
            // nothing but still raises the count that later items must match.
            masks.push_back(&placement);
            RenderStateCache_SetState(kStateStencilEnable, 1);
            BeginMaskDraw(kStencilIncr);
            DrawItem(*data, placement, world, colours, false);
            DrawUnderMasks(masks.size(), remembered);
            continue;
        }
        // Without masks the stencil test is turned off, even if the caller had it on; PutBack
        // restores the caller's setting.
        if (masks.empty()) RenderStateCache_SetState(kStateStencilEnable, 0);
        DrawItem(*data, placement, world, colours, antiAlias);
    }
    // Counts out the masks still active at the end of the frame, so the stencil does not carry
    // them into the next drawing.
    retire([](const VectorFrameItem&) { return true; });
    remembered.PutBack();
}

float WrapToPeriod(float value, float period) {
    if (period <= 0.0f) return value;
    // floor rounds toward minus infinity, so negative values wrap upward: -3 with period 10 gives
    // -3 + 10 = 7.
    return value - std::floor(value / period) * period;
}

void Sprite_DrawVectorTiled(const CSprite& sprite, int32_t frame, float x, float y, float xscale, float yscale,
                            float regionX, float regionY, float regionWidth, float regionHeight, uint32_t colour,
                            float alpha) {
    if (xscale == 0.0f || yscale == 0.0f) return;
    const float tileWidth = std::fabs(xscale) * static_cast<float>(sprite.width);
    const float tileHeight = std::fabs(yscale) * static_cast<float>(sprite.height);
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(tileWidth > 0.0f) || !(tileHeight > 0.0f)) return;  // a sprite without size has nothing to repeat
    float ox = static_cast<float>(sprite.xorigin) * xscale;
    float oy = static_cast<float>(sprite.yorigin) * yscale;
    // A negative scale mirrors the tile to the left of its origin. With width 32, xorigin 0 and
    // xscale -1, the origin sits on the tile's right edge, 32 from its left.
    if (xscale < 0.0f) ox += tileWidth;
    if (yscale < 0.0f) oy += tileHeight;
    float sx = WrapToPeriod(x - regionX - ox, tileWidth);
    float sy = WrapToPeriod(y - regionY - oy, tileHeight);
    // Moves the first tile back so that it starts at or before the region's edge; a start of 10
    // with 32-pixel tiles becomes -22.
    if (sx > 0.0f) sx -= tileWidth;
    if (sy > 0.0f) sy -= tileHeight;
    const float firstX = regionX + ox + sx, firstY = regionY + oy + sy;
    // The extra column makes up for the shifted start. For a region of 96 and tiles of 32 starting
    // at -22, three tiles end at 74 and a fourth reaches 106. Tiles are drawn whole, so those at
    // the border can extend past the region.
    const int32_t columns = DoubleToInt32(std::ceil(regionWidth / tileWidth)) + 1;
    const int32_t rows = DoubleToInt32(std::ceil(regionHeight / tileHeight)) + 1;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            Sprite_DrawVector(sprite, frame, static_cast<float>(sprite.xorigin), static_cast<float>(sprite.yorigin),
                              firstX + static_cast<float>(column) * tileWidth,
                              firstY + static_cast<float>(row) * tileHeight, xscale, yscale, 0, colour, alpha);
        }
    }
}
