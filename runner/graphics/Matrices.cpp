/*
 * Builds the 4x4 matrices of the 3D code and the view frustum used to cull spheres. Matrices are
 * sixteen floats in row order applied to row vectors, so a point is multiplied from the left and
 * the translation sits in cells 12 to 14. The builders return new values and share no state.
 * Frustum_Build turns a combined matrix into six unit planes facing inwards, which
 * Frustum_TestSphere then relies on to compare distances with a radius.
 */
#include "graphics/internal/Matrices.h"

#include <cmath>

namespace {

float Radians(float degrees) { return static_cast<float>(degrees * kDegreesToRadians3D); }

}  // namespace

// Input and output may be the same array, because the length is worked out before the first write
// and each component is read just before it is replaced.
void Vec3_Normalise(float v[3]) { Vec3_NormaliseTo(v, v); }

void Vec3_NormaliseTo(const float v[3], float out[3]) {
    const float squares = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero vector has no direction, so it is passed on unchanged rather than divided by zero.
    if (squares == 0.0f) {
        for (int i = 0; i < 3; ++i) out[i] = v[i];
        return;
    }
    const float reciprocal = 1.0f / std::sqrt(squares);
    for (int i = 0; i < 3; ++i) out[i] = v[i] * reciprocal;
}

Matrix4 Matrix_Translation(float x, float y, float z) {
    Matrix4 r = Matrix_Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix4 Matrix_Scaling(float x, float y, float z) {
    Matrix4 r = Matrix_Identity();
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

namespace {

// The identity turned in the plane of axes i and j: c on both diagonal cells,
// -s at (i, j) and s at (j, i).
Matrix4 PlaneRotation(float degrees, int i, int j) {
    const float a = Radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    Matrix4 r = Matrix_Identity();
    r.m[i * 4 + i] = c;
    r.m[i * 4 + j] = -s;
    r.m[j * 4 + i] = s;
    r.m[j * 4 + j] = c;
    return r;
}

}  // namespace

// The axis pairs run in a cycle (1,2), (2,0), (0,1), which gives the three turns the same sense.
// Swapping a pair would reverse that turn.
Matrix4 Matrix_RotationX(float degrees) { return PlaneRotation(degrees, 1, 2); }
Matrix4 Matrix_RotationY(float degrees) { return PlaneRotation(degrees, 2, 0); }
Matrix4 Matrix_RotationZ(float degrees) { return PlaneRotation(degrees, 0, 1); }

Matrix4 Matrix_RotationAxis(const float axis[3], float degrees) {
    float n[3];
    Vec3_NormaliseTo(axis, n);
    const float a = Radians(degrees);
    const float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = n[0], y = n[1], z = n[2];
    Matrix4 r = Matrix_Identity();
    r.m[0] = x * x * t + c;
    // The sine terms have the opposite sign to PlaneRotation: 90 degrees about (0, 0, 1) takes (1,
    // 0, 0) to (0, 1, 0), while Matrix_RotationZ(90) takes it to (0, -1, 0).
    r.m[1] = x * y * t + s * z;
    r.m[2] = x * z * t - s * y;
    r.m[4] = x * y * t - s * z;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + s * x;
    r.m[8] = x * z * t + s * y;
    r.m[9] = y * z * t - s * x;
    r.m[10] = z * z * t + c;
    return r;
}

Matrix4 Matrix_PerspectiveFov(float fovRadians, float aspect, float nearZ, float farZ) {
    const float ys = 1.0f / std::tan(fovRadians / 2.0f);
    Matrix4 r{};
    r.m[0] = ys / aspect;
    r.m[5] = ys;
    // Depth comes out as 0 at nearZ and 1 at farZ once divided by w, which cell 11 sets to the
    // view z. With planes 1 and 101 the cells are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives
    // 101 / 101 = 1. The two planes must differ.
    r.m[10] = farZ / (farZ - nearZ);
    r.m[11] = 1.0f;
    r.m[14] = -nearZ * farZ / (farZ - nearZ);
    return r;
}

// Angles are in radians here, unlike the degree-based rotations above. For a row vector the order
// is: turn about y by b, about x by a, about z by c, then scale, then move. Each scale multiplies
// a whole column, so it acts along the axes after the turn.
Matrix4 Matrix_Build(float x, float y, float z, float a, float b, float c, float sx, float sy, float sz) {
    const float s1 = std::sin(a), c1 = std::cos(a);
    const float s2 = std::sin(b), c2 = std::cos(b);
    const float s3 = std::sin(c), c3 = std::cos(c);
    Matrix4 r{};
    r.m[0] = (c2 * c3 - s1 * s2 * s3) * sx;
    r.m[1] = (s1 * s2 * c3 + c2 * s3) * sy;
    r.m[2] = -s2 * c1 * sz;
    r.m[4] = -c1 * s3 * sx;
    r.m[5] = c1 * c3 * sy;
    r.m[6] = s1 * sz;
    r.m[8] = (s2 * c3 + s1 * c2 * s3) * sx;
    r.m[9] = (s2 * s3 - s1 * c2 * c3) * sy;
    r.m[10] = c1 * c2 * sz;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    r.m[15] = 1.0f;
    return r;
}

void Matrix_TransformPoint(const Matrix4& m, float v[3]) {
    // The inputs are copied first because v is overwritten while later components still need them.
    // The point counts as having w = 1, and no division by w follows.
    const float x = v[0], y = v[1], z = v[2];
    for (int j = 0; j < 3; ++j) v[j] = x * m.m[j] + y * m.m[4 + j] + z * m.m[8 + j] + m.m[12 + j];
}

FrustumPlanes Frustum_Build(const Matrix4& combined) {
    const float* m = combined.m;
    // Column j of the combined matrix, and the plane column 3 + sign x column j.
    const auto plane = [m](float out[4], int j, float sign) {
        for (int row = 0; row < 4; ++row) out[row] = m[row * 4 + 3] + sign * m[row * 4 + j];
    };
    FrustumPlanes f{};
    plane(f.planes[0], 0, 1.0f);
    plane(f.planes[1], 0, -1.0f);
    plane(f.planes[2], 1, -1.0f);
    plane(f.planes[3], 1, 1.0f);
    // Clip depth starts at 0 and not at -w, so the near plane is column 2 alone, without the w
    // column.
    for (int row = 0; row < 4; ++row) f.planes[4][row] = m[row * 4 + 2];
    plane(f.planes[5], 2, -1.0f);
    for (auto& p : f.planes) {
        // Dividing by the length of the normal makes the plane equation yield a true distance,
        // which the sphere test needs. A plane without a normal is left as it is.
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length == 0.0f) continue;
        for (float& coefficient : p) coefficient /= length;
    }
    return f;
}

bool Frustum_TestSphere(const FrustumPlanes& frustum, float x, float y, float z, float radius) {
    for (const auto& p : frustum.planes) {
        // The sphere is rejected once it lies wholly behind one plane: a distance of -3 with
        // radius 2 gives -1 and fails, with radius 4 it gives 1 and passes. One that only touches
        // passes, and so may one outside near a corner.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + radius < 0.0f) return false;
    }
    return true;
}
