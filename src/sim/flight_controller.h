#pragma once
// The flight controller of the simulated board: receiver inputs and motor/servo outputs, a GPS
// position on a slow circle, a navigation target, its status, the gains of its five control
// loops and the tracking samples of the selected loop.
//
// The selected loop's set point steps every kStepPeriod seconds (at whole multiples of it
// since power-on) through that loop's kStepLevels, and its measured value follows as the
// second-order system its gains make (loop_response.h): writing gains changes the response
// from that moment on. The value is worked out exactly at each sample, so the samples do not
// depend on their rate.
//
// Loops are numbered as on the wire: 1 roll, 2 pitch, 3 yaw, 4 altitude, 5 angle balance.
// Values come out as the link's report structs, ready for the frame encoder.

#include <array>
#include <cstdint>

#include "link/reports.h"
#include "sim/loop_response.h"
#include "sim/random.h"

namespace tarvel::sim {

struct Gains {
  float p = 0, i = 0, d = 0;
  bool operator==(const Gains&) const = default;
};

class FlightController {
 public:
  // How long the outputs stay at neutral (1500 us) after the servo-neutral command.
  static constexpr double kServoHoldSeconds = 3.0;
  // Where the board flies: a circle of this radius round this point, once in kCirclePeriod.
  static constexpr double kHomeLongitude = 121.5;
  static constexpr double kHomeLatitude = 31.2;
  static constexpr double kCircleRadius = 150;  // metres
  static constexpr double kCirclePeriod = 150;  // seconds
  // The set points the tracking samples step through, loop 1..4, one every kStepPeriod.
  static constexpr double kStepPeriod = 2;  // seconds
  static constexpr std::array<std::array<double, 4>, 4> kStepLevels = {{
      {0, 10, 0, -10},     // roll, degrees
      {0, 10, 0, -10},     // pitch, degrees
      {90, 110, 90, 70},   // yaw, degrees
      {10, 12, 10, 8},     // altitude, metres
  }};
  // The set point of `loop` in the step period that holds `t`.
  static double StepLevel(int loop, double t);

  explicit FlightController(std::uint32_t seed);

  // Frames of time `t` (seconds since power-on). Calls must come in time order.
  link::PwmInReport PwmIn(double t);
  link::PwmOutReport PwmOut(double t);
  link::GpsReport Gps(double t, double altitude);  // altitude above sea level, metres
  link::TargetReport Target(double t, double yaw);
  link::StatusReport Status(double t);
  link::FlowReport Flow(double t, double yaw);
  // One tracking sample of the selected loop at `t`: its set point, the measured value of its
  // model, and the output of that loop's PID with its stored gains.
  link::TrackReport Track(double t);

  // Loop selection for the tracking samples, 1..4; other numbers are ignored.
  int selected_loop() const { return selected_loop_; }
  void SelectLoop(int loop);

  // Gains of loop 1..5. SetGains ignores other loop numbers and gains that are not finite;
  // the selected loop's response changes at `t` (not before the last tracking sample).
  Gains gains(int loop) const;
  void SetGains(int loop, Gains gains, double t);

  void HoldServosMid(double until) { servo_hold_until_ = until; }
  bool servos_held(double t) const { return t < servo_hold_until_; }

 private:
  // The six receiver inputs at `t`, microseconds, without jitter.
  std::array<double, 6> Sticks(double t) const;
  // Position on the circle in metres north and east of home, and the velocity.
  struct Track2d {
    double north, east, v_north, v_east;
  };
  Track2d Position(double t) const;

  Random random_;
  std::array<double, 10> phase_{};
  double circle_start_ = 0;  // radians
  double circle_turn_ = 1;   // +1 clockwise seen from above, -1 anticlockwise

  // Moves the selected loop's model to `t`, through the set-point steps on the way.
  void AdvanceLoop(double t);

  std::array<Gains, 5> gains_;
  int selected_loop_ = 1;
  // The selected loop's model: from `segment_t_` its value follows `segment_target_` from
  // `segment_start_`; `segment_step_` numbers that target's step period. Not started: -1.
  long long segment_step_ = -1;
  double segment_t_ = 0;
  LoopState segment_start_;
  double segment_target_ = 0;
  SecondOrder response_;
  double integral_ = 0;  // of the selected loop's error
  double last_error_ = 0;
  double last_track_t_ = -1;  // no sample yet for the selected loop

  double servo_hold_until_ = -1;
  int i2c_errors_ = 0;
};

}  // namespace tarvel::sim
