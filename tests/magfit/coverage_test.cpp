// The 80 cells are of equal area, tile the sphere and know their neighbours.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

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

TEST(CoverageRegions, EmptyCapIsOneRegion) {
  Coverage c;
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (CentreOf(cell).z > 0.6) continue;  // the top two bands stay empty
    c.counts[cell] = 1;
    ++c.filled;
  }
  const auto regions = EmptyRegions(c);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].size(), 12u);
  EXPECT_NE(StepForRegion(regions[0]).find("翻"), std::string::npos);
}

// Unit directions: `count` of them evenly at random over the part of the sphere kept.
std::vector<Vec3> Directions(int count, std::mt19937& rng,
                             const std::function<bool(const Vec3&)>& keep) {
  std::normal_distribution<double> normal;
  std::vector<Vec3> out;
  while (static_cast<int>(out.size()) < count) {
    const Vec3 v{normal(rng), normal(rng), normal(rng)};
    if (Norm(v) > 0 && keep((1 / Norm(v)) * v)) out.push_back((1 / Norm(v)) * v);
  }
  return out;
}

// A circle of directions at `height` along `axis` (unit), seen from the sphere's centre.
std::vector<Vec3> Ring(const Vec3& axis, double height, int count) {
  const Vec3 e1 = std::fabs(axis.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 u = (1 / Norm(e1 - Dot(e1, axis) * axis)) * (e1 - Dot(e1, axis) * axis);
  const Vec3 w{axis.y * u.z - axis.z * u.y, axis.z * u.x - axis.x * u.z,
               axis.x * u.y - axis.y * u.x};
  const double r = std::sqrt(1 - height * height);
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * std::numbers::pi * i / count;
    out.push_back(height * axis + (r * std::cos(a)) * u + (r * std::sin(a)) * w);
  }
  return out;
}

TEST(OnlyHemisphere, TellsOneSideFromBothWithSlackAndStrays) {
  const Vec3 tilted = (1 / std::sqrt(14.0)) * Vec3{1, 2, -3};  // far from every cell centre
  const auto above = [&](double edge) {
    return [=](const Vec3& u) { return Dot(u, tilted) > edge; };
  };
  struct Case {
    const char* name;
    std::vector<Vec3> directions;
    bool one_side;
  };
  std::mt19937 rng(9);
  std::vector<Case> cases;
  const auto hemisphere = Directions(2000, rng, above(0));
  cases.push_back({"even hemisphere round a tilted axis", hemisphere, true});
  {
    // Nine in ten on one quarter: the mean leans 30 degrees or so off the axis.
    auto lopsided = Directions(1800, rng, [&](const Vec3& u) { return above(0)(u) && u.x > 0; });
    const auto rest = Directions(200, rng, above(0));
    lopsided.insert(lopsided.end(), rest.begin(), rest.end());
    cases.push_back({"lopsided hemisphere", lopsided, true});
  }
  {
    auto spill = hemisphere;  // noise just past the edge: within the slack
    const auto band = Directions(300, rng, [&](const Vec3& u) { return Dot(u, tilted) > -0.06; });
    spill.insert(spill.end(), band.begin(), band.end());
    cases.push_back({"hemisphere and a band 3 degrees past its edge", spill, true});
  }
  for (const auto& [share, one_side] : {std::pair{0.02, true}, std::pair{0.05, false}}) {
    auto strays = hemisphere;  // directions well on the other side
    const auto far = Directions(static_cast<int>(share / (1 - share) * 2000), rng, above(-2));
    for (const Vec3& d : far)
      strays.push_back(Dot(d, tilted) < 0 ? d : -1.0 * d);
    cases.push_back(
        {one_side ? "hemisphere and 2 % strays" : "hemisphere and 5 % strays", strays, one_side});
  }
  cases.push_back({"all but a cap of 20 %", Directions(2000, rng, above(-0.6)), false});
  cases.push_back({"a band round the equator",
                   Directions(2000, rng, [&](const Vec3& u) { return std::fabs(u.z) < 0.3; }),
                   false});
  {
    // The level turn and the turn about X where the field dips 47 degrees: two circles
    // that both keep to the side away from X and Z, if only just.
    auto rings = Ring({0, 0, -1}, 0.73, 700);
    const auto second = Ring({-1, 0, 0}, 0.73, 300);
    rings.insert(rings.end(), second.begin(), second.end());
    cases.push_back({"two guided turns", rings, true});
  }
  cases.push_back({"nothing", {}, true});

  for (const Case& c : cases)
    EXPECT_EQ(OnlyHemisphere(c.directions, {}, kIdentity), c.one_side) << c.name;
  // The directions are taken from the corrected samples.
  std::vector<Vec3> shifted;
  for (const Vec3& d : hemisphere)
    shifted.push_back(Vec3{200, -100, 50} + Vec3{2 * d.x, d.y, d.z});
  EXPECT_TRUE(OnlyHemisphere(shifted, {200, -100, 50}, {0.5, 0, 0, 0, 1, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace tarvel::magfit
