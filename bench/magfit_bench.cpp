// The magnetometer fit and the calibration window's analysis.
//   BM_FitFull/N       the full ellipsoid fit (algebraic start and refinement) of N samples
//   BM_FitStage/S      one stage (0 offset, 1 scales, 2 full) on 3000 samples
//   BM_Analyse/N       what the window runs every 500 ms: offset fit, full fit, the
//                      one-hemisphere test, coverage, coverage again, empty regions (fits at
//                      most 4000 samples)
//   BM_OnlyHemisphere/N  the one-hemisphere test alone (at most 1000 directions)
//   BM_Coverage/N      the coverage cells of N samples
// Samples: offset within +-300, gains 0.8..1.2, cross terms within +-0.1, 1 % noise, 80 %
// of the sphere (the synthetic set of the fit tests).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "magfit/analysis.h"
#include "magfit/coverage.h"
#include "magfit/ellipsoid_fit.h"

namespace {

using tarvel::magfit::Vec3;

std::vector<Vec3> Samples(int count) {
  std::mt19937 rng(5);
  std::normal_distribution<double> normal;
  const Vec3 offset{210, -140, 75};
  const tarvel::magfit::Mat3 soft{1.12, 0.06, -0.04, 0.06, 0.86, 0.08, -0.04, 0.08, 1.03};
  std::vector<Vec3> out;
  while (static_cast<int>(out.size()) < count) {
    Vec3 u{normal(rng), normal(rng), normal(rng)};
    u = (1 / tarvel::magfit::Norm(u)) * u;
    if (u.z > 0.6) continue;
    const Vec3 noise{5 * normal(rng), 5 * normal(rng), 5 * normal(rng)};
    out.push_back(offset + soft * (500 * u) + noise);
  }
  return out;
}

void BM_FitFull(benchmark::State& state) {
  const auto samples = Samples(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(tarvel::magfit::FitEllipsoid(samples, tarvel::magfit::Stage::kFull));
}
BENCHMARK(BM_FitFull)->Arg(300)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond);

void BM_FitStage(benchmark::State& state) {
  const auto samples = Samples(3000);
  const auto stage = static_cast<tarvel::magfit::Stage>(state.range(0) + 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(tarvel::magfit::FitEllipsoid(samples, stage));
}
BENCHMARK(BM_FitStage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Analyse(benchmark::State& state) {
  const auto samples = Samples(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(tarvel::magfit::Analyse(samples));
}
BENCHMARK(BM_Analyse)->Arg(3000)->Arg(12000)->Unit(benchmark::kMillisecond);

void BM_OnlyHemisphere(benchmark::State& state) {
  const auto samples = Samples(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tarvel::magfit::OnlyHemisphere(samples, {210, -140, 75}, tarvel::magfit::kIdentity));
}
BENCHMARK(BM_OnlyHemisphere)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_Coverage(benchmark::State& state) {
  const auto samples = Samples(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tarvel::magfit::CoverageOf(samples, {210, -140, 75}, tarvel::magfit::kIdentity));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Coverage)->Arg(12000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
