#pragma once
// WaveView: what the waveform plot shows, as plain state with no widget behind it, so that the
// rules of following, fitting and pausing can be checked without drawing anything.
//
// Contract:
//  - Stamp(now) gives every point its time: now, unless the clock stood still or stepped back,
//    then the next representable time after the newest stamp, so stamps only ever increase.
//    newest_time() is the latest stamp (before any, the time the view was made).
//  - Following: the time window is FollowWindow(), the last time_span_s seconds up to the
//    newest stamp. TimeMovedByUser() (a pan or zoom of the time axis) stops it.
//  - Fitting: each value axis' window is FitAround() the values in view on it. One move of
//    either axis by the user (ValuesMovedByUser) stops the fit of both, since a drag or a wheel
//    moves both together, unless the new window is within a nudge (2 % of the span that axis
//    was last fitted to) of its last fit, which a horizontal drag's few pixels of vertical
//    wobble give.
//  - Pause freezes the view: Settle() (called by each redraw) leaves everything as it was and
//    says so. Resuming puts back the following and fitting in force when the pause began (the
//    user may have stopped either meanwhile by moving the frozen view).
//  - FollowNewest() ends a pause and resumes both following and fitting.
//  - reference_time() is what the time axis calls 0: the newest stamp at the last Settle().

namespace tarvel::widgets {

// One axis' visible interval.
struct AxisWindow {
  double lower = 0;
  double upper = 0;

  double size() const { return upper - lower; }
  friend bool operator==(const AxisWindow&, const AxisWindow&) = default;
};

// The value axes: at the left, and at the right for channels of another scale.
enum class ValueAxis { kLeft, kRight };

class WaveView {
 public:
  // The value window before any point was in view.
  static constexpr AxisWindow kInitialValues{1, 361};

  WaveView(double time_span_s, double start_time);

  double Stamp(double now);
  double newest_time() const { return newest_time_; }
  double reference_time() const { return reference_time_; }
  // Seconds before the newest point of the last Settle() (the time axis' labels).
  double SecondsBeforeNewest(double time) const { return time - reference_time_; }

  double time_span_s() const { return time_span_s_; }
  AxisWindow FollowWindow() const { return {newest_time_ - time_span_s_, newest_time_}; }

  bool following() const { return following_; }
  bool fitting_values() const { return fitting_values_; }
  bool paused() const { return paused_; }

  void TimeMovedByUser();
  void ValuesMovedByUser(const AxisWindow& window, ValueAxis axis = ValueAxis::kLeft);
  // The value window a fit put in place (what a user's change is compared with).
  void ValuesFitted(const AxisWindow& window, ValueAxis axis = ValueAxis::kLeft) {
    fitted_[Index(axis)] = window;
  }
  // The value window for values from lower to upper: a 5 % margin on either side, and a band
  // around a flat line (at least 1, else 5 % of its value).
  static AxisWindow FitAround(double lower, double upper);

  // Returns whether the pause changed.
  bool SetPaused(bool paused);
  void FollowNewest();
  // Brings the time axis' 0 to the newest stamp, unless paused; returns whether the view may
  // move (so the caller applies FollowWindow and a fit as following and fitting say).
  bool Settle();

 private:
  static int Index(ValueAxis axis) { return axis == ValueAxis::kRight ? 1 : 0; }

  double time_span_s_;
  double newest_time_;
  double reference_time_;
  bool has_stamps_ = false;
  bool following_ = true;
  bool fitting_values_ = true;
  bool paused_ = false;
  bool following_before_pause_ = true;
  bool fitting_before_pause_ = true;
  AxisWindow fitted_[2] = {kInitialValues, kInitialValues};
};

}  // namespace tarvel::widgets
