/*
 * Builds the vertices of simple solids and flat quads from a box and streams them through the
 * D3DPrimitive calls. Each draw function hands its generator to WithRepeat, which brackets it with
 * flushes and the texture repeat setting. Round shapes take their rim points from an AngleTable
 * and an Ellipse made for that one call, so nothing is kept between draws. Shape_ListVertexCount
 * works out how many triangle-list vertices a shape comes to without drawing it, and must change
 * together with the generators.
 */
#include "graphics/internal/Shapes3D.h"

#include <algorithm>
#include <cmath>

#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives3D.h"
#include "graphics/RenderStateCache.h"

namespace {

// Pi rounded to single precision and written out as a double, so it lies slightly above the true
// value.
constexpr double kPi = 3.1415927410125732;
constexpr int32_t kMinSteps = 3;
// Also sizes the arrays of AngleTable, so raising it makes each table on the stack larger.
constexpr int32_t kMaxSteps = 128;

struct Point3 {
    float x, y, z;
};

// The pending batch is drawn, repeat is on while the shape is generated, and
// the repeat setting is put back afterwards.
template <class Generate>
void WithRepeat(Generate generate) {
    GraphicsFlush();
    const bool repeat = Graphics_GetTextureRepeat();
    Graphics_SetTextureRepeat(true);
    generate();
    // The shape's own vertices must go out while repeat is still on; putting the setting back
    // first would draw them with the caller's setting.
    GraphicsFlush();
    Graphics_SetTextureRepeat(repeat);
}

void Put(const Point3& p, const Point3& n, float u, float v) {
    D3DPrimitive_VertexNormalTexture(p.x, p.y, p.z, n.x, n.y, n.z, u, v);
}

// cos and sin of 2 i pi / steps for i = 0..steps, the angle held as a single.
struct AngleTable {
    int32_t steps;
    float cosines[kMaxSteps + 1];
    float sines[kMaxSteps + 1];
    // The loop must use the clamped member and not the argument: a request of 500 becomes 128 and
    // fills exactly the 129 entries, and a request of 0 becomes 3.
    explicit AngleTable(int32_t requested) : steps(std::clamp(requested, kMinSteps, kMaxSteps)) {
        // The last entry repeats the first direction on purpose. With 4 steps the angles are 0,
        // 90, 180, 270 and 360 degrees, so the closing rim vertex can carry the full texture
        // repeat while the first one carries 0.
        for (int32_t i = 0; i <= steps; ++i) {
            const auto a = static_cast<float>(2.0 * i * kPi / steps);
            cosines[i] = std::cos(a);
            sines[i] = std::sin(a);
        }
    }
};

// Centre and half extents of the box: x1 = 10 and x2 = 30 give cx = 20 and rx = 10. The radii keep
// their sign, so a box with swapped corners gives a mirrored shape.
struct Ellipse {
    float cx, cy, cz, rx, ry, rz;
    explicit Ellipse(const ShapeBox& b)
        : cx((b.x1 + b.x2) / 2), cy((b.y1 + b.y2) / 2), cz((b.z1 + b.z2) / 2), rx((b.x2 - b.x1) / 2),
          ry((b.y2 - b.y1) / 2), rz((b.z2 - b.z1) / 2) {}
    Point3 Rim(const AngleTable& t, int32_t i, float z) const {
        return {cx + rx * t.cosines[i], cy + ry * t.sines[i], z};
    }
};

// Emits the centre and then steps + 1 rim points. The texture coordinate is the same for every
// vertex, so the whole cap takes its colour from one point of the texture.
void CapFan(const Ellipse& e, const AngleTable& t, int64_t texture, float z, bool top, float v) {
    D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleFan), texture);
    const Point3 normal{0, 0, top ? 1.0f : -1.0f};
    Put({e.cx, e.cy, z}, normal, 0, v);
    for (int32_t k = 0; k <= t.steps; ++k) {
        // The bottom cap walks the rim backwards, which gives it the opposite winding to the top
        // cap, matching its opposite normal.
        const int32_t i = top ? k : t.steps - k;
        Put(e.Rim(t, i, z), normal, 0, v);
    }
    D3DPrimitive_End();
}

// Share of the repeat reached at step i: step 2 of 8 with a repeat of 3 gives 0.75, and the last
// step gives the full repeat.
float Along(int32_t i, float repeat, int32_t steps) { return static_cast<float>(i) * repeat / static_cast<float>(steps); }

// A fan of four corners with one normal and the corner texture coordinates.
void Quad(int64_t texture, const Point3 (&corners)[4], const Point3& normal, const float (&uv)[4][2]) {
    D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleFan), texture);
    for (int i = 0; i < 4; ++i) Put(corners[i], normal, uv[i][0], uv[i][1]);
    D3DPrimitive_End();
}

// A fan of four corners whose normal is made from the span (d1, d2) divided by
// its length; a span of no length draws nothing.
template <class NormalOf>
void SpanQuad(int64_t texture, float d1, float d2, const Point3 (&corners)[4], const float (&uv)[4][2],
              NormalOf normalOf) {
    WithRepeat([&] {
        const float length = std::sqrt(d1 * d1 + d2 * d2);
        // Guards the division below. The return leaves only this lambda, so WithRepeat still
        // flushes and restores the repeat setting. A span of (3, 4) has length 5 and passes (0.6,
        // 0.8) on.
        if (length == 0.0f) return;
        Quad(texture, corners, normalOf(d1 / length, d2 / length), uv);
    });
}

}  // namespace

void Shape_DrawBlock(const ShapeBox& b, int64_t texture, float hr, float vr) {
    WithRepeat([&] {
        struct Face {
            Point3 normal;
            Point3 corners[4];
        };
        // Corners are written out per face because each face needs its own normal. The order of
        // the rows matters: the texture coordinates below single out index 1, the z2 face.
        const Face faces[6] = {
            {{0, 0, -1}, {{b.x1, b.y1, b.z1}, {b.x1, b.y2, b.z1}, {b.x2, b.y2, b.z1}, {b.x2, b.y1, b.z1}}},
            {{0, 0, 1}, {{b.x1, b.y1, b.z2}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z2}}},
            {{0, 1, 0}, {{b.x1, b.y2, b.z1}, {b.x1, b.y2, b.z2}, {b.x2, b.y2, b.z2}, {b.x2, b.y2, b.z1}}},
            {{1, 0, 0}, {{b.x2, b.y2, b.z1}, {b.x2, b.y2, b.z2}, {b.x2, b.y1, b.z2}, {b.x2, b.y1, b.z1}}},
            {{0, -1, 0}, {{b.x2, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x1, b.y1, b.z2}, {b.x1, b.y1, b.z1}}},
            {{-1, 0, 0}, {{b.x1, b.y1, b.z1}, {b.x1, b.y1, b.z2}, {b.x1, b.y2, b.z2}, {b.x1, b.y2, b.z1}}},
        };
        D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleList), texture);
        for (int f = 0; f < 6; ++f) {
            // The top face's corners run the other way round, so its P2 and P4 swap coordinates.
            const bool reversed = f == 1;
            const float uv[4][2] = {{0, 0}, {reversed ? hr : 0, reversed ? 0 : vr}, {hr, vr},
                                    {reversed ? 0 : hr, reversed ? vr : 0}};
            // Splits the four corners into two triangles along the diagonal from corner 0 to
            // corner 2, giving 6 vertices a face and 36 in all.
            const int order[6] = {0, 1, 2, 2, 3, 0};
            for (int k : order) Put(faces[f].corners[k], faces[f].normal, uv[k][0], uv[k][1]);
        }
        D3DPrimitive_End();
    });
}

void Shape_DrawCylinder(const ShapeBox& b, int64_t texture, float hr, float vr, bool closed, int32_t steps) {
    WithRepeat([&] {
        const Ellipse e(b);
        const AngleTable t(steps);
        // The cap's v equals the v of the side at the same height: vr at z2 and 0 at z1.
        if (closed) CapFan(e, t, texture, b.z2, true, vr);
        D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleStrip), texture);
        for (int32_t i = 0; i <= t.steps; ++i) {
            // Taken straight from the table, so it has unit length whatever the radii are.
            const Point3 normal{t.cosines[i], t.sines[i], 0};
            Put(e.Rim(t, i, b.z2), normal, Along(i, hr, t.steps), vr);
            Put(e.Rim(t, i, b.z1), normal, Along(i, hr, t.steps), 0);
        }
        D3DPrimitive_End();
        if (closed) CapFan(e, t, texture, b.z1, false, 0);
    });
}

void Shape_DrawCone(const ShapeBox& b, int64_t texture, float hr, float vr, bool closed, int32_t steps) {
    WithRepeat([&] {
        const Ellipse e(b);
        const AngleTable t(steps);
        D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleStrip), texture);
        for (int32_t i = 0; i <= t.steps; ++i) {
            // The tip is repeated at every step so that each copy can carry the u of its rim
            // point. One triangle of each strip quad therefore has no area, yet
            // Shape_ListVertexCount still counts it.
            Put({e.cx, e.cy, b.z2}, {0, 0, 1}, Along(i, hr, t.steps), vr);
            Put(e.Rim(t, i, b.z1), {t.cosines[i], t.sines[i], 0}, Along(i, hr, t.steps), 0);
        }
        D3DPrimitive_End();
        if (closed) CapFan(e, t, texture, b.z1, false, 0);
    });
}

void Shape_DrawEllipsoid(const ShapeBox& b, int64_t texture, float hr, float vr, int32_t steps) {
    WithRepeat([&] {
        const Ellipse e(b);
        const AngleTable t(steps);
        // Half as many bands as steps, rounded up, since the polar angle covers half a turn: 24
        // steps give 12 bands, 5 give 3, and the minimum of 3 gives 2.
        const int32_t bands = (t.steps + 1) / 2;
        // A point of the band edge at polar angle theta; the first band starts at z2.
        const auto put = [&](int32_t i, float cosTheta, float sinTheta, float v) {
            // A unit vector serving both as normal and, scaled by the radii, as offset from the
            // centre. Theta 0 gives (0, 0, 1), which lands on z2.
            const Point3 n{t.cosines[i] * sinTheta, t.sines[i] * sinTheta, cosTheta};
            Put({e.cx + n.x * e.rx, e.cy + n.y * e.ry, e.cz + n.z * e.rz}, n, Along(i, hr, t.steps), v);
        };
        for (int32_t j = 0; j < bands; ++j) {
            const auto t0 = static_cast<float>(j * kPi / bands);
            // The same expression as t0 of the next band, so neighbouring bands share identical
            // edge points and no gap opens between them.
            const auto t1 = static_cast<float>((j + 1) * kPi / bands);
            const float c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
            const float v0 = Along(j, vr, bands), v1 = Along(j + 1, vr, bands);
            D3DPrimitive_Begin(static_cast<int32_t>(PrimitiveKind::TriangleStrip), texture);
            for (int32_t i = 0; i <= t.steps; ++i) {
                put(i, c0, s0, v0);
                put(i, c1, s1, v1);
            }
            D3DPrimitive_End();
        }
    });
}

void Shape_DrawWall(const ShapeBox& b, int64_t texture, float hr, float vr) {
    const Point3 corners[4] = {{b.x1, b.y1, b.z1}, {b.x2, b.y2, b.z1}, {b.x2, b.y2, b.z2}, {b.x1, b.y1, b.z2}};
    const float uv[4][2] = {{0, 0}, {hr, 0}, {hr, vr}, {0, vr}};
    // The span is turned a quarter in the xy plane: a wall running along +x gets the normal (0,
    // -1, 0). Height plays no part in the length test.
    SpanQuad(texture, b.x2 - b.x1, b.y2 - b.y1, corners, uv, [](float dx, float dy) { return Point3{dy, -dx, 0}; });
}

void Shape_DrawFloor(const ShapeBox& b, int64_t texture, float hr, float vr) {
    const Point3 corners[4] = {{b.x1, b.y1, b.z1}, {b.x1, b.y2, b.z1}, {b.x2, b.y2, b.z2}, {b.x2, b.y1, b.z2}};
    const float uv[4][2] = {{0, 0}, {0, vr}, {hr, vr}, {hr, 0}};
    // Only x and z make the slope, since the floor is level along y: a flat floor with x2 above x1
    // gets (0, 0, 1).
    SpanQuad(texture, b.x2 - b.x1, b.z2 - b.z1, corners, uv, [](float dx, float dz) { return Point3{-dz, 0, dx}; });
}

// Clamps the steps as AngleTable does, so both agree for any request. A closed cylinder of 24
// steps counts 144 for the side and 72 for each cap, 288 together; an ellipsoid of 24 steps counts
// 12 bands of 144, or 1728.
int64_t Shape_ListVertexCount(ShapeKind kind, bool closed, int32_t requestedSteps) {
    const int64_t steps = std::clamp(requestedSteps, kMinSteps, kMaxSteps);
    // A strip of 2 (steps + 1) vertices and a cap fan of steps + 2 make steps
    // quads and steps triangles; a fan of four corners makes two triangles.
    const int64_t side = 6 * steps;
    const int64_t cap = 3 * steps;
    switch (kind) {
        case ShapeKind::Block:
            return 36;
        case ShapeKind::Cylinder:
            return side + (closed ? 2 * cap : 0);
        case ShapeKind::Cone:
            return side + (closed ? cap : 0);
        case ShapeKind::Ellipsoid:
            return (steps + 1) / 2 * side;
        case ShapeKind::Wall:
        case ShapeKind::Floor:
            return 6;
    }
    return 0;
}
