// The transform state of the device: view, projection and world matrices (4 x 4
// floats, row-major, row vectors), the viewport and the current 2D view. The
// stored projection carries a half-pixel shift, so positions name pixel
// centres the classic way; the device (whose pixel centres sit at +0.5) gets
// the unshifted one, so both draw an integer-aligned quad onto exactly its pixels.
#pragma once

#include <cstdint>

enum MatrixSlot : int32_t { kMatrixView = 0, kMatrixProjection = 1, kMatrixWorld = 2 };

struct Matrix4 {
    float m[16];
};

Matrix4 Matrix_Identity();
Matrix4 Matrix_Multiply(const Matrix4& a, const Matrix4& b);
Matrix4 Matrix_LookAt(const float eye[3], const float at[3], const float up[3]);
Matrix4 Matrix_Ortho(float width, float height, float nearZ, float farZ);
// The left-handed perspective of a view volume width x height at the near plane.
Matrix4 Matrix_Perspective(float width, float height, float nearZ, float farZ);

// Copies slot 0 view, 1 projection or 2 world.
void Graphics_GetMatrix(int32_t slot, float out[16]);
// The matrices a shader gets: view, projection, world, world-view and
// world-view-projection, with the projection the device gets.
void Graphics_GetShaderMatrices(float out[5][16]);
// Only with a device: flushes, stores, and sends the matrix.
void Graphics_SetMatrix(int32_t slot, const float matrix[16]);
void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void Graphics_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// A room rectangle and angle (degrees) as the look-at view and orthographic
// projection (perspective in 3D mode with the perspective flag set).
void View_SetProjection(float x, float y, float width, float height, float angle);
// The room rectangle the current view covers.
void View_GetBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The x, y, width, height and angle last given to View_SetProjection.
void View_GetView(float out[5]);
// Sets the view bounds directly (room drawing's views and the GUI pass).
void View_SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The cull bounds: the view bounds carried back through the inverse world
// matrix, recomputed only after the world matrix or the view changed.
void View_MarkCullBoundsDirty();
void View_UpdateCullBounds();
void View_GetCullBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The cull bounds made current (left, top, right, bottom): one call for a
// drawer that culls every sprite.
const int32_t* View_CurrentCullBounds();
// While a custom projection is set, sprites are not culled.
bool Graphics_IsCustomProjection();
void Graphics_SetCustomProjection(bool on);
// The inverse by cofactors; false (matrix unchanged) when it is singular.
bool Matrix_Inverse(Matrix4* matrix);
// The half-pixel flag (a drawn clear turns it off while it draws).
void Graphics_SetHalfPixel(bool on);
// Back to the start values (device creation, tests).
void Transforms_Reset();
