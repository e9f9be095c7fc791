#pragma once
// How the simulated board is turned during a magnetometer calibration, as a user following
// the calibration window's steps would turn it (about a minute in all):
//   0 to 13 s   level, turned about Z a little more than once (the first step);
//   13 to 15 s  tipped nose up until X is (nearly) vertical;
//   15 to 27 s  turned about X once (the second step);
//   27 to 63 s  turned at any angle so that the field's direction, seen from the sensor, runs
//               an even spiral over the whole sphere (the last step).
// The start heading and the last step's phases come from the seed. Angles follow the
// conventions of attitude_path.h (roll kept within -180..180); rates are Euler angle rates.

#include <array>
#include <cstdint>

#include "sim/attitude_path.h"

namespace tarvel::sim {

class CalibrationMotion {
 public:
  static constexpr double kDuration = 63;  // seconds

  CalibrationMotion(std::uint32_t seed, double start_yaw);

  // The attitude `t` seconds after the start (0 <= t <= kDuration).
  Attitude At(double t) const;

 private:
  struct Angles {
    double yaw = 0, pitch = 0, roll = 0;
  };
  Angles AnglesAt(double t) const;

  double start_yaw_;
  double phase_[3]{};
};

}  // namespace tarvel::sim
