// Joins the particle module to the world: the action built-ins' particle
// layer, sprite drawing and the current room for effects.
#pragma once

// Empties the module and installs every link (start-up; tests call it too).
void ParticleLink_Install();
// The link of room drawing: systems drawn among instances and tiles.
void ParticleLink_DrawSystemsDownTo(float* nextDepth, float itemDepth);
// Asked before every instance and tile: whether a system comes first is
// answered here, without a call.
inline void ParticleLink_DrawDownTo(float* nextDepth, float itemDepth) {
    if (*nextDepth > itemDepth) ParticleLink_DrawSystemsDownTo(nextDepth, itemDepth);
}
