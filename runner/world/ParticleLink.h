// Joins the particle module to the world: sprite drawing and the current room
// for effects (the app's wiring installs these), and the systems drawn among
// instances and tiles.
#pragma once

#include <cstdint>

// A sprite's frame count (-1: no such sprite), and one frame drawn.
int32_t ParticleLink_SpriteFrames(int32_t sprite);
void ParticleLink_DrawSpriteFrame(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale,
                                  float angle, uint32_t colour, float alpha);
// The room in play's size and speed (0, 0 and 30 without one), and the frame rate.
double ParticleLink_RoomWidth();
double ParticleLink_RoomHeight();
double ParticleLink_RoomSpeed();
double ParticleLink_FramesPerSecond();

// The link of room drawing: systems drawn among instances and tiles, from
// *nextDepth down to those above itemDepth (andAt: also those at it).
void ParticleLink_DrawSystemsDownTo(float* nextDepth, float itemDepth, bool andAt);
// Asked before every instance and tile: whether a system comes first is
// answered here, without a call. At equal depths systems come after an
// instance and before a tile.
inline void ParticleLink_DrawDownTo(float* nextDepth, float itemDepth) {
    if (*nextDepth > itemDepth) ParticleLink_DrawSystemsDownTo(nextDepth, itemDepth, false);
}
inline void ParticleLink_DrawDownToAndAt(float* nextDepth, float itemDepth) {
    if (*nextDepth >= itemDepth) ParticleLink_DrawSystemsDownTo(nextDepth, itemDepth, true);
}
