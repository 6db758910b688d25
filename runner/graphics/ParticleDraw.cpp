// Drawing particle systems: shape particles batch as textured quads on the 14
// built-in shape textures; sprite particles go through the sprite hook.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/DrawState.h"
#include "graphics/ParticleSystems.h"
#include "graphics/RenderStateCache.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr int32_t kShapeEdge = 64;
int32_t g_ShapeTextures[kParticleShapeCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Coverage 0..1 of the shape at (x, y), both in -1..1 from the centre.
float ShapeCoverage(int32_t shape, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    const float angle = std::atan2(y, x);
    switch (shape) {
        case 0: return std::fabs(x) < 0.07f && std::fabs(y) < 0.07f ? 1.0f : 0.0f;       // pixel
        case 1: return std::clamp((1.0f - r) * 16.0f, 0.0f, 1.0f);                      // disk
        case 2: return std::max(std::fabs(x), std::fabs(y)) < 0.9f ? 1.0f : 0.0f;       // square
        case 3: return std::fabs(y) < 0.06f && std::fabs(x) < 0.95f ? 1.0f : 0.0f;      // line
        case 4: return r < 0.35f + 0.6f * std::pow(std::fabs(std::cos(2.5f * angle)), 6.0f) ? 1.0f : 0.0f;  // star
        case 5: return std::fabs(r - 0.85f) < 0.08f ? 1.0f : 0.0f;                      // circle
        case 6: return std::clamp(1.0f - std::fabs(r - 0.7f) * 5.0f, 0.0f, 1.0f);        // ring
        case 7: return r < 1.0f ? std::sqrt(1.0f - r * r) : 0.0f;                        // sphere
        case 8: return std::clamp(1.0f - r, 0.0f, 1.0f) * std::clamp(1.0f - r, 0.0f, 1.0f);  // flare
        case 9: return std::clamp(1.0f - (std::fabs(x) + std::fabs(y)) * 1.2f, 0.0f, 1.0f) +  // spark
                       (std::min(std::fabs(x), std::fabs(y)) < 0.03f && r < 1.0f ? 1.0f - r : 0.0f);
        case 10: return std::clamp((1.0f - r) * (0.75f + 0.25f * std::sin(7.0f * angle)), 0.0f, 1.0f);  // explosion
        case 11: return std::clamp((1.0f - r) * (0.6f + 0.4f * std::sin(3.0f * x + 5.0f * y)), 0.0f, 1.0f);  // cloud
        case 12: return std::clamp((1.0f - r) * 0.6f, 0.0f, 1.0f);                        // smoke
        default: {                                                                         // snow: six arms
            const float arm = std::fabs(std::sin(3.0f * angle));
            return r < 0.95f && arm * r < 0.06f ? 1.0f : (r < 0.15f ? 1.0f : 0.0f);
        }
    }
}

std::vector<uint8_t> ShapePixels(int32_t shape) {
    std::vector<uint8_t> pixels(kShapeEdge * kShapeEdge * 4, 0xFF);
    for (int32_t row = 0; row < kShapeEdge; ++row) {
        for (int32_t col = 0; col < kShapeEdge; ++col) {
            const float x = (col + 0.5f) / (kShapeEdge / 2.0f) - 1.0f, y = (row + 0.5f) / (kShapeEdge / 2.0f) - 1.0f;
            const float a = std::clamp(ShapeCoverage(shape, x, y), 0.0f, 1.0f);
            pixels[(row * kShapeEdge + col) * 4 + 3] = static_cast<uint8_t>(a * 255.0f);
        }
    }
    return pixels;
}

float DrawWiggle(int32_t age, int32_t seed, int32_t seedFactor) {
    const int64_t p = (static_cast<int64_t>(age) + static_cast<int64_t>(seedFactor) * seed) % 16;
    float u = static_cast<float>(p) * 0.25f;
    if (u > 2.0f) u = 4.0f - u;
    return u - 1.0f;
}

uint32_t DeviceColour(uint32_t colour, float alpha) {
    const float scaled = alpha * 255.0f;
    const uint32_t a = scaled > 255.0f ? 255u : (scaled < 0.0f ? 0u : static_cast<uint32_t>(scaled));
    return (a << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void DrawShapeQuad(const DeviceTexture* texture, const ParticleSystem& system, const ParticleType& type,
                   const Particle& p, float angle, float size) {
    auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, 6));
    if (v == nullptr) return;
    const float X = std::trunc(p.x + system.x), Y = std::trunc(p.y + system.y);
    const float sx = type.xScale * size, sy = type.yScale * size;
    float dx[4] = {-32 * sx, 32 * sx, 32 * sx, -32 * sx};
    float dy[4] = {-32 * sy, -32 * sy, 32 * sy, 32 * sy};
    if (std::fabs(angle) >= 0.01f) {
        const float a = angle * 0.017453292f, c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i) {
            const float ox = dx[i], oy = dy[i];
            dx[i] = ox * c + oy * s;
            dy[i] = -ox * s + oy * c;
        }
    }
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    const uint32_t colour = DeviceColour(p.colour, p.alpha);
    const float z = Draw_State().depth;
    for (int i = 0; i < 6; ++i) {
        const int c = kCorner[i];
        v[i] = Vertex24{X + dx[c], Y + dy[c], z, colour, kU[c], kV[c]};
    }
}

// Draws one particle; false ends the walk.
bool DrawParticle(const ParticleSystem& system, const Particle& p, bool& additiveOn) {
    if (p.life < 1) return false;
    const ParticleType* type = ParticleType_Get(p.type);
    if (type == nullptr) return true;  // its type was destroyed: the next update removes it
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
    const float angleFactor = DrawWiggle(p.age, p.seed, 2), sizeFactor = DrawWiggle(p.age, p.seed, 1);
    const float angle = (type->orientationRelative ? p.direction + p.angle : p.angle) + type->orientationWiggle * angleFactor;
    const float size = p.size + type->sizeWiggle * sizeFactor;
    if (type->additive != additiveOn) {
        Graphics_SetBlendMode(type->additive ? 1 : 0);
        additiveOn = type->additive;
    }
    if (texture != nullptr) {
        DrawShapeQuad(texture, system, *type, p, angle, size);
        return true;
    }
    int32_t frame = p.startFrame;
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
    bool additiveOn = false;
    const int32_t count = static_cast<int32_t>(system->particles.size());
    for (int32_t n = 0; n < count; ++n) {
        const int32_t i = system->oldestFirst ? n : count - 1 - n;
        if (!DrawParticle(*system, system->particles[i], additiveOn)) break;
    }
    Graphics_SetBlendMode(0);
    Graphics_SetInterpolation(interpolation);
}

void Particle_CreateShapeTextures() {
    for (int32_t shape = 0; shape < kParticleShapeCount; ++shape) {
        if (g_ShapeTextures[shape] >= 0) continue;
        const std::vector<uint8_t> pixels = ShapePixels(shape);
        g_ShapeTextures[shape] = Texture_CreateFromPixels(kShapeEdge, kShapeEdge, pixels.data());
    }
}

void Particle_FreeShapeTextures() {
    for (int32_t& texture : g_ShapeTextures) {
        if (texture >= 0) Texture_Free(texture);
        texture = -1;
    }
}
