// Cost of the step-response figures per tracking sample: 1,000 samples a second, the target
// stepping every second between four levels, the measured value an under-damped response
// with noise. One iteration is one sample; time runs on as on a live link. The argument is
// how many samples come in one delivery (a capture record), all with its time, as the console
// and tarvel-decode take them: the analyzer then moves each one on a hair after the last.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "tuning/step_response.h"

namespace tarvel::bench {
namespace {

struct Sample {
  double target, current;
};

// 60 s of samples; the analyzer is fed them again and again with the time moved on.
const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    constexpr std::array<double, 4> kLevels = {0, 10, -5, 15};
    constexpr double kWn = 8, kZeta = 0.5;
    const double wd = kWn * std::sqrt(1 - kZeta * kZeta);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 0.05);
    std::vector<Sample> out;
    for (int k = 0; k < 60'000; ++k) {
      const int second = k / 1000;
      const double from = kLevels[static_cast<std::size_t>(second + 3) % 4];
      const double to = kLevels[static_cast<std::size_t>(second) % 4];
      const double t = (k % 1000) / 1000.0;
      const double y =
          1 - std::exp(-kZeta * kWn * t) *
                  (std::cos(wd * t) + kZeta / std::sqrt(1 - kZeta * kZeta) * std::sin(wd * t));
      out.push_back({to, from + (to - from) * y + noise(random)});
    }
    return out;
  }();
  return samples;
}

void BM_StepAnalyzerPerSample(benchmark::State& state) {
  const std::vector<Sample>& s = Samples();
  tuning::StepAnalyzer analyzer({.threshold = 1});
  std::size_t i = 0;
  double offset = 0;
  std::size_t steps = 0;
  // Each sample at the time of the last one of its delivery.
  const auto together = static_cast<std::size_t>(state.range(0));
  std::vector<double> times(s.size());
  for (std::size_t k = 0; k < s.size(); ++k)
    times[k] = static_cast<double>(std::min(k / together * together + together - 1, s.size() - 1)) /
               1000.0;
  for (auto _ : state) {
    if (analyzer.Add(offset + times[i], s[i].target, s[i].current)) ++steps;
    if (++i == s.size()) {
      i = 0;
      offset += 60;
    }
  }
  benchmark::DoNotOptimize(steps);
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_StepAnalyzerPerSample)->Arg(1)->Arg(3);

}  // namespace
}  // namespace tarvel::bench

BENCHMARK_MAIN();
