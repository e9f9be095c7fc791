#pragma once
// Unit step responses of first- and second-order systems, and their step figures read off the
// analytic curve at 10 us resolution.

#include <algorithm>
#include <cmath>
#include <functional>

#include "tuning/step_response.h"

namespace tarvel::tuning {

using Response = std::function<double(double)>;  // y(t) of a unit step at t = 0

inline Response FirstOrder(double tau) {
  return [tau](double t) { return 1 - std::exp(-t / tau); };
}

// Under-damped (zeta < 1).
inline Response SecondOrder(double wn, double zeta) {
  return [wn, zeta](double t) {
    const double s = std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * wn * t) * (std::cos(wn * s * t) + zeta / s * std::sin(wn * s * t));
  };
}

inline StepFigures Analytic(const Response& y, double length) {
  StepFigures f;
  double t10 = -1, peak = 0, last_out = 0;
  for (double t = 0; t <= length; t += 1e-5) {
    const double v = y(t);
    if (t10 < 0 && v >= 0.1) t10 = t;
    if (!f.rise_s && v >= 0.9) f.rise_s = t - t10;
    peak = std::max(peak, v);
    if (std::fabs(v - 1) > 0.05) last_out = t;
  }
  f.overshoot_pct = std::max(0.0, peak - 1) * 100;
  f.settling_s = last_out;
  return f;
}

}  // namespace tarvel::tuning
