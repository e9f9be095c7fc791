#pragma once
// Magnetometer samples with a known distortion: x = offset + D (R u) + noise, u unit
// directions drawn evenly over the part of the sphere asked for.

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "magfit/vec.h"

namespace magfit_test {

using tarvel::magfit::Mat3;
using tarvel::magfit::Vec3;

struct Distortion {
  Vec3 offset;
  Mat3 soft{1, 0, 0, 0, 1, 0, 0, 0, 1};  // D, symmetric
  double radius = 500;
};

// Offset within +-300, gains 0.8..1.2, symmetric cross terms within +-0.1.
inline Distortion RandomDistortion(std::mt19937& rng) {
  std::uniform_real_distribution<double> off(-300, 300), gain(0.8, 1.2), cross(-0.1, 0.1);
  Distortion d;
  d.offset = {off(rng), off(rng), off(rng)};
  const double xy = cross(rng), xz = cross(rng), yz = cross(rng);
  d.soft = {gain(rng), xy, xz, xy, gain(rng), yz, xz, yz, gain(rng)};
  return d;
}

// `count` samples whose true directions satisfy `keep`; noise is `noise_pct` of the radius
// on each axis.
inline std::vector<Vec3> Samples(const Distortion& d, int count, double noise_pct,
                                 std::mt19937& rng, const std::function<bool(const Vec3&)>& keep) {
  std::normal_distribution<double> normal(0, 1);
  std::vector<Vec3> out;
  while (static_cast<int>(out.size()) < count) {
    Vec3 u{normal(rng), normal(rng), normal(rng)};
    const double n = tarvel::magfit::Norm(u);
    if (n == 0) continue;
    u = (1 / n) * u;
    if (!keep(u)) continue;
    const double sigma = noise_pct / 100 * d.radius;
    const Vec3 noise{sigma * normal(rng), sigma * normal(rng), sigma * normal(rng)};
    out.push_back(d.offset + d.soft * (d.radius * u) + noise);
  }
  return out;
}

// The correction the fit should find: D^-1 scaled to determinant 1.
inline Mat3 TrueCorrection(const Distortion& d) {
  Mat3 m = tarvel::magfit::Inverse(d.soft);
  const double k = std::cbrt(tarvel::magfit::Determinant(m));
  for (double& v : m)
    v /= k;
  return m;
}

inline double Frobenius(const Mat3& a, const Mat3& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum);
}

}  // namespace magfit_test
