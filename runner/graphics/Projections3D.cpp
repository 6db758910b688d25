/*
 * Builds view, projection and world matrices and stores them through Graphics_SetMatrix. The
 * projection functions set the view first, then the depth range in the shared drawing flags, then
 * the projection matrix. Changes to view or world also mark the cull bounds dirty, so bounds
 * worked out from the old matrices are not kept.
 */
#include "graphics/internal/Projections3D.h"

#include <cmath>

#include "graphics/internal/Matrices.h"
#include "graphics/RenderStateCache.h"

namespace {

// Multiplies the projection height; nothing changes it.
constexpr float kVerticalFlip = 1.0f;
constexpr float kViewNear = 1.0f;
constexpr float kViewFar = 32000.0f;

void SetDepthRange(float nearZ, float farZ, bool orthographic) {
    DrawingFlags& flags = Graphics_DrawingFlags();
    flags.nearZ = nearZ;
    flags.farZ = farZ;
    flags.orthographic = orthographic;
}

// The look-at view of a room rectangle's centre from `distance` in front of it.
void SetRectangleView(float x, float y, float width, float height, float angleDegrees, float distance) {
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    // The angle is negated and turned into radians: 0 degrees gives the up vector (0, 1, 0), 90
    // degrees gives about (-1, 0, 0).
    const auto r = static_cast<float>(-angleDegrees * 3.1415927410125732 / 180.0);
    const float eye[3] = {cx, cy, -distance};
    const float at[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    Graphics_SetLookAt(eye, at, up);
}

}  // namespace

void Graphics_SetLookAt(const float from[3], const float to[3], const float up[3]) {
    const Matrix4 view = Matrix_LookAt(from, to, up);
    Graphics_SetMatrix(kMatrixView, view.m);
    View_MarkCullBoundsDirty();
}

void Graphics_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angleDegrees,
                               float aspect, float nearZ, float farZ) {
    Graphics_SetLookAt(from, to, up);
    SetDepthRange(nearZ, farZ, false);
    const auto fov = static_cast<float>(angleDegrees * kDegreesToRadians3D * kVerticalFlip);
    const Matrix4 projection = Matrix_PerspectiveFov(fov, aspect * kVerticalFlip, nearZ, farZ);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
    Graphics_SetCustomProjection(false);
}

void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angleDegrees) {
    // From 16000 in front, the depth range 1 to 32000 covers z from -15999 to 16000, so the plane
    // z = 0 lies in its middle.
    SetRectangleView(x, y, width, height, angleDegrees, 16000.0f);
    SetDepthRange(kViewNear, kViewFar, true);
    const Matrix4 projection = Matrix_Ortho(width, -height * kVerticalFlip, kViewNear, kViewFar);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
    Graphics_SetCustomProjection(true);
}

void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angleDegrees) {
    SetRectangleView(x, y, width, height, angleDegrees, width);
    SetDepthRange(kViewNear, kViewFar, false);
    // The eye stands one width away and the near plane is 1 wide at distance 1, so the rectangle
    // just fills the view at z = 0. For 640 by 480 the near plane is 1 by 0.75, which grows to 640
    // by 480 at distance 640. The width must not be zero.
    const Matrix4 projection = Matrix_Perspective(1.0f, (height / width) * kVerticalFlip, kViewNear, kViewFar);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
    Graphics_SetCustomProjection(false);
}

void World_Set(const Matrix4& m) {
    Graphics_SetMatrix(kMatrixWorld, m.m);
    View_MarkCullBoundsDirty();
}

// The current world is the left operand; swapping the two would change the result, as matrix
// products do not commute.
void World_Add(const Matrix4& m) { World_Set(Matrix_Multiply(World_Get(), m)); }

Matrix4 World_Get() {
    Matrix4 world{};
    Graphics_GetMatrix(kMatrixWorld, world.m);
    return world;
}

void Graphics_TransformVertex(float v[3]) { Matrix_TransformPoint(World_Get(), v); }
