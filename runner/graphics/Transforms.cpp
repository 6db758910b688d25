/*
 * Holds the current matrices, viewport and view rectangle in one shared state and passes changes
 * on to the render device. View_SetProjection turns a room rectangle and angle into a view and a
 * projection matrix, and both go through Graphics_SetMatrix, which flushes, stores, rebuilds the
 * products and sends. Cull bounds are worked out lazily: a new world matrix or new bounds only set
 * a dirty flag. The viewport has to be set before the projection, since the half-pixel shift is
 * taken from its size at that moment.
 */
#include "graphics/Transforms.h"


#include <cmath>
#include <cstring>

#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"

namespace {

constexpr double kDegreesToRadians = 0.01745329238474369;

struct TransformState {
    // Entries 0 to 2 follow MatrixSlot; 3 is world * view and 4 is that times the shifted
    // projection. All start as zeros, not as identity.
    Matrix4 matrices[5];
    // The projection as it was passed in, without the half-pixel shift.
    Matrix4 deviceProjection;
    // The negative start size keeps Graphics_SetMatrix from shifting a projection before a
    // viewport is known.
    int32_t viewport[4] = {-1, -1, -1, -1};
    float view[5] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    int32_t bounds[4] = {0, 0, 0, 0};
    int32_t cullBounds[4] = {0, 0, 0, 0};
    bool cullBoundsDirty = true;
    bool customProjection = false;
    bool halfPixel = true;
};

TransformState g_Transforms;

void Normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN.
    if (length == 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// `out` must not be `a` or `b`: its first element is written before the inputs are fully read.
void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TransformSlot DeviceSlot(int32_t slot) {
    switch (slot) {
        case kMatrixView:
            return TransformSlot::View;
        case kMatrixProjection:
            return TransformSlot::Projection;
        default:
            return TransformSlot::World;
    }
}

// Finds the upright rectangle around the view after turning it about its centre. The casts cut
// towards zero.
void ComputeBounds(float x, float y, float w, float h, float angle) {
    g_Transforms.cullBoundsDirty = true;
    int32_t* b = g_Transforms.bounds;
    // An unturned view is widened by just under a pixel on each side, so that partly covered
    // pixels count: x = 10, w = 100 gives 9 and 110.
    if (std::fabs(angle) < 0.001f) {
        b[0] = static_cast<int32_t>(x - 0.999f);
        b[1] = static_cast<int32_t>(y - 0.999f);
        b[2] = static_cast<int32_t>(x + w + 0.999f);
        b[3] = static_cast<int32_t>(y + h + 0.999f);
        return;
    }
    const float a = static_cast<float>(angle * kDegreesToRadians);
    const float s = std::fabs(std::sin(a));
    const float c = std::fabs(std::cos(a));
    // Extents of the turned rectangle; the absolute sine and cosine make them hold for any
    // quadrant. At 90 degrees, 200 x 100 becomes about 100 x 200, so the left edge moves in by 50
    // and the top edge up by 50.
    const float W = c * w + s * h;
    const float H = s * w + c * h;
    b[0] = static_cast<int32_t>((w - W) * 0.5f + x);
    b[1] = static_cast<int32_t>((h - H) * 0.5f + y);
    b[2] = static_cast<int32_t>((W + w) * 0.5f + x);
    b[3] = static_cast<int32_t>((H + h) * 0.5f + y);
}

}  // namespace

Matrix4 Matrix_Identity() {
    Matrix4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// With row vectors `a` applies first: world times view takes a point through the world matrix,
// then the view.
Matrix4 Matrix_Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    }
    return r;
}

// Builds left-handed axes: z runs from the eye to the target, x is up cross z, and y is z cross x,
// which needs no scaling because both are unit length and perpendicular. `up` must not be parallel
// to the viewing direction, or x and y come out zero.
Matrix4 Matrix_LookAt(const float eye[3], const float at[3], const float up[3]) {
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    Normalise(z);
    float x[3];
    Cross(up, z, x);
    Normalise(x);
    float y[3];
    Cross(z, x, y);
    Matrix4 r{};
    for (int i = 0; i < 3; ++i) {
        r.m[i * 4 + 0] = x[i];
        r.m[i * 4 + 1] = y[i];
        r.m[i * 4 + 2] = z[i];
    }
    // The last row moves the eye to the origin, measured along the new axes.
    r.m[12] = -Dot(x, eye);
    r.m[13] = -Dot(y, eye);
    r.m[14] = -Dot(z, eye);
    r.m[15] = 1.0f;
    return r;
}

// Maps depth nearZ to 0 and farZ to 1. Width and height must not be zero; a negative height flips
// y.
Matrix4 Matrix_Ortho(float width, float height, float nearZ, float farZ) {
    Matrix4 r{};
    r.m[0] = 2.0f / width;
    r.m[5] = 2.0f / height;
    r.m[10] = 1.0f / (farZ - nearZ);
    r.m[14] = nearZ / (nearZ - farZ);
    r.m[15] = 1.0f;
    return r;
}

Matrix4 Matrix_Perspective(float width, float height, float nearZ, float farZ) {
    Matrix4 r{};
    r.m[0] = 2.0f * nearZ / width;
    r.m[5] = 2.0f * nearZ / height;
    r.m[10] = farZ / (farZ - nearZ);
    // Copies the view depth into w, so the later divide by w shrinks distant points; depth then
    // runs from 0 at nearZ to 1 at farZ.
    r.m[11] = 1.0f;
    r.m[14] = nearZ * farZ / (nearZ - farZ);
    return r;
}

// A slot out of range leaves `out` untouched.
void Graphics_GetMatrix(int32_t slot, float out[16]) {
    if (slot < 0 || slot > 2) return;
    std::memcpy(out, g_Transforms.matrices[slot].m, sizeof(float) * 16);
}

void Graphics_GetShaderMatrices(float out[5][16]) {
    const Matrix4& world = g_Transforms.matrices[kMatrixWorld];
    const Matrix4& view = g_Transforms.matrices[kMatrixView];
    const Matrix4 worldView = Matrix_Multiply(world, view);
    // Multiplied afresh because matrices[4] contains the shifted projection, not the one the
    // device gets.
    const Matrix4 all = Matrix_Multiply(worldView, g_Transforms.deviceProjection);
    const Matrix4* order[5] = {&view, &g_Transforms.deviceProjection, &world, &worldView, &all};
    for (int32_t i = 0; i < 5; ++i) std::memcpy(out[i], order[i]->m, sizeof(float) * 16);
}

void Graphics_SetMatrix(int32_t slot, const float matrix[16]) {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr || slot < 0 || slot > 2) return;
    // Must come before the store: vertices already batched belong to the old matrix.
    GraphicsFlush();
    Matrix4& stored = g_Transforms.matrices[slot];
    std::memcpy(stored.m, matrix, sizeof(float) * 16);
    if (slot == kMatrixWorld) g_Transforms.cullBoundsDirty = true;
    if (slot == kMatrixProjection) {
        g_Transforms.deviceProjection = stored;
        // Clip space is 2 wide, so half a pixel is 1 / width: at 640 x 480 x moves by -1/640 and y
        // by +1/480, which is left and up. A later viewport change does not redo this shift.
        if (g_Transforms.halfPixel && g_Transforms.viewport[2] > 0 && g_Transforms.viewport[3] > 0) {
            stored.m[12] = static_cast<float>(stored.m[12] - 1.0 / g_Transforms.viewport[2]);
            stored.m[13] = static_cast<float>(stored.m[13] + 1.0 / g_Transforms.viewport[3]);
        }
    }
    // Both products are rebuilt whichever slot changed, so they never lag behind their factors.
    g_Transforms.matrices[3] = Matrix_Multiply(g_Transforms.matrices[kMatrixWorld], g_Transforms.matrices[kMatrixView]);
    g_Transforms.matrices[4] = Matrix_Multiply(g_Transforms.matrices[3], g_Transforms.matrices[kMatrixProjection]);
    const float* sent = slot == kMatrixProjection ? g_Transforms.deviceProjection.m : stored.m;
    device->SetTransform(DeviceSlot(slot), sent);
    Shader_OnMatrixChanged();
    if (slot == kMatrixProjection) Graphics_ApplyFogRange();
}

void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return;
    // Batched vertices are drawn with the old viewport first.
    GraphicsFlush();
    g_Transforms.viewport[0] = x;
    g_Transforms.viewport[1] = y;
    g_Transforms.viewport[2] = width;
    g_Transforms.viewport[3] = height;
    device->SetViewport(x, y, width, height, 0.0f, 1.0f);
}

void Graphics_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = g_Transforms.viewport[0];
    *y = g_Transforms.viewport[1];
    *width = g_Transforms.viewport[2];
    *height = g_Transforms.viewport[3];
}

// The view and bounds are recorded even without a device, while the matrices then stay as they
// were. Width and height must not be zero, as the projections divide by them.
void View_SetProjection(float x, float y, float width, float height, float angle) {
    float* view = g_Transforms.view;
    view[0] = x;
    view[1] = y;
    view[2] = width;
    view[3] = height;
    view[4] = angle;
    ComputeBounds(x, y, width, height, angle);
    const float cx = x + width / 2.0f;
    const float cy = y + height / 2.0f;
    const float r = static_cast<float>(-angle * kDegreesToRadians);
    // Turning the up vector by the negated angle rolls the camera about the view's centre; angle 0
    // gives (0, 1, 0).
    const float up[3] = {std::sin(r), std::cos(r), 0.0f};
    const float at[3] = {cx, cy, 0.0f};
    DrawingFlags& flags = Graphics_DrawingFlags();
    flags.nearZ = 1.0f;
    flags.farZ = 32000.0f;
    // In 3D mode with perspective the eye stands back by the view's width, so
    // that the plane z = 0 fills the port exactly.
    const bool perspective = flags.mode3D && flags.perspective;
    flags.orthographic = !perspective;
    const float eye[3] = {cx, cy, perspective ? -width : -16000.0f};
    const Matrix4 viewMatrix = Matrix_LookAt(eye, at, up);
    // For a 640 x 480 view in perspective the x and y scales are 2 and 2.667; the right edge, 320
    // from the centre at depth 640, lands at 2 * 320 / 640 = 1. In 2D the negative height makes y
    // grow down the screen.
    const Matrix4 projection = perspective ? Matrix_Perspective(1.0f, height / width, 1.0f, 32000.0f)
                                           : Matrix_Ortho(width, flags.mode3D ? height : -height, 1.0f, 32000.0f);
    Graphics_SetMatrix(kMatrixView, viewMatrix.m);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
}

void View_GetBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    *left = g_Transforms.bounds[0];
    *top = g_Transforms.bounds[1];
    *right = g_Transforms.bounds[2];
    *bottom = g_Transforms.bounds[3];
}

// Takes effect at the next projection set; the stored one is not changed.
void Graphics_SetHalfPixel(bool on) { g_Transforms.halfPixel = on; }

// Sends nothing to the device, so matrices and viewport must be set again afterwards.
void Transforms_Reset() { g_Transforms = TransformState{}; }

// Leaves the view that View_GetView returns as it was.
void View_SetBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    g_Transforms.bounds[0] = left;
    g_Transforms.bounds[1] = top;
    g_Transforms.bounds[2] = right;
    g_Transforms.bounds[3] = bottom;
    g_Transforms.cullBoundsDirty = true;
}

void View_MarkCullBoundsDirty() { g_Transforms.cullBoundsDirty = true; }

void View_UpdateCullBounds() {
    if (!g_Transforms.cullBoundsDirty) return;
    // Works on a copy, so the stored world matrix is kept.
    Matrix4 m = g_Transforms.matrices[kMatrixWorld];
    Matrix_Inverse(&m);
    const int32_t* b = g_Transforms.bounds;
    // All four corners are needed, since under a rotation any of them can become an extreme. With
    // a world matrix that moves x by 100, bounds of 0 to 640 become -100 to 540.
    const int32_t corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
    int32_t* c = g_Transforms.cullBounds;
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0], y = corners[i][1];
        const auto tx = static_cast<int32_t>(x * m.m[0] + y * m.m[4] + m.m[12]);
        const auto ty = static_cast<int32_t>(x * m.m[1] + y * m.m[5] + m.m[13]);
        // The first corner overwrites the old bounds; the others only widen them.
        if (i == 0 || tx < c[0]) c[0] = tx;
        if (i == 0 || ty < c[1]) c[1] = ty;
        if (i == 0 || tx > c[2]) c[2] = tx;
        if (i == 0 || ty > c[3]) c[3] = ty;
    }
    g_Transforms.cullBoundsDirty = false;
}

// Does not refresh: call View_UpdateCullBounds first if the world matrix or bounds may have
// changed.
void View_GetCullBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    *left = g_Transforms.cullBounds[0];
    *top = g_Transforms.cullBounds[1];
    *right = g_Transforms.cullBounds[2];
    *bottom = g_Transforms.cullBounds[3];
}

// The pointer leads into the shared state, so its values change with the next update; copy them to
// keep them.
const int32_t* View_CurrentCullBounds() {
    View_UpdateCullBounds();
    return g_Transforms.cullBounds;
}

bool Graphics_IsCustomProjection() { return g_Transforms.customProjection; }

// Stores the flag alone; no matrix changes, and View_SetProjection does not clear it.
void Graphics_SetCustomProjection(bool on) { g_Transforms.customProjection = on; }

bool Matrix_Inverse(Matrix4* matrix) {
    const float* a = matrix->m;
    // The cofactors go into a separate array because each one reads the original elements, and a
    // singular matrix must stay unchanged.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row with cofactors already found. For a diagonal of 2, 4, 1, 1,
    // inv[0] is 4 and the determinant 8, so the first element becomes 0.5.
    const float determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // NaN needs its own test, as it compares unequal to zero.
    if (determinant == 0.0f || std::isnan(determinant)) return false;
    for (int i = 0; i < 16; ++i) matrix->m[i] = inv[i] / determinant;
    return true;
}

// Gives five times -1 until a view has been set.
void View_GetView(float out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = g_Transforms.view[i];
}
