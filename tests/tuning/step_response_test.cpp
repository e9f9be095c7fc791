// Step-response figures of sampled first- and second-order systems against their analytic
// values, and which target changes count as steps.

#include "tuning/step_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tuning/analytic_step.h"

namespace tarvel::tuning {
namespace {

struct Case {
  const char* name;
  Response y;
  double rate_hz;
  double from, to;
};

// Noise of 0.05 % of the step (one sigma) on the measured value: figures stay within 2 % of
// the analytic ones at 25 and 200 samples a second (an overshoot of 0 within 0.5 points).
TEST(StepResponseTest, FiguresMatchTheAnalyticResponse) {
  const double pi = std::numbers::pi;
  const Case cases[] = {
      {"first order 25 Hz", FirstOrder(0.5), 25, 0, 10},
      {"first order 200 Hz", FirstOrder(0.5), 200, 0, 10},
      {"second order 25 Hz", SecondOrder(pi, 0.5), 25, -5, 15},
      {"second order 200 Hz", SecondOrder(2 * pi, 0.35), 200, 0, 10},
      {"downward 25 Hz", SecondOrder(pi, 0.5), 25, 20, -10},
      {"downward 200 Hz", FirstOrder(0.3), 200, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double hold = 6, t_step = 1;
    const StepFigures want = Analytic(c.y, hold);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 0.0005 * std::fabs(c.to - c.from));
    StepAnalyzer analyzer({.threshold = 0.5 * std::fabs(c.to - c.from)});
    const int n = static_cast<int>((t_step + hold) * c.rate_hz);
    for (int k = 0; k < n; ++k) {
      const double t = k / c.rate_hz;
      const bool after = t >= t_step;
      const double current = after ? c.from + (c.to - c.from) * c.y(t - t_step) : c.from;
      EXPECT_FALSE(analyzer.Add(t, after ? c.to : c.from, current + noise(random)));
    }
    const auto got = analyzer.Finish();
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->time, t_step, 1e-9);
    EXPECT_EQ(got->from, c.from);
    EXPECT_EQ(got->to, c.to);
    ASSERT_TRUE(got->rise_s && got->settling_s);
    EXPECT_NEAR(*got->rise_s, *want.rise_s, 0.02 * *want.rise_s);
    EXPECT_NEAR(*got->settling_s, *want.settling_s, 0.02 * *want.settling_s);
    EXPECT_NEAR(got->overshoot_pct, want.overshoot_pct, std::max(0.5, 0.02 * want.overshoot_pct));
    ASSERT_TRUE(got->steady_error);
    EXPECT_NEAR(*got->steady_error, 0, 0.001 * std::fabs(c.to - c.from));
    EXPECT_EQ(analyzer.recent().size(), 1u);
  }
}

// Target levels held for given times, the measured value following at once (so every step
// settles at its first sample), 100 samples a second, threshold 1.
struct Hold {
  double target, seconds;
};
struct DetectCase {
  const char* name;
  std::vector<Hold> holds;
  std::vector<std::pair<double, double>> steps;  // from, to of each reported step
};

TEST(StepResponseTest, OnlyLargeChangesHeldSteadyAreSteps) {
  const DetectCase cases[] = {
      {"a change under the threshold", {{0, 1}, {0.8, 2}}, {}},
      {"changed again before 0.3 s", {{0, 1}, {5, 0.2}, {-5, 1}}, {{5, -5}}},
      {"drifting within the tolerance", {{0, 1}, {10, 0.5}, {10.1, 0.5}}, {{0, 10}}},
      {"moving off after the steady time", {{0, 1}, {10, 0.5}, {10.5, 1}}, {{0, 10}}},
      {"up and down", {{0, 1}, {10, 1}, {0, 1}}, {{0, 10}, {10, 0}}},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    StepAnalyzer analyzer({.threshold = 1});
    std::vector<StepFigures> got;
    double t = 0;
    for (const Hold& h : c.holds) {
      for (const double end = t + h.seconds - 1e-9; t < end; t += 0.01) {
        if (auto f = analyzer.Add(t, h.target, h.target)) got.push_back(*f);
      }
    }
    if (auto f = analyzer.Finish()) got.push_back(*f);
    ASSERT_EQ(got.size(), c.steps.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, c.steps[i].first);
      EXPECT_EQ(got[i].to, c.steps[i].second);
      EXPECT_EQ(got[i].settling_s, 0.0);
    }
  }
}

// A step cut short by the next one keeps what was measured: a slow response neither rose nor
// settled in 0.5 s.
TEST(StepResponseTest, InterruptedStepIsNotSettled) {
  StepAnalyzer analyzer({.threshold = 1});
  const Response y = FirstOrder(1);
  std::vector<StepFigures> got;
  for (int k = 0; k < 200; ++k) {
    const double t = k * 0.01;
    const double target = t < 1 ? 0 : t < 1.5 ? 10 : 0;
    const double current = t < 1 ? 0 : 10 * y(t - 1);
    if (auto f = analyzer.Add(t, target, current)) got.push_back(*f);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].rise_s);
  EXPECT_FALSE(got[0].settling_s);
  EXPECT_FALSE(got[0].steady_error);  // a response still moving has none
}

// Frames delivered together reach the analyzer with one time (a capture record, one serial
// read): every one of them counts, so a peak carried by the second frame of a delivery is seen.
TEST(StepResponseTest, SamplesDeliveredTogetherAllCount) {
  struct Sample {
    double t, target, current;
  };
  // A step from 0 to 10 at 0.1 s; at 0.2 s one delivery holds the rise to 10 and a peak of 20.
  const std::vector<Sample> samples = {{0.0, 0, 0},   {0.1, 10, 0},  {0.2, 10, 10}, {0.2, 10, 20},
                                       {0.3, 10, 10}, {0.4, 10, 10}, {0.5, 10, 10}, {0.6, 10, 10},
                                       {0.7, 10, 10}, {0.8, 0, 0}};
  StepAnalyzer analyzer({.threshold = 1});
  std::optional<StepFigures> step;
  for (const Sample& s : samples)
    if (auto f = analyzer.Add(s.t, s.target, s.current)) step = f;
  ASSERT_TRUE(step);
  EXPECT_NEAR(step->overshoot_pct, 100, 1e-9);
}

}  // namespace
}  // namespace tarvel::tuning
