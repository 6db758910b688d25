// The projections and world transforms game code sets in 3D: look-at views,
// field-of-view, orthographic and perspective projections of a room
// rectangle, and the set and add forms of the world transform. Each stores its
// matrices through Graphics_SetMatrix; world changes also mark the cull bounds.
#pragma once

#include "graphics/Transforms.h"

void Graphics_SetLookAt(const float from[3], const float to[3], const float up[3]);
void Graphics_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angleDegrees,
                               float aspect, float nearZ, float farZ);
void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angleDegrees);
void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angleDegrees);

// world := m (set) or world := world x m (add: m applies after what is there).
void World_Set(const Matrix4& m);
void World_Add(const Matrix4& m);
Matrix4 World_Get();
// (x, y, z, 1) x world in place.
void Graphics_TransformVertex(float v[3]);
