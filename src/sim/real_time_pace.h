#pragma once
// How far the simulated board must run to keep level with a monotonic clock.
//
// The board's time is tied to the clock at Start(): at any reading it is due to have run the
// whole time since then, in whole microseconds, however late or irregular the readings come,
// so its frames keep their exact rates over time (adding up the time between readings in
// whole units would lose the fractions at every reading). After a stall longer than the
// catch-up limit the board runs only that limit and forgets the rest: the station gets a
// bounded burst, not the whole stall's frames, and the rates are exact again from there.
//
// Plain C++ without a clock of its own: the caller passes the readings (nanoseconds), so tests
// drive it with any times they like.

#include <chrono>
#include <cstdint>

namespace tarvel::sim {

class RealTimePace {
 public:
  explicit RealTimePace(std::chrono::microseconds max_catch_up) : max_catch_up_(max_catch_up) {}

  // The board stands at the clock reading `now_ns`.
  void Start(std::int64_t now_ns);
  // How far the board must run now so that it stands at `now_ns` (at most the catch-up limit;
  // nothing for a reading before the last one).
  std::chrono::microseconds Due(std::int64_t now_ns);

 private:
  std::chrono::microseconds max_catch_up_;
  std::int64_t origin_ns_ = 0;  // the reading at which the board stood at 0
  std::int64_t run_us_ = 0;     // how far the board has run since then
};

}  // namespace tarvel::sim
