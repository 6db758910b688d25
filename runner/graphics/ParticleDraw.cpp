// Drawing particle systems: shape particles batch as textured quads on the 14
// built-in shape textures, or as the smaller polygon around a shape's visible
// texels when the states make transparent texels leave the target as it was;
// sprite particles go through the sprite hook.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/DrawState.h"
#include "graphics/ParticleSystems.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/TextureCoverage.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"
#include "platform/RenderDevice.h"

namespace {

constexpr int32_t kShapeEdge = 64;
// A negative handle means the texture is not made yet: Particle_CreateShapeTextures fills only
// those entries, and Particle_FreeShapeTextures puts -1 back.
int32_t g_ShapeTextures[kParticleShapeCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// A shape's outline in -1..1 from its centre: a convex polygon holding every
// texel that filtering can read as not transparent (the whole quad when the
// trimmed one would save little).
constexpr int32_t kOutlineSides = 16;
// Cutting a convex polygon with one line adds at most one corner, so 16 sides and four cuts need
// at most 20.
constexpr int32_t kMostOutlineCorners = kOutlineSides + 4;
// Zero corners means that no outline was made; DrawParticle then falls back to the whole quad.
struct ShapeOutline {
    std::array<float, kMostOutlineCorners> x{};
    std::array<float, kMostOutlineCorners> y{};
    int32_t corners = 0;
};
// Below this many pixels a particle's quad costs less to fill than the outline's triangles to set up.
constexpr float kLeastTrimmedArea = 128.0f * 128.0f;
// The corners run in order around the quad, as the triangle fan and the clipping both need.
constexpr ShapeOutline kWholeQuad{{-1, 1, 1, -1}, {-1, -1, 1, 1}, 4};
ShapeOutline g_ShapeOutlines[kParticleShapeCount];

// Coverage 0..1 of the shape at (x, y), both in -1..1 from the centre.
float ShapeCoverage(int32_t shape, float x, float y) {
    // In the corners of the square r exceeds 1 (up to about 1.41), so the formulas built on 1 - r
    // need a clamp or a test of r.
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    switch (shape) {
        // Texel centres lie 1/64, 3/64, 5/64 and so on from the middle; only the first two are
        // below 0.07, which leaves a block of 4 by 4 texels.
        case 0: return std::fabs(x) < 0.07f && std::fabs(y) < 0.07f ? 1.0f : 0.0f;       // pixel
        // Full up to r = 0.9375, then a ramp to 0 at r = 1, which is a soft edge two texels wide.
        case 1: return std::clamp((1.0f - r) * 16.0f, 0.0f, 1.0f);                      // disk
        case 2: return std::max(std::fabs(x), std::fabs(y)) < 0.9f ? 1.0f : 0.0f;       // square
        case 3: return std::fabs(y) < 0.06f && std::fabs(x) < 0.95f ? 1.0f : 0.0f;      // line
        // The cosine term peaks every 72 degrees, which gives five points; the radius runs from
        // 0.35 between them to 0.95 at their tips.
        case 4: return r < 0.35f + 0.6f * std::pow(std::fabs(std::cos(2.5f * angle)), 6.0f) ? 1.0f : 0.0f;  // star
        case 5: return std::fabs(r - 0.85f) < 0.08f ? 1.0f : 0.0f;                      // circle
        // A hard band from r = 0.77 to 0.93, while the next case peaks at 0.7 and fades to nothing
        // at 0.5 and 0.9.
        case 6: return std::clamp(1.0f - std::fabs(r - 0.7f) * 5.0f, 0.0f, 1.0f);        // ring
        case 7: return r < 1.0f ? std::sqrt(1.0f - r * r) : 0.0f;                        // sphere
        case 8: return std::clamp(1.0f - r, 0.0f, 1.0f) * std::clamp(1.0f - r, 0.0f, 1.0f);  // flare
        // A soft diamond plus a thin cross along the axes. Near the centre the sum comes close to
        // 2, and ShapePixels clamps it.
        case 9: return std::clamp(1.0f - (std::fabs(x) + std::fabs(y)) * 1.2f, 0.0f, 1.0f) +  // spark
                       (std::min(std::fabs(x), std::fabs(y)) < 0.03f && r < 1.0f ? 1.0f - r : 0.0f);
        case 10: return std::clamp((1.0f - r) * (0.75f + 0.25f * std::sin(7.0f * angle)), 0.0f, 1.0f);  // explosion
        case 11: return std::clamp((1.0f - r) * (0.6f + 0.4f * std::sin(3.0f * x + 5.0f * y)), 0.0f, 1.0f);  // cloud
        case 12: return std::clamp((1.0f - r) * 0.6f, 0.0f, 1.0f);                        // smoke
        default: {                                                                         // snow: six arms
            // The sine is zero every 60 degrees, hence the arms; multiplying by r keeps each arm
            // equally wide along its length. The last test fills the hub.
            const float arm = std::fabs(std::sin(3.0f * angle));
            return r < 0.95f && arm * r < 0.06f ? 1.0f : (r < 0.15f ? 1.0f : 0.0f);
        }
    }
}

std::vector<uint8_t> ShapePixels(int32_t shape) {
    // Red, green and blue stay at 255 and only alpha carries the shape, so the tint comes from the
    // vertex colour.
    std::vector<uint8_t> pixels(kShapeEdge * kShapeEdge * 4, 0xFF);
    for (int32_t row = 0; row < kShapeEdge; ++row) {
        for (int32_t col = 0; col < kShapeEdge; ++col) {
            // Sampled at texel centres: column 0 gives -0.984 and column 63 gives 0.984, so the
            // shape is centred between columns 31 and 32.
            const float x = (col + 0.5f) / (kShapeEdge / 2.0f) - 1.0f, y = (row + 0.5f) / (kShapeEdge / 2.0f) - 1.0f;
            const float a = std::clamp(ShapeCoverage(shape, x, y), 0.0f, 1.0f);
            // The cast truncates, so coverage below 1/255 becomes alpha 0 and OutlineOf ignores
            // that texel.
            pixels[(row * kShapeEdge + col) * 4 + 3] = static_cast<uint8_t>(a * 255.0f);
        }
    }
    return pixels;
}

// One side of a convex polygon clipped against the half-plane sign * (coord - limit) <= 0.
ShapeOutline ClipOutline(const ShapeOutline& in, bool alongX, float limit, float sign) {
    ShapeOutline out;
    // A sign of 1 keeps coordinates up to the limit and -1 keeps those from the limit on. With
    // limit -0.5 and sign -1, coordinate 0 gives -0.5 and stays.
    auto inside = [&](int32_t i) { return sign * ((alongX ? in.x[i] : in.y[i]) - limit) <= 0; };
    for (int32_t i = 0; i < in.corners; ++i) {
        const int32_t j = (i + 1) % in.corners;
        const bool here = inside(i), there = inside(j);
        // A kept corner is written before the crossing on the side that follows it, which keeps
        // the result in order around the polygon.
        if (here && out.corners < kMostOutlineCorners) {
            out.x[out.corners] = in.x[i];
            out.y[out.corners++] = in.y[i];
        }
        if (here != there && out.corners < kMostOutlineCorners) {
            const float a = alongX ? in.x[i] : in.y[i], b = alongX ? in.x[j] : in.y[j];
            // The two ends lie on different sides of the limit, so b - a cannot be zero. A corner
            // exactly on the limit may be written twice, which only adds a triangle without area.
            const float t = (limit - a) / (b - a);
            out.x[out.corners] = in.x[i] + t * (in.x[j] - in.x[i]);
            out.y[out.corners++] = in.y[i] + t * (in.y[j] - in.y[i]);
        }
    }
    return out;
}

// Sums the cross products of neighbouring corners. The absolute value makes the winding
// irrelevant; the whole quad gives 8 / 2 = 4.
float OutlineArea(const ShapeOutline& outline) {
    float twice = 0;
    for (int32_t i = 0; i < outline.corners; ++i) {
        const int32_t j = (i + 1) % outline.corners;
        twice += outline.x[i] * outline.y[j] - outline.x[j] * outline.y[i];
    }
    return std::fabs(twice) / 2;
}

// The outline of the texels not transparent, widened by a texel and a half
// for linear filtering: a 16-sided polygon around them cut by their bounds.
// A texel on an edge is also read at the opposite edge when the texture wraps.
ShapeOutline OutlineOf(const std::vector<uint8_t>& pixels) {
    constexpr float kTexel = 2.0f / kShapeEdge;
    constexpr float kMargin = 1.5f * kTexel;
    constexpr int32_t kLast = kShapeEdge - 1;
    // The bounds start inside out, so the first texel sets them all, and right < left afterwards
    // means that no texel was visible.
    float left = 1, right = -1, top = 1, bottom = -1, radius = 0;
    auto include = [&](float x, float y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        radius = std::max(radius, std::sqrt(x * x + y * y));
    };
    for (int32_t row = 0; row < kShapeEdge; ++row) {
        for (int32_t col = 0; col < kShapeEdge; ++col) {
            if (pixels[(row * kShapeEdge + col) * 4 + 3] == 0) continue;
            const float x = (col + 0.5f) * kTexel - 1.0f, y = (row + 0.5f) * kTexel - 1.0f;
            include(x, y);
            // A texel in the first column also counts at x = 1, and one in the last at x = -1, so
            // the bounds reach the edge where wrapping shows it again.
            if (col == 0 || col == kLast) include(col == 0 ? 1.0f : -1.0f, y);
            if (row == 0 || row == kLast) include(x, row == 0 ? 1.0f : -1.0f);
            // A visible corner texel can show at all four corners, and no trimmed polygon would
            // hold those.
            if ((col == 0 || col == kLast) && (row == 0 || row == kLast)) return kWholeQuad;
        }
    }
    if (right < left) return kWholeQuad;
    // The middle of a polygon's side is nearer the centre than its corners, so dividing by the
    // cosine (about 0.981 for 16 sides) moves the corners out until the sides clear the radius.
    // The margin applies along each axis, hence the square root of 2 for its diagonal.
    const float outer = (radius + kMargin * std::numbers::sqrt2_v<float>) / std::cos(std::numbers::pi_v<float> / kOutlineSides);
    ShapeOutline outline;
    for (int32_t i = 0; i < kOutlineSides; ++i) {
        const float angle = (i + 0.5f) * 2.0f * std::numbers::pi_v<float> / kOutlineSides;
        outline.x[i] = outer * std::cos(angle);
        outline.y[i] = outer * std::sin(angle);
    }
    outline.corners = kOutlineSides;
    // Each cut is held within -1..1, so the outline never leaves the quad and its texture
    // coordinates stay in 0..1.
    outline = ClipOutline(outline, true, std::max(left - kMargin, -1.0f), -1);
    outline = ClipOutline(outline, true, std::min(right + kMargin, 1.0f), 1);
    outline = ClipOutline(outline, false, std::max(top - kMargin, -1.0f), -1);
    outline = ClipOutline(outline, false, std::min(bottom + kMargin, 1.0f), 1);
    // The whole quad has an area of 4, so a trimmed outline is kept only below 3.6.
    constexpr float kWorthTrimming = 0.9f * 4.0f;
    return outline.corners >= 3 && OutlineArea(outline) < kWorthTrimming ? outline : kWholeQuad;
}

// A triangle wave from -1 to 1 that repeats every 16 steps of age: position 0 gives -1, 4 gives 0,
// 8 gives 1 and 12 gives 0 again. The seed shifts the phase from particle to particle, and the
// 64-bit sum keeps a large seed from overflowing.
float DrawWiggle(int32_t age, int32_t seed, int32_t seedFactor) {
    const int64_t p = (static_cast<int64_t>(age) + static_cast<int64_t>(seedFactor) * seed) % 16;
    float u = static_cast<float>(p) * 0.25f;
    if (u > 2.0f) u = 4.0f - u;
    return u - 1.0f;
}

// Swaps the lowest and third bytes and puts alpha on top: colour 0x112233 with alpha 0.5 becomes
// 0x7F332211. Alpha is limited before the cast because converting a float outside the integer's
// range is undefined.
uint32_t DeviceColour(uint32_t colour, float alpha) {
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled > 255.0f ? 255u : (scaled < 0.0f ? 0u : static_cast<uint32_t>(scaled));
    return (a << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void DrawShapeQuad(const DeviceTexture* texture, const ParticleSystem& system, const ParticleType& type,
                   const Particle& p, float angle, float size, const ShapeOutline& outline) {
    // A fan over n corners has n - 2 triangles: 6 vertices for the quad, 54 for the largest
    // outline. The loop at the end must write exactly as many as are reserved here.
    const int32_t count = 3 * (outline.corners - 2);
    auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, count));
    if (v == nullptr) return;
    // Only the centre is cut to whole pixels; the corner offsets keep their fractions.
    const float X = std::trunc(p.x + system.x), Y = std::trunc(p.y + system.y);
    const float sx = type.xScale * size, sy = type.yScale * size;
    std::array<float, kMostOutlineCorners> dx{}, dy{};
    for (int32_t i = 0; i < outline.corners; ++i) {
        // 32 is half of kShapeEdge, so at size and scale 1 the quad covers 64 by 64 pixels.
        dx[i] = 32 * sx * outline.x[i];
        dy[i] = 32 * sy * outline.y[i];
    }
    if (std::fabs(angle) >= 0.01f) {
        const float a = angle * 0.017453292f, c = std::cos(a), s = std::sin(a);
        for (int32_t i = 0; i < outline.corners; ++i) {
            const float ox = dx[i], oy = dy[i];
            // At 90 degrees the offset (1, 0) becomes (0, -1), an anticlockwise turn where y grows
            // downward. Both old values are saved first, since each new one needs the two.
            dx[i] = ox * c + oy * s;
            dy[i] = -ox * s + oy * c;
        }
    }
    const uint32_t colour = DeviceColour(p.colour, p.alpha);
    const float z = Draw_State().depth;
    // Texture coordinates come from the outline before scaling and turning, so a trimmed shape
    // shows each texel just where the whole quad would.
    auto corner = [&](int32_t c) {
        return Vertex24{X + dx[c], Y + dy[c], z, colour, (outline.x[c] + 1) / 2, (outline.y[c] + 1) / 2};
    };
    // A fan from the first corner, as triangles of the one list the batch holds.
    for (int32_t i = 1; i + 1 < outline.corners; ++i) {
        *v++ = corner(0);
        *v++ = corner(i);
        *v++ = corner(i + 1);
    }
}

// The blend mode the walk has set, and whether transparent texels draw nothing under it (read once per mode).
struct DrawWalk {
    bool additiveOn = false;
    bool neutralKnown = false;
    bool neutral = false;
};

// Draws one particle; false ends the walk.
bool DrawParticle(const ParticleSystem& system, const Particle& p, DrawWalk& walk) {
    // This ends the walk for the particles behind it too, whereas a destroyed type skips only its
    // own particle.
    if (p.life < 1) return false;
    const ParticleType* type = ParticleType_Get(p.type);
    if (type == nullptr) return true;  // its type was destroyed: the next update removes it
    // A negative count, or no hook at all, selects the built-in shape. The texture stays null for
    // sprites, which is how the code below tells the two apart.
    const int32_t frames =
        g_ParticleSpriteHooks.frameCount != nullptr ? g_ParticleSpriteHooks.frameCount(type->sprite) : -1;
    const DeviceTexture* texture = nullptr;
    if (frames < 0) {
        if (type->shape < 0 || type->shape >= kParticleShapeCount) return false;
        texture = Texture_GetHandle(g_ShapeTextures[type->shape]);
        if (texture == nullptr) return false;
    } else if (frames == 0) {
        return false;
    }
    // The different seed factors put the angle and size wiggles of one particle out of step.
    const float angleFactor = DrawWiggle(p.age, p.seed, 2), sizeFactor = DrawWiggle(p.age, p.seed, 1);
    const float angle = (type->orientationRelative ? p.direction + p.angle : p.angle) + type->orientationWiggle * angleFactor;
    const float size = p.size + type->sizeWiggle * sizeFactor;
    if (type->additive != walk.additiveOn) {
        Graphics_SetBlendMode(type->additive ? 1 : 0);
        walk.additiveOn = type->additive;
        // The answer depends on the blend mode, so it is asked again after a change, but only once
        // a shape particle needs it.
        walk.neutralKnown = false;
    }
    if (texture != nullptr) {
        if (!walk.neutralKnown) {
            walk.neutral = Graphics_TransparentTexelsDrawNothing();
            walk.neutralKnown = true;
        }
        const bool trimmed = walk.neutral;
        // Alpha 0 throughout: the particle would change nothing.
        if (trimmed && DeviceColour(p.colour, p.alpha) >> 24 == 0) return true;
        const ShapeOutline& shapeOutline = g_ShapeOutlines[type->shape];
        const float edge = kShapeEdge * size;
        // At scale 1 a size of 2 gives 128 by 128 pixels and just reaches the limit, while size 1
        // gives 4096 pixels and keeps the quad. The absolute value lets mirrored scales count as
        // well.
        const bool large = std::fabs(edge * edge * type->xScale * type->yScale) >= kLeastTrimmedArea;
        const ShapeOutline& outline = trimmed && large && shapeOutline.corners >= 3 ? shapeOutline : kWholeQuad;
        DrawShapeQuad(texture, system, *type, p, angle, size, outline);
        return true;
    }
    int32_t frame = p.startFrame;
    // Stretching spreads the frames over the lifetime: age 5 of life 20 with 8 frames is 5 * 8 /
    // 20 = frame 2. Otherwise one frame passes per step. The result goes to the hook without being
    // wrapped to the frame count.
    if (type->animate) frame = type->stretch && p.life > 0 ? p.age * frames / p.life + p.startFrame : p.startFrame + p.age;
    if (g_ParticleSpriteHooks.draw != nullptr)
        g_ParticleSpriteHooks.draw(type->sprite, frame, p.x + system.x, p.y + system.y, type->xScale * size,
                                   type->yScale * size, angle, p.colour, p.alpha);
    return true;
}

}  // namespace

void ParticleSystem_Draw(int32_t handle) {
    const ParticleSystem* system = ParticleSystem_Get(handle);
    if (system == nullptr) return;
    const bool interpolation = Graphics_GetInterpolation();
    DrawWalk walk;
    const int32_t count = static_cast<int32_t>(system->particles.size());
    for (int32_t n = 0; n < count; ++n) {
        // Without oldestFirst the list is walked from its end: three particles are drawn as 2, 1,
        // 0.
        const int32_t i = system->oldestFirst ? n : count - 1 - n;
        if (!DrawParticle(*system, system->particles[i], walk)) break;
    }
    // Reached after an early break as well, so a walk cut short still leaves blend mode 0 and the
    // caller's interpolation.
    Graphics_SetBlendMode(0);
    Graphics_SetInterpolation(interpolation);
}

void Particle_CreateShapeTextures() {
    for (int32_t shape = 0; shape < kParticleShapeCount; ++shape) {
        // Entries that already have a texture are skipped, so a repeated call builds only what is
        // absent.
        if (g_ShapeTextures[shape] >= 0) continue;
        const std::vector<uint8_t> pixels = ShapePixels(shape);
        g_ShapeTextures[shape] = Texture_CreateFromPixels(kShapeEdge, kShapeEdge, pixels.data());
        // Taken from the very pixels of the texture, so the outline cannot drift from what is
        // drawn.
        g_ShapeOutlines[shape] = OutlineOf(pixels);
    }
}

// Puts both tables back to their starting state, so a second call frees nothing and
// Particle_CreateShapeTextures can build everything again.
void Particle_FreeShapeTextures() {
    for (int32_t& texture : g_ShapeTextures) {
        if (texture >= 0) Texture_Free(texture);
        texture = -1;
    }
    for (ShapeOutline& outline : g_ShapeOutlines) outline = ShapeOutline{};
}
