/*
 * Gives effects sprite and room values, with fallbacks when the sprite or room is missing, and
 * draws particle systems between a room's instances and tiles. The caller keeps one depth cursor
 * through the drawing of a room. Before each item, the systems that come first are drawn and the
 * cursor moves down past them, so items must arrive in falling depth order.
 */
#include "world/ParticleLink.h"

#include <algorithm>

#include "graphics/DrawState.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "resources/Sprite.h"
#include "world/BuiltinVariableServices.h"
#include "world/Room.h"
#include "resources/SpriteDraw.h"

namespace {

constexpr float kLargestContentDepth = 11000.0f;
constexpr float kLastSystemDepth = -1e8f;

}  // namespace

int32_t ParticleLink_SpriteFrames(int32_t sprite) {
    const CSprite* found = Sprite_Get(sprite);
    return found == nullptr ? -1 : found->frameCount;
}

void ParticleLink_DrawSpriteFrame(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale, float angle,
                     uint32_t colour, float alpha) {
    if (CSprite* found = Sprite_Get(sprite)) SpriteDraw(found, frame, x, y, xScale, yScale, angle, colour, alpha);
}

double ParticleLink_RoomWidth() { return Run_Room != nullptr ? Run_Room->width : 0.0; }
double ParticleLink_RoomHeight() { return Run_Room != nullptr ? Run_Room->height : 0.0; }
double ParticleLink_RoomSpeed() { return Run_Room != nullptr ? Run_Room->speed : 30.0; }
double ParticleLink_FramesPerSecond() { return g_FrameStatistics.fps; }

void ParticleLink_DrawSystemsDownTo(float* nextDepth, float itemDepth, bool andAt) {
    const auto comesFirst = [itemDepth, andAt](float depth) {
        return depth > kLastSystemDepth && (depth > itemDepth || (andAt && depth == itemDepth));
    };
    while (comesFirst(*nextDepth)) {
        // Only the depth given to the graphics state is capped: a system at 20000 is drawn at
        // 11000 but still looked up under 20000.
        Graphics_SetDepth(std::min(*nextDepth, kLargestContentDepth));
        ParticleSystem_DrawAtDepth(*nextDepth);
        *nextDepth = ParticleSystem_NextDepthBelow(*nextDepth);
    }
}
