#include "sim/real_time_pace.h"

#include <algorithm>

namespace tarvel::sim {

void RealTimePace::Start(std::int64_t now_ns) {
  origin_ns_ = now_ns;
  run_us_ = 0;
}

std::chrono::microseconds RealTimePace::Due(std::int64_t now_ns) {
  // Whole microseconds since the origin, rounded down: the fraction stays with the origin and
  // counts at a later reading.
  const std::int64_t level_us = (now_ns - origin_ns_) / 1000;
  std::int64_t step = std::max<std::int64_t>(level_us - run_us_, 0);
  if (step > max_catch_up_.count()) {
    // The stall beyond the limit is skipped: the origin moves on by it.
    origin_ns_ += (step - max_catch_up_.count()) * 1000;
    step = max_catch_up_.count();
  }
  run_us_ += step;
  return std::chrono::microseconds(step);
}

}  // namespace tarvel::sim
