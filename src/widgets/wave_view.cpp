#include "widgets/wave_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvel::widgets {
namespace {

// Share of the fitted span added above and below the values in view.
constexpr double kValueMargin = 0.05;
// A user's change of the value axis smaller than this share of its span (a few pixels of
// vertical wobble in a horizontal drag) does not stop the fit.
constexpr double kValueNudge = 0.02;

}  // namespace

WaveView::WaveView(double time_span_s, double start_time)
    : time_span_s_(time_span_s), newest_time_(start_time), reference_time_(start_time) {}

double WaveView::Stamp(double now) {
  // Points stamped apart never share a time (nor a row of an export), and every channel stays
  // sorted by time, whatever the clock does.
  if (!has_stamps_ || now > newest_time_) {
    newest_time_ = now;
  } else {
    newest_time_ = std::nextafter(newest_time_, std::numeric_limits<double>::infinity());
  }
  has_stamps_ = true;
  return newest_time_;
}

void WaveView::TimeMovedByUser() {
  following_ = false;
}

void WaveView::ValuesMovedByUser(const AxisWindow& window, ValueAxis axis) {
  const AxisWindow& fitted = fitted_[Index(axis)];
  const double tolerance = fitted.size() * kValueNudge;
  if (std::abs(window.lower - fitted.lower) > tolerance ||
      std::abs(window.upper - fitted.upper) > tolerance) {
    fitting_values_ = false;
  }
}

AxisWindow WaveView::FitAround(double lower, double upper) {
  double margin = (upper - lower) * kValueMargin;
  if (margin == 0) margin = std::max(1.0, std::abs(upper) * kValueMargin);
  return {lower - margin, upper + margin};
}

bool WaveView::SetPaused(bool paused) {
  if (paused == paused_) return false;
  paused_ = paused;
  if (paused) {
    following_before_pause_ = following_;
    fitting_before_pause_ = fitting_values_;
  } else {
    following_ = following_before_pause_;
    fitting_values_ = fitting_before_pause_;
  }
  return true;
}

void WaveView::FollowNewest() {
  paused_ = false;
  following_ = true;
  fitting_values_ = true;
}

bool WaveView::Settle() {
  if (paused_) return false;
  reference_time_ = newest_time_;
  return true;
}

}  // namespace tarvel::widgets
