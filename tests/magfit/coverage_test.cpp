// The 80 cells are of equal area, tile the sphere and know their neighbours.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "magfit/coverage.h"

namespace tarvel::magfit {
namespace {

TEST(Cells, AllHaveTheSameArea) {
  double total = 0;
  for (int c = 0; c < kCellCount; ++c) {
    const CellBounds b = BoundsOf(c);
    const double area = (b.z_high - b.z_low) * (b.lon_high - b.lon_low);
    EXPECT_NEAR(area, 4 * std::numbers::pi / kCellCount, 1e-12) << c;
    total += area;
  }
  EXPECT_NEAR(total, 4 * std::numbers::pi, 1e-9);
}

TEST(Cells, EvenDirectionsFallEvenlyAndInsideTheirBounds) {
  std::mt19937 rng(3);
  std::normal_distribution<double> normal;
  std::array<int, kCellCount> counts{};
  constexpr int kDraws = 400000;
  for (int i = 0; i < kDraws; ++i) {
    const Vec3 d{normal(rng), normal(rng), normal(rng)};
    const int c = CellOf(d);
    ASSERT_GE(c, 0);
    const CellBounds b = BoundsOf(c);
    const double z = d.z / Norm(d), lon = std::atan2(d.y, d.x);
    ASSERT_TRUE(z >= b.z_low - 1e-12 && z <= b.z_high + 1e-12) << c;
    ASSERT_TRUE(lon >= b.lon_low - 1e-12 && lon <= b.lon_high + 1e-12) << c;
    ++counts[c];
  }
  // 5000 expected per cell; five standard deviations is about 350.
  for (int c = 0; c < kCellCount; ++c)
    EXPECT_NEAR(counts[c], kDraws / kCellCount, 350) << c;
}

TEST(Cells, EdgeDirectionsAndTheCentreOfEachCell) {
  EXPECT_EQ(CellOf({0, 0, 0}), -1);
  EXPECT_EQ(CellOf({NAN, 0, 1}), -1);
  EXPECT_EQ(CellOf({0, 0, 1}), kCellCount - 4 + 2);  // lon 0 is the third sector of four
  EXPECT_EQ(CellOf({0, 0, -1}), 2);
  EXPECT_EQ(CellOf({-1, -1e-300, 0}), 40);  // lon just above -180: first sector
  for (int c = 0; c < kCellCount; ++c)
    EXPECT_EQ(CellOf(CentreOf(c)), c);
}

TEST(Cells, NeighboursAreMutualAndTouchTheCell) {
  for (int c = 0; c < kCellCount; ++c) {
    const auto near = NeighboursOf(c);
    EXPECT_GE(near.size(), 3u) << c;
    for (const int n : near) {
      ASSERT_NE(n, c);
      const auto back = NeighboursOf(n);
      EXPECT_NE(std::find(back.begin(), back.end(), c), back.end()) << c << "-" << n;
      EXPECT_GT(Dot(CentreOf(c), CentreOf(n)), 0.5) << c << "-" << n;
    }
  }
}

TEST(CoverageRegions, EmptyCapIsOneRegionAndHemisphereIsDetected) {
  Coverage c;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (CentreOf(cell).z > 0.6) continue;  // the top two bands stay empty
    c.counts[cell] = 1;
    ++c.filled;
  }
  EXPECT_FALSE(OnlyHemisphere(c));
  const auto regions = EmptyRegions(c);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].size(), 12u);
  EXPECT_NE(StepForRegion(regions[0]).find("翻"), std::string::npos);

  Coverage lower;
  for (int cell = 0; cell < 40; ++cell) {
    lower.counts[cell] = 1;
    ++lower.filled;
  }
  EXPECT_TRUE(OnlyHemisphere(lower));
  EXPECT_TRUE(OnlyHemisphere(Coverage{}));
}

}  // namespace
}  // namespace tarvel::magfit
