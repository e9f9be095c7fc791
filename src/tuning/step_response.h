#pragma once
// Step responses of one control loop, measured from its tracking samples (time, target,
// current) as they arrive. Plain C++, no Qt.
//
// Contract:
//  - Feed the samples of ONE loop in time order with Add(). Samples whose values are not finite
//    are ignored. A sample whose time is not after the previous sample's is taken at the next
//    representable time after it, as the waveform plot stamps the frames of one delivery: the
//    frames a serial read or a capture record holds together all count, in their order, in the
//    console and in `tarvel-decode --steps` alike. After a jump back in time (a replay that
//    rewinds) or a change of loop, call Reset().
//  - A step is a change of the target from one sample to the next larger than
//    `Config::threshold` (in the loop's own unit). It begins at the first sample that carries
//    the new target ("time" below: the real change lies between that sample and the one
//    before).
//  - The target must then stay steady: every later sample within `Config::steady_tolerance`
//    of the step size around the new target. A target that leaves that tolerance, or steps
//    again, before `kMinSteadySeconds` have passed makes the change no step at all: nothing
//    is reported. Later, either ends the step's window, and the step is reported with what
//    the window showed. A change smaller than the threshold is never a step; the window of a
//    step in progress then ends too if it leaves the tolerance.
//  - Figures of a step (y is the response as a fraction of the step, (current - from) /
//    (to - from), so a downward step reads like an upward one):
//      rise_s        time from y = 0.1 to y = 0.9, both crossings the first ones, linearly
//                    interpolated between samples; empty when y never reached 0.9. `from`
//                    is the previous target, not where the response stood: after a step
//                    that had not settled, y starts where the response was, and where that
//                    is past 0.1 already, the 10 % crossing is taken at the last sample
//                    before the step (or at the first after it, where the response fell
//                    back between the two);
//      overshoot_pct (largest y - 1) x 100, 0 when y never passed 1;
//      settling_s    from `time` to the last entry into the band |y - 1| <= 0.05
//                    (interpolated); empty ("not settled") when the window's last sample is
//                    outside the band;
//      steady_error  mean of target - current over the samples of the last quarter of the
//                    window (by time), in the loop's unit; empty when the step did not
//                    settle (the error of a response still moving would mean nothing).
//  - A step is reported (Add's or Finish's result, and recent()) when its window ends: at
//    the next step or target change, when the window holds kWindowCapacity samples (8 s at
//    1,000 samples a second; its figures are then final and later samples of the same target
//    are not watched), or by Finish() at the end of the data.
//  - Cost: constant work per sample (the steady-state mean is worked out once per step, over
//    the window's last quarter); fixed memory: the window of at most kWindowCapacity samples,
//    set aside once, and the last kRecentSteps steps.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace tarvel::tuning {

struct StepFigures {
  double time = 0;  // seconds, the first sample with the new target
  double from = 0, to = 0;
  std::optional<double> rise_s;
  double overshoot_pct = 0;
  std::optional<double> settling_s;    // empty: not settled
  std::optional<double> steady_error;  // empty: not settled
  double window_s = 0;  // how long the step was watched, from `time` to its last sample
};

struct StepConfig {
  double threshold = 1;            // smallest change that is a step, in the loop's unit (> 0)
  double steady_tolerance = 0.02;  // how far the target may move from the step's, of its size
};

class StepAnalyzer {
 public:
  using Config = StepConfig;
  static constexpr double kMinSteadySeconds = 0.3;
  static constexpr double kSettleBand = 0.05;  // of the step size
  static constexpr double kSteadyPart = 0.25;  // of the window, for steady_error
  static constexpr std::size_t kWindowCapacity = 8192;
  static constexpr std::size_t kRecentSteps = 10;

  explicit StepAnalyzer(Config config = {});

  // One tracking sample. Returns the step whose window this sample ended, if any.
  std::optional<StepFigures> Add(double t, double target, double current);
  // The end of the data: reports the step in progress if it was steady long enough.
  std::optional<StepFigures> Finish();
  // Forgets the samples and the step in progress; the recent steps stay.
  void Reset();

  // The last reported steps, oldest first (at most kRecentSteps).
  std::vector<StepFigures> recent() const;
  const Config& config() const { return config_; }

 private:
  struct Sample {
    double t, target, current;
  };
  void BeginStep(const Sample& s, double from);
  void Watch(const Sample& s);
  // Ends the window of the step in progress, whose target held until `held_until`; its
  // figures when it counts as a step.
  std::optional<StepFigures> EndStep(double held_until);
  void Keep(const StepFigures& f);

  Config config_;
  bool have_last_ = false;
  Sample last_{};  // the previous accepted sample

  // The step in progress.
  bool in_step_ = false;
  StepFigures step_;
  double size_ = 0;                 // to - from
  double prev_t_ = 0, prev_y_ = 0;  // last sample of the window, y as a fraction of the step
  bool rise10_seen_ = false;
  double rise10_t_ = 0;
  bool rise90_seen_ = false;
  double max_y_ = 0;
  bool inside_ = false;         // the last sample was inside the settling band
  double entered_t_ = 0;        // when the response last entered the band
  std::vector<Sample> window_;  // the samples since the step, at most kWindowCapacity

  std::array<StepFigures, kRecentSteps> recent_{};
  std::size_t recent_next_ = 0, recent_count_ = 0;
};

}  // namespace tarvel::tuning
