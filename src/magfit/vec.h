#pragma once
// Small fixed-size vectors and matrices for the magnetometer fit, kept free of any library so
// the windows and tools that show the results need no linear-algebra headers.

#include <array>
#include <cmath>

namespace tarvel::magfit {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double k, const Vec3& v) {
  return {k * v.x, k * v.y, k * v.z};
}
inline double Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double Norm(const Vec3& v) {
  return std::sqrt(Dot(v, v));
}

// 3 x 3, row major.
using Mat3 = std::array<double, 9>;

inline constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

inline Vec3 operator*(const Mat3& m, const Vec3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

inline double Determinant(const Mat3& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The inverse of `m`; the identity when `m` is singular.
inline Mat3 Inverse(const Mat3& m) {
  const double det = Determinant(m);
  if (det == 0 || !std::isfinite(det)) return kIdentity;
  const double k = 1 / det;
  return {k * (m[4] * m[8] - m[5] * m[7]), k * (m[2] * m[7] - m[1] * m[8]),
          k * (m[1] * m[5] - m[2] * m[4]), k * (m[5] * m[6] - m[3] * m[8]),
          k * (m[0] * m[8] - m[2] * m[6]), k * (m[2] * m[3] - m[0] * m[5]),
          k * (m[3] * m[7] - m[4] * m[6]), k * (m[1] * m[6] - m[0] * m[7]),
          k * (m[0] * m[4] - m[1] * m[3])};
}

}  // namespace tarvel::magfit
