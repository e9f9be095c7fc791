#include "sim/loop_response.h"

#include <algorithm>
#include <cmath>

#include "sim/flight_controller.h"

namespace tarvel::sim {
namespace {

struct Plant {
  double gain, drag;
};
// With the fresh board's gains every loop settles within about a second of a step: roll and
// pitch swing over by a fifth, yaw (damped by the air) by a tenth, altitude hardly at all.
constexpr Plant kPlants[4] = {{16, 0}, {16, 0}, {13, 6.2}, {16, 0}};

}  // namespace

SecondOrder LoopResponse(int loop, const Gains& gains) {
  const Plant& plant = kPlants[std::clamp(loop, 1, 4) - 1];
  const double wn2 = plant.gain * static_cast<double>(gains.p);
  const double wn = std::clamp(wn2 > 0 ? std::sqrt(wn2) : 0.0, kMinWn, kMaxWn);
  const double zeta = (plant.gain * static_cast<double>(gains.d) + plant.drag) / (2 * wn);
  return {wn, std::clamp(zeta, kMinZeta, kMaxZeta)};
}

LoopState Follow(const SecondOrder& s, LoopState start, double target, double dt) {
  const double e0 = start.value - target, v0 = start.rate;
  const double wn = s.wn, z = s.zeta;
  double e = 0, v = 0;
  if (z < 1 - 1e-6) {
    const double wd = wn * std::sqrt(1 - z * z);
    const double a = e0, b = (v0 + z * wn * e0) / wd;
    const double decay = std::exp(-z * wn * dt), c = std::cos(wd * dt), sn = std::sin(wd * dt);
    e = decay * (a * c + b * sn);
    v = decay * ((b * wd - z * wn * a) * c - (a * wd + z * wn * b) * sn);
  } else if (z > 1 + 1e-6) {
    const double root = wn * std::sqrt(z * z - 1);
    const double r1 = -z * wn + root, r2 = -z * wn - root;
    const double c1 = (v0 - r2 * e0) / (r1 - r2), c2 = e0 - c1;
    const double x1 = std::exp(r1 * dt), x2 = std::exp(r2 * dt);
    e = c1 * x1 + c2 * x2;
    v = c1 * r1 * x1 + c2 * r2 * x2;
  } else {  // critically damped
    const double b = v0 + wn * e0, decay = std::exp(-wn * dt);
    e = (e0 + b * dt) * decay;
    v = (b - wn * (e0 + b * dt)) * decay;
  }
  return {target + e, v};
}

}  // namespace tarvel::sim
