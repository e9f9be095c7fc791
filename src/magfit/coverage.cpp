#include "magfit/coverage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvel::magfit {
namespace {

constexpr std::array<int, kBandCount> kBandCells{4, 8, 12, 16, 16, 12, 8, 4};
constexpr double kPi = std::numbers::pi;

// First cell of each band, and the band edges in z.
struct Layout {
  std::array<int, kBandCount + 1> first{};
  std::array<double, kBandCount + 1> z_edge{};
  constexpr Layout() {
    z_edge[0] = -1;
    for (int b = 0; b < kBandCount; ++b) {
      first[b + 1] = first[b] + kBandCells[b];
      // From the cell count, not by adding up steps, so the equator is exactly 0.
      z_edge[b + 1] = -1.0 + 2.0 * first[b + 1] / kCellCount;
    }
  }
};
constexpr Layout kLayout;

int BandOf(int cell) {
  int b = 0;
  while (cell >= kLayout.first[b + 1])
    ++b;
  return b;
}

int SectorAt(int band, double lon) {
  const int n = kBandCells[band];
  const int s = static_cast<int>(std::floor((lon + kPi) / (2 * kPi) * n));
  return std::clamp(s, 0, n - 1);
}

}  // namespace

int CellOf(const Vec3& d) {
  const double n = Norm(d);
  if (!(n > 0) || !std::isfinite(n)) return -1;
  const double z = std::clamp(d.z / n, -1.0, 1.0);
  int band = 0;
  while (band < kBandCount - 1 && z >= kLayout.z_edge[band + 1])
    ++band;
  return kLayout.first[band] + SectorAt(band, std::atan2(d.y, d.x));
}

CellBounds BoundsOf(int cell) {
  const int band = BandOf(cell);
  const int n = kBandCells[band];
  const int sector = cell - kLayout.first[band];
  return {kLayout.z_edge[band], kLayout.z_edge[band + 1], -kPi + 2 * kPi * sector / n,
          -kPi + 2 * kPi * (sector + 1) / n};
}

Vec3 CentreOf(int cell) {
  const CellBounds b = BoundsOf(cell);
  const double z = (b.z_low + b.z_high) / 2, lon = (b.lon_low + b.lon_high) / 2;
  const double r = std::sqrt(1 - z * z);
  return {r * std::cos(lon), r * std::sin(lon), z};
}

std::vector<int> NeighboursOf(int cell) {
  const int band = BandOf(cell);
  const int n = kBandCells[band];
  const int sector = cell - kLayout.first[band];
  std::vector<int> out{kLayout.first[band] + (sector + 1) % n,
                       kLayout.first[band] + (sector + n - 1) % n};
  const CellBounds me = BoundsOf(cell);
  for (const int other_band : {band - 1, band + 1}) {
    if (other_band < 0 || other_band >= kBandCount) continue;
    for (int c = kLayout.first[other_band]; c < kLayout.first[other_band + 1]; ++c) {
      const CellBounds b = BoundsOf(c);
      if (b.lon_low < me.lon_high - 1e-12 && b.lon_high > me.lon_low + 1e-12) out.push_back(c);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool FilledOnBothHemispheres(const Coverage& coverage) {
  bool upper = false, lower = false;
  for (int cell = 0; cell < kCellCount; ++cell)
    if (coverage.counts[static_cast<std::size_t>(cell)] > 0)
      (BoundsOf(cell).z_low >= 0 ? upper : lower) = true;
  return upper && lower;
}

Coverage CoverageOf(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction) {
  Coverage c;
  for (const Vec3& s : samples) {
    const int cell = CellOf(correction * (s - offset));
    if (cell >= 0 && c.counts[cell]++ == 0) ++c.filled;
  }
  return c;
}

bool OnlyHemisphere(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction) {
  // A share is judged as well on a thousand directions as on all of them.
  constexpr std::size_t kMaxDirections = 1000;
  const std::size_t take = std::min(samples.size(), kMaxDirections);
  std::vector<Vec3> directions;
  directions.reserve(take);
  Vec3 sum;
  for (std::size_t i = 0; i < take; ++i) {
    const Vec3 d = correction * (samples[i * samples.size() / take] - offset);
    const double n = Norm(d);
    if (!(n > 0) || !std::isfinite(n)) continue;
    directions.push_back((1 / n) * d);
    sum = sum + directions.back();
  }
  if (directions.empty()) return true;
  const auto allowed =
      static_cast<std::size_t>(kHemisphereStrays * static_cast<double>(directions.size()));
  // The directions outside the hemisphere round `axis`, counted up to `limit`, and their sum.
  const auto strays = [&](const Vec3& axis, std::size_t limit, Vec3& towards) {
    std::size_t count = 0;
    towards = {};
    for (const Vec3& d : directions)
      if (Dot(d, axis) < -kHemisphereSlack) {
        towards = towards + d;
        if (++count >= limit) break;
      }
    return count;
  };
  // Start from the best of the mean direction (the axis of an evenly filled hemisphere) and the
  // cell centres (for uneven spreads, where the mean leans off the axis).
  Vec3 axis, towards;
  std::size_t best = directions.size() + 1;
  const auto consider = [&](const Vec3& candidate) {
    Vec3 t;
    const std::size_t n = strays(candidate, best, t);
    if (n >= best) return false;
    best = n;
    axis = candidate;
    towards = t;
    return true;
  };
  if (const double n = Norm(sum); n > 0) consider((1 / n) * sum);
  for (int c = 0; c < kCellCount && best > allowed; ++c)
    consider(CentreOf(c));
  // The nearest cell centre may still be 15 degrees off the axis: tilt towards the strays,
  // halving the tilt whenever it does not help.
  double tilt = 0.5;
  for (int step = 0; step < 16 && best > allowed && Norm(towards) > 0; ++step) {
    const Vec3 trial = axis + (tilt / Norm(towards)) * towards;
    if (!consider((1 / Norm(trial)) * trial)) tilt /= 2;
  }
  return best <= allowed;
}

std::vector<std::vector<int>> EmptyRegions(const Coverage& coverage) {
  std::vector<std::vector<int>> regions;
  std::array<bool, kCellCount> seen{};
  for (int start = 0; start < kCellCount; ++start) {
    if (seen[start] || coverage.counts[start] != 0) continue;
    std::vector<int> region{start};
    seen[start] = true;
    for (std::size_t i = 0; i < region.size(); ++i)
      for (const int next : NeighboursOf(region[i]))
        if (!seen[next] && coverage.counts[next] == 0) {
          seen[next] = true;
          region.push_back(next);
        }
    regions.push_back(std::move(region));
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return regions;
}

std::string StepForRegion(const std::vector<int>& region) {
  Vec3 sum;
  for (const int c : region)
    sum = sum + CentreOf(c);
  const double n = Norm(sum);
  const Vec3 d = n > 0 ? (1 / n) * sum : Vec3{};
  // Level and upright, a field that dips below the horizon lies at negative sensor z and the
  // turn about Z sweeps it round that latitude; upside down it lies at positive z. Held with X
  // vertical, the turn about X sweeps the latitudes round X the same way.
  if (std::fabs(d.z) >= 0.5 && std::fabs(d.z) >= std::fabs(d.x))
    return d.z < 0 ? "第一步：模块水平放置，绕Z轴旋转"
                   : "第一步的姿势翻过来：模块底面朝上水平放置，绕Z轴旋转";
  if (std::fabs(d.x) >= 0.5)
    return d.x < 0 ? "第二步：X轴朝上竖直放置，绕X轴旋转"
                   : "第二步的姿势倒过来：X轴朝下竖直放置，绕X轴旋转";
  return d.y > 0 ? "将模块以任意角度旋转，让Y轴正向多朝下倾斜"
                 : "将模块以任意角度旋转，让Y轴负向多朝下倾斜";
}

}  // namespace tarvel::magfit
