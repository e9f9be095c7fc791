#include "sim/sensor_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::sim {
namespace {

constexpr std::uint32_t kStream = 2;
constexpr std::uint32_t kIronStream = 6;  // its own stream: the noise stays as it was
constexpr double kMaxGyroBiasDps = 1.5;
// Standard deviations of the noise, in counts.
constexpr double kAccNoise = 12;   // about 0.7 mg
constexpr double kGyroNoise = 3;   // about 0.1 dps
constexpr double kMagNoise = 2.5;  // about 2 mG

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// `v` given in the north-east-down frame, seen from a body with attitude `a`, in sensor axes.
// The body's own axes are forward-right-down; the sensor's forward-left-up axes are that frame
// turned half a turn about x, which negates y and z.
// A count as the 16-bit field carries it.
int Whole(double value) {
  return static_cast<int>(std::clamp(std::round(value), -32767.0, 32767.0));
}

Vec3 ToSensor(const Attitude& a, Vec3 v) {
  const double cy = std::cos(Radians(a.yaw)), sy = std::sin(Radians(a.yaw));
  const double cp = std::cos(Radians(a.pitch)), sp = std::sin(Radians(a.pitch));
  const double cr = std::cos(Radians(a.roll)), sr = std::sin(Radians(a.roll));
  v = {cy * v.x + sy * v.y, -sy * v.x + cy * v.y, v.z};  // undo yaw
  v = {cp * v.x - sp * v.z, v.y, sp * v.x + cp * v.z};   // undo pitch
  v = {v.x, cr * v.y + sr * v.z, -sr * v.y + cr * v.z};  // undo roll
  return {v.x, -v.y, -v.z};
}

}  // namespace

SensorModel::SensorModel(std::uint32_t seed, bool mag_iron) : random_(seed, kStream) {
  gyro_bias_ = {random_.Uniform(-kMaxGyroBiasDps, kMaxGyroBiasDps),
                random_.Uniform(-kMaxGyroBiasDps, kMaxGyroBiasDps),
                random_.Uniform(-kMaxGyroBiasDps, kMaxGyroBiasDps)};
  if (!mag_iron) return;
  Random iron(seed, kIronStream);
  const auto offset = [&iron] { return (iron.Chance(0.5) ? 1 : -1) * iron.Uniform(80, 250); };
  mag_offset_ = {offset(), offset(), offset()};
  const double xy = iron.Uniform(-0.06, 0.06), xz = iron.Uniform(-0.06, 0.06),
               yz = iron.Uniform(-0.06, 0.06);
  mag_soft_ = {iron.Uniform(0.9, 1.1), xy, xz, xy, iron.Uniform(0.9, 1.1), yz, xz, yz,
               iron.Uniform(0.9, 1.1)};
}

Vec3 SensorModel::DistortedField(const Attitude& a) const {
  const Vec3 f = Field(a);
  const auto& m = mag_soft_;
  return {mag_offset_.x + m[0] * f.x + m[1] * f.y + m[2] * f.z,
          mag_offset_.y + m[3] * f.x + m[4] * f.y + m[5] * f.z,
          mag_offset_.z + m[6] * f.x + m[7] * f.y + m[8] * f.z};
}

Vec3 SensorModel::Gravity(const Attitude& a) {
  // An accelerometer at rest measures the support force: one g upwards (-z in north-east-down).
  return ToSensor(a, {0, 0, -1});
}

Vec3 SensorModel::BodyRates(const Attitude& a) {
  const double cp = std::cos(Radians(a.pitch)), sp = std::sin(Radians(a.pitch));
  const double cr = std::cos(Radians(a.roll)), sr = std::sin(Radians(a.roll));
  // Euler rates to body rates (forward-right-down), then to sensor axes.
  const double p = a.roll_rate - a.yaw_rate * sp;
  const double q = a.pitch_rate * cr + a.yaw_rate * sr * cp;
  const double r = -a.pitch_rate * sr + a.yaw_rate * cr * cp;
  return {p, -q, -r};
}

Vec3 SensorModel::Field(const Attitude& a) {
  const double total = kEarthFieldGauss * kMagCountsPerGauss;
  const double dip = Radians(kInclinationDeg);
  return ToSensor(a, {total * std::cos(dip), 0, total * std::sin(dip)});
}

int SensorModel::Count(double value, double noise_counts) {
  return Whole(value + noise_counts * random_.Gaussian());
}

link::MotionReport SensorModel::Read(const Attitude& a) {
  const Vec3 acc = kAccCountsPerG * Gravity(a);
  const Vec3 rates = BodyRates(a);
  Vec3 mag = DistortedField(a);
  link::MotionReport r;
  r.acc_x = Count(acc.x, kAccNoise);
  r.acc_y = Count(acc.y, kAccNoise);
  r.acc_z = Count(acc.z, kAccNoise);
  r.gyro_x = Count((rates.x + gyro_bias_.x) * kGyroCountsPerDps, kGyroNoise);
  r.gyro_y = Count((rates.y + gyro_bias_.y) * kGyroCountsPerDps, kGyroNoise);
  r.gyro_z = Count((rates.z + gyro_bias_.z) * kGyroCountsPerDps, kGyroNoise);
  // The noise is the sensor's, so it comes before the board's correction.
  Vec3 noisy{mag.x + kMagNoise * random_.Gaussian(), mag.y + kMagNoise * random_.Gaussian(),
             mag.z + kMagNoise * random_.Gaussian()};
  if (mag_correction_) {
    const MagCorrection& c = *mag_correction_;
    noisy = {(noisy.x - c.offset.x) * c.scale.x, (noisy.y - c.offset.y) * c.scale.y,
             (noisy.z - c.offset.z) * c.scale.z};
  }
  r.mag_x = Whole(noisy.x);
  r.mag_y = Whole(noisy.y);
  r.mag_z = Whole(noisy.z);
  return r;
}

}  // namespace tarvel::sim
