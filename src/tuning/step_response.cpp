/*
 * Measures the step responses of a control loop from a stream of (time, target, current) samples.
 * Add detects a step when the target jumps by more than the threshold. Each later sample is
 * normalised so that y runs from 0 at the old target to 1 at the new one, and is tracked for rise
 * time, overshoot and entry into the settling band. A step ends on the next jump, on the target
 * drifting, on a full window, or through Finish. Finished figures go into a ring of recent steps.
 * Reset forgets the stream but keeps that history.
 */
#include "tuning/step_response.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel::tuning {
namespace {

// When the line from (t0, y0) to (t1, y1) passes `level`, kept within the two samples.
double Crossing(double t0, double y0, double t1, double y1, double level) {
  // A flat segment has no crossing inside it, so the later time is used; otherwise Crossing(0, 0,
  // 1, 0.2, 0.1) gives 0.5.
  if (y1 == y0) return t1;
  const double f = std::clamp((level - y0) / (y1 - y0), 0.0, 1.0);
  return t0 + f * (t1 - t0);
}

}  // namespace

StepAnalyzer::StepAnalyzer(Config config) : config_(config) {
  window_.reserve(kWindowCapacity);
}

std::optional<StepFigures> StepAnalyzer::Add(double t, double target, double current) {
  if (!std::isfinite(t) || !std::isfinite(target) || !std::isfinite(current)) return {};
  // A repeated or earlier time is nudged to just after the last one, so that intervals stay
  // positive and interpolation never divides time backwards.
  if (have_last_ && !(t > last_.t)) t = std::nextafter(last_.t, HUGE_VAL);
  const Sample s{t, target, current};
  // The first sample has nothing to compare with; it only anchors the next call.
  if (!have_last_) {
    have_last_ = true;
    last_ = s;
    return {};
  }
  std::optional<StepFigures> done;
  if (std::fabs(target - last_.target) > config_.threshold) {
    // A jump in the middle of a step closes that step at the jump's time before the new one
    // begins.
    if (in_step_) done = EndStep(t);
    BeginStep(s, last_.target);
  } else if (in_step_) {
    // A target that wanders from the step's value by more than the tolerance times the step size
    // no longer describes one step.
    if (std::fabs(target - step_.to) > config_.steady_tolerance * std::fabs(size_)) {
      done = EndStep(t);
    } else {
      Watch(s);
      if (window_.size() == kWindowCapacity) done = EndStep(t);
    }
  }
  last_ = s;
  return done;
}

std::optional<StepFigures> StepAnalyzer::Finish() {
  if (!in_step_) return {};
  // The window is never empty here, because BeginStep always watches its first sample.
  return EndStep(window_.back().t);
}

void StepAnalyzer::Reset() {
  have_last_ = false;
  in_step_ = false;
  window_.clear();
}

void StepAnalyzer::BeginStep(const Sample& s, double from) {
  in_step_ = true;
  step_ = StepFigures{};
  step_.time = s.t;
  step_.from = from;
  step_.to = s.target;
  size_ = s.target - from;
  // The sample before the step anchors the first interpolation.
  prev_t_ = last_.t;
  // For a downward step size_ is negative, so y still rises from 0 towards 1; from 10 to 0, a
  // current of 5 gives 0.5.
  prev_y_ = (last_.current - from) / size_;
  rise10_seen_ = rise90_seen_ = false;
  max_y_ = -std::numeric_limits<double>::infinity();
  inside_ = std::fabs(prev_y_ - 1) <= kSettleBand;
  // If the response is already inside the band when the step begins, it counts as settled at the
  // step's own time.
  entered_t_ = s.t;
  window_.clear();
  Watch(s);
}

void StepAnalyzer::Watch(const Sample& s) {
  const double y = (s.current - step_.from) / size_;
  if (!rise10_seen_ && y >= 0.1) {
    rise10_seen_ = true;
    rise10_t_ = Crossing(prev_t_, prev_y_, s.t, y, 0.1);
  }
  if (rise10_seen_ && !rise90_seen_ && y >= 0.9) {
    rise90_seen_ = true;
    step_.rise_s = Crossing(prev_t_, prev_y_, s.t, y, 0.9) - rise10_t_;
  }
  max_y_ = std::max(max_y_, y);
  const bool inside = std::fabs(y - 1) <= kSettleBand;
  if (inside && !inside_) {
    // The band edge that was crossed depends on the side the response came from: the upper edge
    // from above, the lower edge from below.
    const double edge = prev_y_ > 1 ? 1 + kSettleBand : 1 - kSettleBand;
    // The interpolation may reach back to the sample before the step, so the entry time is clamped
    // to the step's start.
    entered_t_ = std::max(step_.time, Crossing(prev_t_, prev_y_, s.t, y, edge));
  }
  inside_ = inside;
  prev_t_ = s.t;
  prev_y_ = y;
  window_.push_back(s);
}

std::optional<StepFigures> StepAnalyzer::EndStep(double held_until) {
  in_step_ = false;
  // A step held for less than the minimum time yields nothing and is not kept, but it still ends.
  if (window_.empty() || held_until - step_.time < kMinSteadySeconds) return {};
  StepFigures f = step_;
  const double end = window_.back().t;
  f.window_s = end - f.time;
  // Undershoot counts as zero; a peak y of 1.2 gives 20.
  f.overshoot_pct = std::max(0.0, max_y_ - 1) * 100;
  // Settling time and steady error are set only when the last sample lies inside the band;
  // otherwise they keep their defaults from StepFigures.
  if (inside_) {
    f.settling_s = entered_t_ - f.time;
    // Only the tail of the window, the fraction kSteadyPart of its length, is averaged, walking
    // back from the last sample.
    const double from = end - kSteadyPart * f.window_s;
    double sum = 0;
    std::size_t n = 0;
    for (auto it = window_.rbegin(); it != window_.rend() && it->t >= from; ++it, ++n)
      sum += it->target - it->current;
    f.steady_error = sum / static_cast<double>(n);  // n >= 1: the last sample counts
  }
  window_.clear();
  Keep(f);
  return f;
}

void StepAnalyzer::Keep(const StepFigures& f) {
  // A ring buffer: recent_next_ is the slot to overwrite, so after the ring is full each new step
  // replaces the oldest.
  recent_[recent_next_] = f;
  recent_next_ = (recent_next_ + 1) % kRecentSteps;
  recent_count_ = std::min(recent_count_ + 1, kRecentSteps);
}

std::vector<StepFigures> StepAnalyzer::recent() const {
  std::vector<StepFigures> out;
  out.reserve(recent_count_);
  // The oldest step sits recent_count_ slots before the next one; with 8 slots, next at 2 and the
  // ring full, reading starts at slot 2.
  const std::size_t first = (recent_next_ + kRecentSteps - recent_count_) % kRecentSteps;
  for (std::size_t i = 0; i < recent_count_; ++i)
    out.push_back(recent_[(first + i) % kRecentSteps]);
  return out;
}

}  // namespace tarvel::tuning
