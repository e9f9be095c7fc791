#pragma once
// The matrices of the 3D attitude view, in the conventions of the classic left-handed
// Direct3D-style pipeline the picture is designed for, as plain code without Qt or OpenGL:
//  - row vectors: a point p becomes p * M, and M1 * M2 applies M1 first;
//  - a left-handed space: x to the right, y up, z into the screen;
//  - clip-space depth from 0 (near plane) to w (far plane).
// ToOpenGL is the one place where such a matrix becomes what OpenGL needs; see there.

#include <array>

namespace tarvel::big3d {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 1;
};

// Row-major: m[row][column]; the fourth row holds the translation.
struct Mat4 {
  std::array<std::array<float, 4>, 4> m{};
  static Mat4 Identity();
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Vec4& v, const Mat4& m);  // the row vector v times m

Vec3 vec3(float x, float y, float z);

// Turns by `roll` about z first, then by `pitch` about x, then by `yaw` about y (radians;
// a positive turn is clockwise seen from the positive end of its axis).
Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll);
// The view from `eye` towards `at`, `up` giving the screen's upward direction.
Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// Perspective with a vertical field of view `fov_y` (radians), width / height `aspect`,
// near and far planes at depths `zn` and `zf`.
Mat4 PerspectiveFovLH(float fov_y, float aspect, float zn, float zf);

// The world, view and projection of the attitude view for the window's angles (degrees):
//  - world: yaw (Yaw - yaw_offset) about the vertical axis, pitch -Pitch about x, roll Roll
//    about z, each divided by k = 180 / 3.1415 (so 90 degrees is 1.57075 radians);
//  - view: from (0, 0, -4) towards the origin, y up;
//  - projection: vertical field of view 3.1415 / 5, aspect 1, planes at 1 and 5.
struct ViewMatrices {
  Mat4 world, view, projection;
};
ViewMatrices AttitudeMatrices(float Yaw, float Pitch, float Roll, float yaw_offset);

// OpenGL takes column vectors, matrices stored column by column, and clip-space depth from
// -w to w. Returns world * view * projection in that form: the same points land on the same
// screen places at the same relative depths as in the left-handed pipeline. Models are kept
// in their left-handed coordinates (the loader does not mirror them), so the only other
// difference is which winding faces the viewer: see kFrontFacesClockwise.
std::array<float, 16> ToOpenGL(const Mat4& world_view_projection);

// Faces whose corners run clockwise on screen face the viewer; the others are not drawn, as
// in the left-handed pipeline's default culling.
inline constexpr bool kFrontFacesClockwise = true;

}  // namespace tarvel::big3d
