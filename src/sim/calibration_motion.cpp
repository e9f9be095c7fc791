#include "sim/calibration_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/random.h"
#include "sim/sensor_model.h"

namespace tarvel::sim {
namespace {

constexpr std::uint32_t kStream = 7;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLevelEnd = 13, kTipEnd = 15, kRollEnd = 27;
constexpr double kTurnRate = 30;     // degrees per second about Z in the first step
constexpr double kRollRate = 30;     // degrees per second about X in the second step
constexpr double kUpright = 88;      // pitch that holds X (nearly) vertical
constexpr double kSpiralTurns = 20;  // turns of the field's path in the last step
constexpr double kTwist = 12;        // degrees per second about the field line

double Wrap180(double a) {
  return std::remainder(a, 360.0);
}

double Wrap360(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0 : a;
}

using Mat = std::array<std::array<double, 3>, 3>;
using V = std::array<double, 3>;

constexpr double kRad = std::numbers::pi / 180;

V Cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const V& a, const V& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Mat Mul(const Mat& a, const Mat& b) {
  Mat m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        m[i][j] += a[i][k] * b[k][j];
  return m;
}
// Rotation by `angle` radians about the unit axis `k` (Rodrigues).
Mat AxisAngle(const V& k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return {{{t * k[0] * k[0] + c, t * k[0] * k[1] - s * k[2], t * k[0] * k[2] + s * k[1]},
           {t * k[0] * k[1] + s * k[2], t * k[1] * k[1] + c, t * k[1] * k[2] - s * k[0]},
           {t * k[0] * k[2] - s * k[1], t * k[1] * k[2] + s * k[0], t * k[2] * k[2] + c}}};
}
// The smallest rotation taking unit `a` to unit `b`.
Mat Between(const V& a, const V& b) {
  V k = Cross(a, b);
  const double s = std::sqrt(Dot(k, k)), c = Dot(a, b);
  if (s < 1e-9) {
    if (c > 0) return AxisAngle({1, 0, 0}, 0);
    k = Cross(a, std::fabs(a[0]) < 0.9 ? V{1, 0, 0} : V{0, 1, 0});
    const double n = std::sqrt(Dot(k, k));
    return AxisAngle({k[0] / n, k[1] / n, k[2] / n}, std::numbers::pi);
  }
  return AxisAngle({k[0] / s, k[1] / s, k[2] / s}, std::atan2(s, c));
}

double SmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

}  // namespace

CalibrationMotion::CalibrationMotion(std::uint32_t seed, double start_yaw) : start_yaw_(start_yaw) {
  Random random(seed, kStream);
  for (double& p : phase_)
    p = random.Uniform(0, kTwoPi);
}

CalibrationMotion::Angles CalibrationMotion::AnglesAt(double t) const {
  Angles a;
  if (t < kLevelEnd) {
    // A hand keeps it only nearly level.
    a.yaw = start_yaw_ + kTurnRate * t;
    a.pitch = 2 * std::sin(kTwoPi * t / 5.3 + phase_[0]);
    a.roll = 2 * std::sin(kTwoPi * t / 4.1 + phase_[1]);
    return a;
  }
  const double yaw_turned = start_yaw_ + kTurnRate * kLevelEnd;
  if (t < kTipEnd) {
    a.yaw = yaw_turned;
    a.pitch = kUpright * SmoothStep((t - kLevelEnd) / (kTipEnd - kLevelEnd));
    return a;
  }
  if (t < kRollEnd) {
    a.yaw = yaw_turned;
    a.pitch = kUpright;
    a.roll = kRollRate * (t - kTipEnd);
    return a;
  }
  // Any angle. A hand that means to show the sensor the field from every side: the field's
  // direction in sensor axes runs a spiral from the sensor's +Z to its -Z, its height falling
  // evenly (so it spends equal time on equal areas) and going round once per tenth of a
  // unit of height, while the board turns slowly about the field line as well.
  const double s = std::min(t - kRollEnd, kDuration - kRollEnd);
  const double share = s / (kDuration - kRollEnd);
  const double z = 1 - 2 * share;
  const double r = std::sqrt(std::max(0.0, 1 - z * z));
  const double around = kTwoPi * kSpiralTurns * share + phase_[2];
  const V sensor{r * std::cos(around), r * std::sin(around), z};
  const V body{sensor[0], -sensor[1], -sensor[2]};  // forward-left-up to forward-right-down
  const double dip = kInclinationDeg * kRad;
  const V field{std::cos(dip), 0, std::sin(dip)};  // north-east-down
  // Body to north-east-down: takes `body` onto the field, then turns about the field line.
  const Mat m = Mul(AxisAngle(field, kTwist * kRad * s + phase_[0]), Between(body, field));
  a.pitch = std::asin(std::clamp(-m[2][0], -1.0, 1.0)) / kRad;
  a.roll = std::atan2(m[2][1], m[2][2]) / kRad;
  a.yaw = std::atan2(m[1][0], m[0][0]) / kRad;
  return a;
}

Attitude CalibrationMotion::At(double t) const {
  const Angles now = AnglesAt(t);
  // Rates by central difference; angle steps are unwrapped.
  constexpr double h = 1e-3;
  const Angles before = AnglesAt(std::max(0.0, t - h)), after = AnglesAt(t + h);
  const double span = t + h - std::max(0.0, t - h);
  Attitude a;
  a.yaw = Wrap360(now.yaw);
  a.pitch = now.pitch;
  a.roll = Wrap180(now.roll);
  a.yaw_rate = Wrap180(after.yaw - before.yaw) / span;
  a.pitch_rate = (after.pitch - before.pitch) / span;
  a.roll_rate = Wrap180(after.roll - before.roll) / span;
  return a;
}

}  // namespace tarvel::sim
