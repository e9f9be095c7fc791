/*
 * Builds the attitude view's matrices with row-vector arithmetic. The private rotations, LookAtLH
 * and PerspectiveFovLH make the world, view and projection that AttitudeMatrices returns, and
 * ToOpenGL turns their product into OpenGL's depth range and layout.
 */
#include "big3d/d3d_math.h"

#include <cmath>

namespace tarvel::big3d {
namespace {

Vec3 Sub(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero-length vector is returned unchanged rather than divided by zero. If `up` lies along the
// view direction in LookAtLH, the x axis therefore stays zero.
Vec3 Normalize(Vec3 v) {
  const float length = std::sqrt(Dot(v, v));
  if (length == 0) return v;
  return {v.x / length, v.y / length, v.z / length};
}

Mat4 RotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  Mat4 r = Mat4::Identity();
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}
Mat4 RotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  Mat4 r = Mat4::Identity();
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}
Mat4 RotationZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  Mat4 r = Mat4::Identity();
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

}  // namespace

Mat4 Mat4::Identity() {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    r.m[i][i] = 1;
  return r;
}

// Each entry is row i of `a` dotted with column j of `b`. With row vectors, a point times (a * b)
// goes through `a` first.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

Vec4 operator*(const Vec4& v, const Mat4& m) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k)
      out[j] += in[k] * m.m[k][j];
  return {out[0], out[1], out[2], out[3]};
}

Vec3 vec3(float x, float y, float z) {
  return {x, y, z};
}

// Because the product is Z * X * Y, a point is rolled first, then pitched, then yawed.
Mat4 RotationYawPitchRoll(float yaw, float pitch, float roll) {
  return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

// The three columns hold the camera's axes, and the fourth row takes the eye to the origin. For
// eye (0,0,-4) looking at the origin with y up, x = (1,0,0), y = (0,1,0), z = (0,0,1) and the
// translation row is (0,0,4), so the origin ends at depth 4.
Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
  const Vec3 z = Normalize(Sub(at, eye));
  const Vec3 x = Normalize(Cross(up, z));
  const Vec3 y = Cross(z, x);
  Mat4 r;
  r.m[0] = {x.x, y.x, z.x, 0};
  r.m[1] = {x.y, y.y, z.y, 0};
  r.m[2] = {x.z, y.z, z.z, 0};
  r.m[3] = {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
  return r;
}

Mat4 PerspectiveFovLH(float fov_y, float aspect, float zn, float zf) {
  const float y_scale = 1.0f / std::tan(fov_y / 2);
  const float x_scale = y_scale / aspect;
  Mat4 r;
  r.m[0][0] = x_scale;
  r.m[1][1] = y_scale;
  // Setting m[2][3] = 1 copies view depth into w, and m[3][3] stays 0. With zn = 1 and zf = 5, z'
  // = 1.25z - 1.25, so depth 1 gives 0 and depth 5 gives 5 = w. The origin at depth 4 gives 3.75 /
  // 4.
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1;
  r.m[3][2] = -zn * zf / (zf - zn);
  return r;
}

ViewMatrices AttitudeMatrices(float Yaw, float Pitch, float Roll, float yaw_offset) {
  // The angles are converted with 3.1415 for pi, which the picture has always used.
  constexpr double k = 180 / 3.1415;
  ViewMatrices v;
  // The pitch is negated before use. For example, Yaw 100 with offset 10 gives 90 / k = 1.57075
  // radians.
  v.world = RotationYawPitchRoll(static_cast<float>((Yaw - yaw_offset) / k),
                                 static_cast<float>(-Pitch / k), static_cast<float>(Roll / k));
  v.view = LookAtLH(vec3(0, 0, -4), vec3(0, 0, 0), vec3(0, 1, 0));
  v.projection = PerspectiveFovLH(static_cast<float>(3.1415 / 5), 1.0f, 1.0f, 5.0f);
  return v;
}

std::array<float, 16> ToOpenGL(const Mat4& world_view_projection) {
  // Depth: z' = 2z - w maps the 0..w range onto -w..w and leaves x, y and w alone.
  Mat4 depth = Mat4::Identity();
  depth.m[2][2] = 2;
  depth.m[3][2] = -1;
  // The origin's 3.75 at w = 4 becomes 2 * 3.75 - 4 = 3.5, that is 0.875 after dividing by w.
  const Mat4 m = world_view_projection * depth;
  // A row-vector matrix stored row by row is its column-vector transpose stored column by
  // column, which is what glUniformMatrix4fv reads without transposing.
  std::array<float, 16> out{};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      out[static_cast<std::size_t>(row * 4 + column)] = m.m[row][column];
  return out;
}

}  // namespace tarvel::big3d
