// The fit recovers known distortions, and refuses what the samples cannot show.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "magfit/analysis.h"
#include "magfit/ellipsoid_fit.h"
#include "synthetic.h"

namespace tarvel::magfit {
namespace {

using magfit_test::Frobenius;
using magfit_test::RandomDistortion;
using magfit_test::Samples;
using magfit_test::TrueCorrection;

constexpr double kNoisePct = 1.0;

// 80 % of the sphere: everything but the cap z > 0.6 (area (1 - 0.6) / 2 = 20 %).
bool EightyPercent(const Vec3& u) {
  return u.z <= 0.6;
}

class FitRecoveryTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FitRecoveryTest, FullFitRecoversOffsetMatrixAndNoise) {
  std::mt19937 rng(GetParam());
  const auto d = RandomDistortion(rng);
  const auto samples = Samples(d, 3000, kNoisePct, rng, EightyPercent);
  const Analysis a = Analyse(samples);
  ASSERT_TRUE(a.fit.has_value());
  ASSERT_EQ(a.fit->stage, Stage::kFull) << a.reason;
  const Ellipsoid& e = *a.fit;
  const double radius = d.radius * std::cbrt(Determinant(d.soft));
  EXPECT_LT(Norm(e.offset - d.offset), 0.01 * radius);
  EXPECT_LT(Frobenius(e.matrix, TrueCorrection(d)), 0.01);
  EXPECT_NEAR(e.radius, radius, 0.01 * radius);
  EXPECT_LE(e.rms_pct, 1.5 * kNoisePct);
  EXPECT_GT(e.rms_pct, 0.5 * kNoisePct);
  EXPECT_NEAR(a.coverage.percent(), 85, 6);  // cells straddling the cap's edge count as filled
}

INSTANTIATE_TEST_SUITE_P(Seeds, FitRecoveryTest, ::testing::Range(1u, 13u));

// Samples from one side only, as the sensor's axes cut the true field sphere: noise and a
// sphere fitted to one side of an ellipsoid spill directions past the edge, which must not
// pass for the other side.
struct HemisphereCase {
  const char* name;
  Vec3 axis;  // the side kept: directions u with u . axis > 0
  unsigned seed;
};

class OneHemisphereTest : public ::testing::TestWithParam<HemisphereCase> {};

TEST_P(OneHemisphereTest, RefusesFullerFitsButFitsTheOffset) {
  const HemisphereCase& c = GetParam();
  std::mt19937 rng(c.seed);
  const auto d = RandomDistortion(rng);
  const auto samples =
      Samples(d, 3000, kNoisePct, rng, [&](const Vec3& u) { return Dot(u, c.axis) > 0; });
  const Analysis a = Analyse(samples);
  ASSERT_TRUE(a.fit.has_value());
  EXPECT_EQ(a.fit->stage, Stage::kOffset);
  // "Half the sphere" only where the window's two hemisphere discs show it so.
  if (FilledOnBothHemispheres(a.coverage))
    EXPECT_EQ(a.reason, "样本都在球面的一侧，另一侧还没有转到，只估计偏移");
  else
    EXPECT_EQ(a.reason, "样本只覆盖半球，只估计偏移");
  EXPECT_LT(a.coverage.percent(), 75);
}

std::vector<HemisphereCase> HemisphereCases() {
  const std::pair<const char*, Vec3> sides[] = {{"ZUp", {0, 0, 1}}, {"ZDown", {0, 0, -1}},
                                                {"XUp", {1, 0, 0}}, {"XDown", {-1, 0, 0}},
                                                {"YUp", {0, 1, 0}}, {"YDown", {0, -1, 0}}};
  std::vector<HemisphereCase> cases;
  for (const auto& [name, axis] : sides)
    for (unsigned seed = 1; seed <= 6; ++seed)
      cases.push_back({name, axis, seed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SidesAndSeeds, OneHemisphereTest, ::testing::ValuesIn(HemisphereCases()),
                         [](const auto& info) {
                           return std::string(info.param.name) + "Seed" +
                                  std::to_string(info.param.seed);
                         });

TEST(FitStages, StageFollowsCoverage) {
  struct Case {
    double z_max;  // keep directions with z below this
    Stage stage;
  };
  // A band round the equator never is one hemisphere, but covers little at first.
  const Case cases[] = {{-0.45, Stage::kOffset}, {-0.1, Stage::kOffset}, {0.6, Stage::kFull}};
  for (const Case& c : cases) {
    std::mt19937 rng(11);
    const auto d = RandomDistortion(rng);
    const auto samples =
        Samples(d, 2000, kNoisePct, rng, [&](const Vec3& u) { return u.z < c.z_max; });
    const Analysis a = Analyse(samples);
    ASSERT_TRUE(a.fit.has_value());
    EXPECT_EQ(a.fit->stage, c.stage) << c.z_max << " " << a.reason;
    EXPECT_EQ(a.reason.empty(), c.stage == Stage::kFull) << a.reason;
  }
}

TEST(FitStages, OneLevelTurnFitsTheCircleAndAsksForTheTurnAboutX) {
  // The field dips below the horizon: a level turn about Z sweeps a ring at constant z.
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0, 2.5);
  const Vec3 offset{-200, 150, 90};
  std::vector<Vec3> ring;
  for (int i = 0; i < 400; ++i) {
    const double a = i * 0.02;
    ring.push_back(offset + Vec3{370 * std::cos(a) + noise(rng), 370 * std::sin(a) + noise(rng),
                                 -400 + noise(rng)});
  }
  const Analysis a = Analyse(ring);
  ASSERT_TRUE(a.fit.has_value());
  EXPECT_EQ(a.fit->stage, Stage::kOffset);
  EXPECT_NE(a.reason.find("平面"), std::string::npos) << a.reason;
  EXPECT_NEAR(a.fit->offset.x, offset.x, 5);
  EXPECT_NEAR(a.fit->offset.y, offset.y, 5);
  EXPECT_NEAR(a.fit->radius, 370, 5);
  EXPECT_NE(a.next_step.find("第二步"), std::string::npos) << a.next_step;
  // The circle's centre is in its plane, so the directions from it would all be level: where
  // the ring lies on the sphere is unknown, and no cell is claimed for it.
  EXPECT_FALSE(a.directions_known);
  EXPECT_EQ(a.coverage.filled, 0);
  EXPECT_EQ(a.largest_gap, kCellCount);
}

TEST(FitStages, TooFewOrDegenerateSamplesGiveNoFit) {
  std::vector<Vec3> few(kMinFitSamples - 1, Vec3{1, 2, 3});
  EXPECT_FALSE(Analyse(few).fit.has_value());
  std::vector<Vec3> same(100, Vec3{100, 200, 300});
  const Analysis a = Analyse(same);
  EXPECT_FALSE(a.fit.has_value());
  EXPECT_FALSE(a.reason.empty());
  // A flat ring (one turn about Z only) leaves the full quadric undetermined.
  std::vector<Vec3> ring;
  for (int i = 0; i < 360; ++i)
    ring.push_back({300 * std::cos(i * 0.01745), 300 * std::sin(i * 0.01745), -50});
  for (const Stage s : {Stage::kScales, Stage::kFull})
    EXPECT_FALSE(FitEllipsoid(ring, s).has_value());
}

TEST(BoardCorrection, MinMaxLeavesHeadingErrorOnlyFromCrossTerms) {
  Ellipsoid axis_aligned;
  axis_aligned.offset = {100, -50, 20};
  axis_aligned.matrix = {1.1, 0, 0, 0, 0.95, 0, 0, 0, 1 / (1.1 * 0.95)};
  axis_aligned.radius = 500;
  // Extremes of that ellipsoid along each axis: offset +- radius / gain.
  const Mat3& m = axis_aligned.matrix;
  const Vec3 half{500 / m[0], 500 / m[4], 500 / m[8]};
  const auto board = MinMaxFromExtremes(axis_aligned.offset + half, axis_aligned.offset - half);
  ASSERT_TRUE(board.has_value());
  EXPECT_LT(WorstLevelHeadingError(axis_aligned, *board, 50), 0.01);

  Ellipsoid tilted = axis_aligned;
  tilted.matrix = {1, 0.08, 0, 0.08, 1, 0, 0, 0, 1};
  EXPECT_GT(WorstLevelHeadingError(tilted, *board, 50), 2);
  EXPECT_FALSE(MinMaxFromExtremes({1, 1, 1}, {1, 0, 0}).has_value());
}

}  // namespace
}  // namespace tarvel::magfit
