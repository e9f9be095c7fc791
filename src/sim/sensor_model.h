#pragma once
// Raw accelerometer, gyroscope and magnetometer counts of the simulated board for a given
// attitude, as its 0xA2 frame carries them.
//
// Sensor axes: x forward, y left, z up. A level board at rest reads (0, 0, +1 g).
// Scales match the station's default sensor resolutions, so its displays show true units:
//   accelerometer  16384 counts per g (+-2 g range)
//   gyroscope      32.8 counts per degree per second (+-1000 dps range)
//   magnetometer   1090 counts per gauss; the earth field is 0.5 gauss, dipping 47 degrees
//                  below the horizon towards magnetic north (about 545 counts in all)
// The accelerometer sees gravity only (the board's own accelerations are left out), the
// gyroscope the body rates plus a constant bias of up to 1.5 degrees per second per axis
// (until ZeroGyro), and every count has a little seeded noise.
//
// The magnetometer sits near iron (unless turned off): its reading is a hard-iron offset of
// 80 to 250 counts per axis plus the field through a mild soft-iron matrix (symmetric, gains
// 0.9 to 1.1, cross terms up to 0.06), both from the seed. A stored min/max correction (what
// the board computes when a calibration is saved) is applied to the reading before it is
// reported: (reading - offset) * scale per axis.

#include <array>
#include <cstdint>
#include <optional>

#include "link/reports.h"
#include "sim/attitude_path.h"
#include "sim/random.h"
#include "sim/vec3.h"

namespace tarvel::sim {

inline constexpr double kAccCountsPerG = 16384.0;
inline constexpr double kGyroCountsPerDps = 32.8;
inline constexpr double kMagCountsPerGauss = 1090.0;
inline constexpr double kEarthFieldGauss = 0.5;
inline constexpr double kInclinationDeg = 47.0;

class SensorModel {
 public:
  explicit SensorModel(std::uint32_t seed, bool mag_iron = true);

  // One noisy reading at attitude `a`.
  link::MotionReport Read(const Attitude& a);

  // Noiseless values in sensor axes: the accelerometer in g, the body rates in degrees per
  // second, the magnetic field in counts.
  static Vec3 Gravity(const Attitude& a);
  static Vec3 BodyRates(const Attitude& a);
  static Vec3 Field(const Attitude& a);

  // The gyroscope bias in degrees per second; zero after ZeroGyro().
  Vec3 gyro_bias() const { return gyro_bias_; }
  // What the board does on the gyro-zero command, which is sent while it rests: measure the
  // bias and subtract it from then on.
  void ZeroGyro() { gyro_bias_ = {}; }

  // The magnetometer's distortion: reading = offset + soft * field (row-major soft).
  Vec3 mag_offset() const { return mag_offset_; }
  const std::array<double, 9>& mag_soft() const { return mag_soft_; }
  // The field as the magnetometer reads it, before noise and correction.
  Vec3 DistortedField(const Attitude& a) const;

  // The correction applied to every magnetometer reading; none after construction.
  struct MagCorrection {
    Vec3 offset;
    Vec3 scale{1, 1, 1};
  };
  void SetMagCorrection(const std::optional<MagCorrection>& correction) {
    mag_correction_ = correction;
  }
  const std::optional<MagCorrection>& mag_correction() const { return mag_correction_; }

 private:
  int Count(double value, double noise_counts);

  Random random_;
  Vec3 gyro_bias_;
  Vec3 mag_offset_;
  std::array<double, 9> mag_soft_{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::optional<MagCorrection> mag_correction_;
};

}  // namespace tarvel::sim
