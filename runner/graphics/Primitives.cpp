/*
 * Turns drawing calls for points, lines, boxes, ellipses and free-form primitives into vertices
 * written straight into space reserved from the vertex batch. Colour, alpha and depth come from
 * the shared draw state at the time of each call, so later changes do not affect shapes already
 * added. Round shapes read a precomputed unit circle, which Draw_Init must fill before the first
 * of them is drawn. Free-form primitives are collected in one static buffer between a begin call
 * and Draw_PrimitiveEnd, so only one can be open at a time. When no vertex space can be reserved,
 * the shape is skipped.
 */
#include "graphics/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/DrawState.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr float kPi = 3.1415927410125732f;
// Vertices added beyond this count are dropped silently; the primitive is drawn with those that
// fitted.
constexpr int32_t kMaxPrimitiveVertices = 1001;

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
// Reserve16 asks for vertices of 16 bytes, so a change in this layout would break the stride.
static_assert(sizeof(Vertex16) == 16);

// Points of a unit circle. The 65 slots hold up to 64 segments plus the closing point, which
// repeats the first angle after a full turn.
struct CircleTable {
    int32_t segments = 0;
    float cosines[65] = {};
    float sines[65] = {};
};

CircleTable g_Circle;

// The primitive being collected. The entry is borrowed and read again for each textured vertex, so
// it must stay valid until the last one is added. The page sizes matter only while an entry is
// set.
struct FreePrimitive {
    int32_t kind = 0;
    int32_t texture = -1;
    const CTextureRegion* entry = nullptr;  // texture coordinates map into this entry
    float pageWidth = 1, pageHeight = 1;
    int32_t count = 0;
    Vertex24 vertices[kMaxPrimitiveVertices];
};

FreePrimitive g_Primitive;

DrawState& S() { return Draw_State(); }

// Converts a caller's colour to the device's order and gives it the current alpha. S().colour has
// already been through this, so it must be used as it is.
uint32_t WithAlpha(uint32_t colour) { return Colour_ToARGB(colour, static_cast<uint8_t>(S().alphaByte)); }

// Untextured vertices of position and colour. The result is null when there is no room, and
// callers must test it.
Vertex16* Reserve16(PrimitiveKind kind, int32_t count) {
    return static_cast<Vertex16*>(ReserveVertices(kind, nullptr, 16, count));
}

Vertex24* Reserve24(PrimitiveKind kind, int32_t count) {
    return static_cast<Vertex24*>(ReserveVertices(kind, nullptr, 24, count));
}

void Sort(float* a, float* b) {
    if (*a > *b) std::swap(*a, *b);
}

// A whole-number far edge moves by 0.01 so that it is not rounded onto the next pixel edge.
float NudgeWhole(float edge) { return edge == std::floor(edge) ? edge + 0.01f : edge; }

// Scales the unit circle by half the box's width and height and moves it to the box's centre. The
// colours must already be device colours; an outline uses only the edge colour.
void EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const float ax = x1 + S().offsetX, bx = x2 + S().offsetX;
    const float ay = y1 + S().offsetY, by = y2 + S().offsetY;
    const float cx = (ax + bx) * 0.5f, cy = (ay + by) * 0.5f;
    const float rx = std::fabs(ax - bx) * 0.5f, ry = std::fabs(ay - by) * 0.5f;
    const int32_t n = g_Circle.segments;
    const float z = S().depth;
    if (outline) {
        // Entry n closes the strip onto its start, so n segments need n + 1 points.
        Vertex16* v = Reserve16(PrimitiveKind::LineStrip, n + 1);
        if (v == nullptr) return;
        for (int32_t i = 0; i <= n; ++i) v[i] = {g_Circle.cosines[i] * rx + cx, g_Circle.sines[i] * ry + cy, z, edge};
        return;
    }
    // Each segment is its own triangle from the centre to two neighbouring points; the default 24
    // segments take 72 vertices.
    Vertex16* v = Reserve16(PrimitiveKind::TriangleList, 3 * n);
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i, v += 3) {
        v[0] = {cx, cy, z, centre};
        v[1] = {g_Circle.cosines[i] * rx + cx, g_Circle.sines[i] * ry + cy, z, edge};
        v[2] = {g_Circle.cosines[i + 1] * rx + cx, g_Circle.sines[i + 1] * ry + cy, z, edge};
    }
}

void Triangle24(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour) {
    Vertex24* v = Reserve24(PrimitiveKind::TriangleList, 3);
    if (v == nullptr) return;
    const float z = S().depth;
    v[0] = {x1, y1, z, colour, 0, 0};
    v[1] = {x2, y2, z, colour, 0, 0};
    v[2] = {x3, y3, z, colour, 0, 0};
}

void TriangleCore(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
                  bool outline) {
    const float z = S().depth;
    // An outline needs a fourth vertex that repeats the first to close the strip.
    Vertex24* v = Reserve24(outline ? PrimitiveKind::LineStrip : PrimitiveKind::TriangleList, outline ? 4 : 3);
    if (v == nullptr) return;
    v[0] = {x1, y1, z, c1, 0, 0};
    v[1] = {x2, y2, z, c2, 0, 0};
    v[2] = {x3, y3, z, c3, 0, 0};
    if (outline) v[3] = v[0];
}

// Coordinates given over an entry are mapped onto its place on the page.
void AppendTextured(float x, float y, float u, float v, uint32_t colour) {
    if (g_Primitive.count >= kMaxPrimitiveVertices) return;
    if (const CTextureRegion* e = g_Primitive.entry) {
        // With targetWidth 32, sourceX 64 and a page 256 wide, u = 0.5 becomes (16 + 64) / 256 =
        // 0.3125. Without an entry, u and v are used as given.
        u = (static_cast<float>(e->targetWidth) * u + static_cast<float>(e->sourceX)) / g_Primitive.pageWidth;
        v = (static_cast<float>(e->targetHeight) * v + static_cast<float>(e->sourceY)) / g_Primitive.pageHeight;
    }
    // Depth is taken for each vertex, so a change of depth between two calls shows within one
    // primitive.
    g_Primitive.vertices[g_Primitive.count++] = {x, y, S().depth, colour, u, v};
}

}  // namespace

void Draw_Init() {
    Draw_SetCirclePrecision(24);
    g_Primitive.count = 0;
}

void Draw_SetColour(uint32_t colour) { S().colour = WithAlpha(colour); }

void Draw_SetAlpha(float alpha) {
    // NaN is handled apart because clamp would pass it through, and converting it to an integer is
    // undefined.
    const float clamped = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // The fraction is cut off, so 0.5 becomes 127 and Draw_GetAlpha then gives about 0.498.
    S().alphaByte = static_cast<uint32_t>(clamped * 255.0f);
    // Colour and alpha byte are kept in step here, because many shapes use S().colour without
    // adding alpha again.
    S().colour = (S().colour & 0xFFFFFFu) | (S().alphaByte << 24);
}

// Swaps red and blue back to the callers' order and keeps the alpha on top: a stored 0xFF112233 is
// returned as 0xFF332211.
uint32_t Draw_GetColour() {
    const uint32_t c = S().colour;
    return (c & 0xFF000000u) | ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

float Draw_GetAlpha() { return static_cast<float>(S().alphaByte) / 255.0f; }

void Draw_SetCirclePrecision(int32_t segments) {
    // Rounds down to a multiple of 4, because rounded rectangles split the table into four equal
    // quarters. A request for 30 gives 28, and anything under 4 gives 4.
    const int32_t n = std::clamp(segments, 4, 64) / 4 * 4;
    g_Circle.segments = n;
    // Runs up to n inclusive, so the closing point exists for loops that read entry i + 1.
    for (int32_t i = 0; i <= n; ++i) {
        const float angle = static_cast<float>(i) * 2.0f * kPi / static_cast<float>(n);
        g_Circle.cosines[i] = std::cos(angle);
        g_Circle.sines[i] = std::sin(angle);
    }
}

int32_t Draw_GetCirclePrecision() { return g_Circle.segments; }

// Takes a colour already in device order and also resets depth to 1 and stencil to 0;
// Draw_ClearAlpha converts a caller's colour first.
void Draw_Clear(uint32_t deviceColour) {
    ClearScreen(deviceColour, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

void Draw_ClearAlpha(uint32_t colour, float alpha) {
    Draw_Clear(Colour_ToARGB(colour, Colour_AlphaToByte(alpha)));
}

void Draw_Point(float x, float y) {
    Vertex16* v = Reserve16(PrimitiveKind::PointList, 1);
    if (v != nullptr) v[0] = {x + S().offsetX, y + S().offsetY, S().depth, S().colour};
}

void Draw_PointColour(float x, float y, uint32_t colour) {
    Vertex16* v = Reserve16(PrimitiveKind::PointList, 1);
    if (v != nullptr) v[0] = {x + S().offsetX, y + S().offsetY, S().depth, WithAlpha(colour)};
}

void Draw_Line(float x1, float y1, float x2, float y2) {
    // Draw_LineColour converts its colours again, so the stored colour is first turned back into
    // the callers' order and stripped of its alpha.
    Draw_LineColour(x1, y1, x2, y2, Draw_GetColour() & 0xFFFFFF, Draw_GetColour() & 0xFFFFFF);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2) {
    Vertex16* v = Reserve16(PrimitiveKind::LineList, 2);
    if (v == nullptr) return;
    v[0] = {x1 + S().offsetX, y1 + S().offsetY, S().depth, WithAlpha(colour1)};
    v[1] = {x2 + S().offsetX, y2 + S().offsetY, S().depth, WithAlpha(colour2)};
}

static void LineWidthCore(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    LineWidthCore(x1, y1, x2, y2, width, S().colour, S().colour);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
    LineWidthCore(x1, y1, x2, y2, width, WithAlpha(colour1), WithAlpha(colour2));
}

// Widens the line into a quad by moving both ends half the width sideways. A line from (0, 0) to
// (10, 0) of width 4 gets the corners (0, 2), (10, 2), (10, -2) and (0, -2). The colours are
// device colours.
static void LineWidthCore(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2) {
    const float ax = x1 + S().offsetX, ay = y1 + S().offsetY, bx = x2 + S().offsetX, by = y2 + S().offsetY;
    const float length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    // Without a length there is no direction, and the division below would be by zero.
    if (length == 0.0f) return;
    const float h = width * 0.5f;
    const float ex = (bx - ax) * h / length, ey = (by - ay) * h / length;
    Vertex16* v = Reserve16(PrimitiveKind::TriangleFan, 4);
    if (v == nullptr) return;
    const float z = S().depth;
    v[0] = {ax - ey, ay + ex, z, colour1};
    v[1] = {bx - ey, by + ex, z, colour2};
    v[2] = {bx + ey, by - ex, z, colour2};
    v[3] = {ax + ey, ay - ex, z, colour1};
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    const float ox = S().offsetX, oy = S().offsetY, z = S().depth;
    const uint32_t c = S().colour;
    if (!outline) {
        Vertex24* v = Reserve24(PrimitiveKind::TriangleList, 6);
        if (v == nullptr) return;
        v[0] = {x1, y1, z, c, 0, 0};
        v[1] = {x2 + ox, y1, z, c, 0, 0};
        v[2] = {x2 + ox, y2 + oy, z, c, 0, 0};
        v[3] = v[2];
        v[4] = {x1, y2 + oy, z, c, 0, 0};
        v[5] = v[0];
        return;
    }
    // The fifth point repeats the first to close the strip; the first four are the corners, used
    // again for the points below.
    const float xs[5] = {x1 + ox, x2 + ox, x2 + ox, x1 + ox, x1 + ox};
    const float ys[5] = {y1 + oy, y1 + oy, y2 + oy, y2 + oy, y1 + oy};
    Vertex24* strip = Reserve24(PrimitiveKind::LineStrip, 5);
    if (strip == nullptr) return;
    for (int i = 0; i < 5; ++i) strip[i] = {xs[i], ys[i], z, c, 0, 0};
    // The corner pixels a strip leaves out.
    Vertex24* points = Reserve24(PrimitiveKind::PointList, 4);
    if (points == nullptr) return;
    for (int i = 0; i < 4; ++i) points[i] = {xs[i], ys[i], z, c, 0, 0};
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline) {
    x2 += S().offsetX;
    y2 += S().offsetY;
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    // The nudge follows the sorting, so that it moves the far edge even when the caller gave the
    // corners in reverse.
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    // Both kinds share the same five vertices. The strip needs the repeated corner to close; in
    // the fan it only adds a triangle without area.
    Vertex24* v = Reserve24(outline ? PrimitiveKind::LineStrip : PrimitiveKind::TriangleFan, 5);
    if (v == nullptr) return;
    const float z = S().depth;
    v[0] = {x1, y1, z, WithAlpha(c1), 0, 0};
    v[1] = {x2, y1, z, WithAlpha(c2), 0, 0};
    v[2] = {x2, y2, z, WithAlpha(c3), 0, 0};
    v[3] = {x1, y2, z, WithAlpha(c4), 0, 0};
    v[4] = v[0];
}

void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline) {
    Draw_RoundRectCore(x1, y1, x2, y2, cornerWidth, cornerHeight, S().colour, S().colour, outline);
}

void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline) {
    Draw_RoundRectCore(x1, y1, x2, y2, cornerWidth, cornerHeight, WithAlpha(centre), WithAlpha(edge), outline);
}

// Builds the outline from four quarter ellipses set in from the corners; the straight sides are
// the jumps from one quarter to the next. Colours are device colours.
void Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centre,
                        uint32_t edge, bool outline) {
    Sort(&x1, &x2);
    Sort(&y1, &y2);
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    const float ax = x1 + S().offsetX, bx = x2 + S().offsetX, ay = y1 + S().offsetY, by = y2 + S().offsetY;
    const float w = std::fabs(bx - ax), h = std::fabs(by - ay);
    // Corner sizes are full widths, not radii, and cannot exceed the box. At the full box size the
    // quarters meet in the centre and the shape is an ellipse.
    const float cw = std::min(cornerWidth, w), ch = std::min(cornerHeight, h);
    const float cx = (ax + bx) * 0.5f, cy = (ay + by) * 0.5f;
    // Distance from the box's centre to the quarters' centres. For w 100 and cw 20 it is 40, and
    // the corner radius of 10 then reaches the edge at 50.
    const float hx = w * 0.5f - cw * 0.5f, hy = h * 0.5f - ch * 0.5f;
    const int32_t n = g_Circle.segments;
    const int32_t q = n / 4;
    // The vertices are one centre, n + 4 rim points, because neighbouring quarters both include
    // their shared angle, and one closing point. With n = 24 that is 1 + 28 + 1 = 30.
    Vertex24* v = Reserve24(outline ? PrimitiveKind::LineStrip : PrimitiveKind::TriangleFan, n + 6);
    if (v == nullptr) return;
    const float z = S().depth;
    v[0] = {cx, cy, z, centre, 0, 0};
    int32_t k = 1;
    const struct {
        int32_t from, to;
        float X, Y;
    } quarters[4] = {{0, q, cx + hx, cy + hy}, {q, 2 * q, cx - hx, cy + hy}, {2 * q, 3 * q, cx - hx, cy - hy},
                     {3 * q, n, cx + hx, cy - hy}};
    for (const auto& quarter : quarters) {
        for (int32_t i = quarter.from; i <= quarter.to; ++i) {
            v[k++] = {g_Circle.cosines[i] * cw * 0.5f + quarter.X, g_Circle.sines[i] * ch * 0.5f + quarter.Y, z, edge,
                      0, 0};
        }
    }
    v[k] = v[1];
    // A strip would otherwise start with a line from the centre; repeating the first rim point
    // gives that line no length.
    if (outline) v[0] = v[1];
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    TriangleCore(x1, y1, x2, y2, x3, y3, S().colour, S().colour, S().colour, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline) {
    TriangleCore(x1, y1, x2, y2, x3, y3, WithAlpha(colour1), WithAlpha(colour2), WithAlpha(colour3), outline);
}

void Draw_Circle(float x, float y, float radius, bool outline) {
    EllipseCore(x - radius, y - radius, x + radius, y + radius, S().colour, S().colour, outline);
}

void Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, bool outline) {
    EllipseCore(x - radius, y - radius, x + radius, y + radius, WithAlpha(centre), WithAlpha(edge), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    EllipseCore(x1, y1, x2, y2, S().colour, S().colour, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    EllipseCore(x1, y1, x2, y2, WithAlpha(centre), WithAlpha(edge), outline);
}

// Two triangles split along one diagonal make a light and a dark half, swapped when the button is
// down. The rectangle in the current colour then covers all but a 2-unit rim, so it has to come
// last.
void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080;
    Triangle24(x1, y1, x2, y1, x1, y2, WithAlpha(up ? kWhite : kGrey));
    Triangle24(x1, y2, x2, y1, x2, y2, WithAlpha(up ? kGrey : kWhite));
    Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return;
    // The head is never longer than the line itself.
    const float s = std::min(size, length);
    const float ux = s * dx / length, uy = s * dy / length;
    Draw_Line(x1, y1, x2, y2);
    const float bx = x2 - ux, by = y2 - uy;
    // The head's base lies s behind the tip and spreads s / 3 to each side. For (0, 0) to (30, 0)
    // with size 12, the base corners are (18, 4) and (18, -4).
    Triangle24(bx - uy / 3, by + ux / 3, x2, y2, bx + uy / 3, by - ux / 3, S().colour);
}

// Draws the background first and the filled part over it, each with its own black border if asked.
// The background border appears only together with the background.
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    // The amount is a percentage. NaN counts as 0, and at 0 only the background is drawn.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 100.0f);
    if (amount == 0.0f) return;
    const float f = amount / 100.0f;
    float l = x1, t = y1, r = x2, b = y2;
    // The edge that stays fixed is the right for 1, the top for 2, the bottom for 3 and the left
    // for any other value.
    switch (direction) {
        case 1:
            l = x2 - (x2 - x1) * f;
            break;
        case 2:
            b = y1 + (y2 - y1) * f;
            break;
        case 3:
            t = y2 - (y2 - y1) * f;
            break;
        default:
            r = x1 + (x2 - x1) * f;
            break;
    }
    // Two blends meet at 50: an amount of 25 is halfway from minColour to midColour, and 75
    // halfway from midColour to maxColour.
    const uint32_t colour = amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                           : Colour_Merge(minColour, midColour, amount / 50.0f);
    Draw_RectangleColour(l, t, r, b, colour, colour, colour, colour, false);
    if (showBorder) Draw_RectangleColour(l, t, r, b, 0, 0, 0, 0, true);
}

bool Draw_PrimitiveBeginEntry(int32_t kind, const CTextureRegion* entry) {
    // Must come first, since it clears the texture and entry that are set below. On a false return
    // the primitive is still open, but without a texture.
    Draw_PrimitiveBegin(kind, -1);
    const CTexture* page = entry != nullptr ? Texture_Get(entry->page) : nullptr;
    if (page == nullptr || page->device == nullptr) return false;
    g_Primitive.texture = entry->page;
    g_Primitive.entry = entry;
    g_Primitive.pageWidth = static_cast<float>(page->device->deviceWidth);
    g_Primitive.pageHeight = static_cast<float>(page->device->deviceHeight);
    return true;
}

// Drops any vertices collected before. An unknown texture gives false, yet the primitive is
// started and can be filled untextured.
bool Draw_PrimitiveBegin(int32_t kind, int32_t texture) {
    g_Primitive.count = 0;
    g_Primitive.kind = kind;
    g_Primitive.texture = -1;
    g_Primitive.entry = nullptr;
    if (texture == -1) return true;
    if (!Texture_Exists(texture)) return false;
    g_Primitive.texture = texture;
    return true;
}

void Draw_Vertex(float x, float y) { Draw_VertexTexture(x, y, 0, 0); }

// Uses its own alpha instead of the current one, and puts its texture coordinates at 0 without
// mapping them onto an entry.
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha) {
    if (g_Primitive.count >= kMaxPrimitiveVertices) return;
    g_Primitive.vertices[g_Primitive.count++] = {x, y, S().depth, Colour_ToARGB(colour, Colour_AlphaToByte(alpha)), 0, 0};
}

void Draw_VertexTexture(float x, float y, float u, float v) { AppendTextured(x, y, u, v, S().colour); }

void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    AppendTextured(x, y, u, v, Colour_ToARGB(colour, Colour_AlphaToByte(alpha)));
}

void Draw_PrimitiveEnd() {
    // The kind comes unchecked from the caller of begin, so it is tested here before it is cast.
    if (g_Primitive.kind < 1 || g_Primitive.kind > 6) return;
    const auto kind = static_cast<PrimitiveKind>(g_Primitive.kind);
    // Too few vertices for one complete shape of this kind draw nothing.
    if (Primitive_Count(kind, static_cast<uint32_t>(g_Primitive.count)) < 1) return;
    auto* v = ReserveVertices(kind, Texture_GetHandle(g_Primitive.texture), 24, g_Primitive.count);
    // The collected vertices are not cleared, so a second end without a new begin submits them
    // again.
    if (v != nullptr) std::memcpy(v, g_Primitive.vertices, sizeof(Vertex24) * static_cast<size_t>(g_Primitive.count));
}
