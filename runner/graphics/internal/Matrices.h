// Matrix and vector arithmetic of the 3D layer beyond what the view code needs:
// rotations, translations, scales, the field-of-view perspective, the built
// transform of matrix_build and the six frustum planes. Row-major 4 x 4
// floats used with row vectors (translation in elements 12 to 14),
// left-handed; angles in degrees unless the name says radians.
#pragma once

#include "graphics/Transforms.h"

// pi / 180 in single precision, the degree factor of every rotation.
inline constexpr double kDegreesToRadians3D = 0.01745329238474369;

// v / |v| in single precision; a zero vector is left as it is.
void Vec3_Normalise(float v[3]);
void Vec3_NormaliseTo(const float v[3], float out[3]);

Matrix4 Matrix_Translation(float x, float y, float z);
Matrix4 Matrix_Scaling(float x, float y, float z);
Matrix4 Matrix_RotationX(float degrees);
Matrix4 Matrix_RotationY(float degrees);
Matrix4 Matrix_RotationZ(float degrees);
// About an axis (normalised here); callers pass the negated angle so that a
// positive angle about (0, 0, 1) turns as Matrix_RotationZ does.
Matrix4 Matrix_RotationAxis(const float axis[3], float degrees);
Matrix4 Matrix_PerspectiveFov(float fovRadians, float aspect, float nearZ, float farZ);
// Rotations a, b, c (radians) about x, y, z, then the scale, then the translation.
Matrix4 Matrix_Build(float x, float y, float z, float a, float b, float c, float sx, float sy, float sz);
// (x, y, z, 1) x m, without the division by w.
void Matrix_TransformPoint(const Matrix4& m, float v[3]);

// Left, right, top, bottom, near, far planes {a, b, c, d}.
struct FrustumPlanes {
    float planes[6][4];
};
FrustumPlanes Frustum_Build(const Matrix4& combined);
// False when the sphere lies wholly outside one of the planes.
bool Frustum_TestSphere(const FrustumPlanes& frustum, float x, float y, float z, float radius);
