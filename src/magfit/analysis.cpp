#include "magfit/analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tarvel::magfit {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

std::vector<Vec3> Thin(std::span<const Vec3> samples, std::size_t max) {
  if (samples.size() <= max || max == 0) return {samples.begin(), samples.end()};
  std::vector<Vec3> out;
  out.reserve(max);
  for (std::size_t i = 0; i < max; ++i)
    out.push_back(samples[i * samples.size() / max]);
  return out;
}

std::string Percent(double value) {
  return std::to_string(static_cast<int>(std::lround(value))) + "%";
}

constexpr const char* kLevelTurn = "第一步：模块水平放置，绕Z轴旋转";
constexpr const char* kUprightTurn = "第二步：X轴朝上竖直放置，绕X轴旋转";
// A sample is taken in a guided pose when the accelerometer points within 20 degrees of the
// pose's up.
const double kPoseCos = std::cos(20 * kDeg);

// The guided turn that has not yet gone all the way round, in the order the window gives
// them; nothing when both have, or when no accelerometer reading tells the poses.
const char* UnfinishedGuidedTurn(std::span<const Vec3> samples, std::span<const Vec3> gravity,
                                 const Ellipsoid& fit) {
  struct Turn {
    Vec3 up;
    const char* step;
  };
  const std::size_t n = std::min(samples.size(), gravity.size());
  bool any_pose = false;
  for (const Turn& turn : {Turn{{0, 0, 1}, kLevelTurn}, Turn{{1, 0, 0}, kUprightTurn}}) {
    std::vector<Vec3> in_pose;
    for (std::size_t i = 0; i < n; ++i) {
      const double g = Norm(gravity[i]);
      any_pose = any_pose || g > 0;
      if (g > 0 && Dot(gravity[i], turn.up) >= kPoseCos * g) in_pose.push_back(samples[i]);
    }
    if (!any_pose) return nullptr;
    if (RingGapDeg(in_pose, fit.offset, fit.matrix, turn.up) > kRingGapDeg) return turn.step;
  }
  return nullptr;
}

}  // namespace

double RingGapDeg(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction,
                  const Vec3& axis) {
  const double axis_norm = Norm(axis);
  if (!(axis_norm > 0)) return 360;
  const Vec3 k = (1 / axis_norm) * axis;
  // Two directions across the axis.
  const Vec3 seed = std::fabs(k.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 u0 = seed - Dot(seed, k) * k;
  const Vec3 u = (1 / Norm(u0)) * u0;
  const Vec3 v{k.y * u.z - k.z * u.y, k.z * u.x - k.x * u.z, k.x * u.y - k.y * u.x};
  std::vector<double> angles;
  angles.reserve(samples.size());
  for (const Vec3& s : samples) {
    const Vec3 d = correction * (s - offset);
    const double across_u = Dot(d, u), across_v = Dot(d, v);
    // Directions along the axis itself have no angle round it.
    if (std::hypot(across_u, across_v) > 0.05 * Norm(d))
      angles.push_back(std::atan2(across_v, across_u));
  }
  if (angles.size() < 2) return 360;
  std::sort(angles.begin(), angles.end());
  double widest = angles.front() + 2 * std::numbers::pi - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i)
    widest = std::max(widest, angles[i] - angles[i - 1]);
  return widest / kDeg;
}

Analysis Analyse(std::span<const Vec3> samples, std::size_t max_fit_samples,
                 std::span<const Vec3> gravity) {
  Analysis a;
  a.samples = static_cast<int>(samples.size());
  const std::vector<Vec3> fit_set = Thin(samples, max_fit_samples);

  a.fit = FitEllipsoid(fit_set, Stage::kOffset);
  if (!a.fit) {
    a.reason = samples.size() < static_cast<std::size_t>(kMinFitSamples)
                   ? "样本太少，还不能拟合"
                   : "样本集中在一处，还不能拟合";
    return a;
  }
  const Spread spread = SpreadOf(fit_set);
  if (spread.flatness < kFlatLimit) {
    // One turn about one axis: the offset along that axis is unknown, so is everything else,
    // including how far above or below the circle's plane the field points; no cell is
    // counted until it is known. The next thing to do is to turn about another axis.
    a.reason = "样本几乎在一个平面内（只绕一个轴转过），只估计平面内的偏移";
    a.directions_known = false;
    a.largest_gap = kCellCount;
    const Vec3 n = spread.normal;
    const bool about_z = std::fabs(n.z) >= 0.7, about_x = std::fabs(n.x) >= 0.7;
    if (RingGapDeg(fit_set, a.fit->offset, kIdentity, n) > kRingGapDeg)
      a.next_step = about_x ? kUprightTurn : kLevelTurn;  // the turn has not gone round yet
    else
      a.next_step = about_z   ? kUprightTurn
                    : about_x ? "将模块以任意角度旋转，离开刚才的转动平面"
                              : kLevelTurn;
    return a;
  }
  // The coverage a stage needs is counted on the sphere's directions.
  const Coverage sphere = CoverageOf(samples, a.fit->offset, kIdentity);
  // Whether the samples see both sides is judged on the fullest fit they give: the sphere's
  // centre is pulled off by the soft iron of one side and its directions spill past the edge.
  const std::optional<Ellipsoid> full = FitEllipsoid(fit_set, Stage::kFull);
  const bool full_used = full && sphere.percent() >= kFullCoveragePct;
  // The axis scales are needed unless the full fit is both used and the judge.
  const std::optional<Ellipsoid> scales =
      full_used ? std::nullopt : FitEllipsoid(fit_set, Stage::kScales);
  const Ellipsoid& judge = full ? *full : scales ? *scales : *a.fit;
  const bool one_side = OnlyHemisphere(fit_set, judge.offset, judge.matrix);
  if (one_side) {
    // Refused: the reason is worded once the coverage is known (below).
  } else if (sphere.percent() < kScalesCoveragePct) {
    a.reason = "覆盖率低于" + Percent(kScalesCoveragePct) + "，只估计偏移";
  } else if (full_used) {
    a.fit = full;
  } else if (!scales) {
    a.reason = "轴向比例拟合失败，只估计偏移";
  } else {
    a.fit = scales;
    a.reason = sphere.percent() < kFullCoveragePct
                   ? "覆盖率低于" + Percent(kFullCoveragePct) + "，不估计交叉项"
                   : "完整矩阵拟合不是椭球，不估计交叉项";
  }
  a.coverage = CoverageOf(samples, a.fit->offset, a.fit->matrix);
  // The side the samples keep to need not be one of the two hemispheres the window draws.
  if (one_side)
    a.reason = FilledOnBothHemispheres(a.coverage)
                   ? "样本都在球面的一侧，另一侧还没有转到，只估计偏移"
                   : "样本只覆盖半球，只估计偏移";
  const auto regions = EmptyRegions(a.coverage);
  if (!regions.empty()) {
    a.largest_gap = static_cast<int>(regions.front().size());
    const char* turn = UnfinishedGuidedTurn(samples, gravity, *a.fit);
    a.next_step = turn ? turn : StepForRegion(regions.front());
  }
  return a;
}

std::optional<MinMaxCorrection> MinMaxFromExtremes(const Vec3& max, const Vec3& min) {
  const Vec3 half = 0.5 * (max - min);
  if (!(half.x > 0 && half.y > 0 && half.z > 0)) return std::nullopt;
  const double mean = (half.x + half.y + half.z) / 3;
  return MinMaxCorrection{0.5 * (max + min), {mean / half.x, mean / half.y, mean / half.z}};
}

double WorstLevelHeadingError(const Ellipsoid& fit, const MinMaxCorrection& board, double dip_deg) {
  const Mat3 distortion = Inverse(fit.matrix);
  const double c = std::cos(dip_deg * kDeg), s = std::sin(dip_deg * kDeg);
  double worst = 0;
  for (int step = 0; step < 360; ++step) {
    const double heading = step * kDeg;
    // A level board facing `heading`: north is `heading` to its left, the field dips down.
    const Vec3 field = fit.radius * Vec3{c * std::cos(heading), c * std::sin(heading), -s};
    const Vec3 raw = fit.offset + distortion * field;
    const Vec3 d = raw - board.offset;
    const Vec3 corrected{d.x * board.scale.x, d.y * board.scale.y, d.z * board.scale.z};
    const double seen = std::atan2(corrected.y, corrected.x);
    const double error = std::remainder(seen - heading, 2 * std::numbers::pi);
    worst = std::max(worst, std::fabs(error) / kDeg);
  }
  return worst;
}

std::optional<double> DipFromGravity(std::span<const Vec3> samples, std::span<const Vec3> gravity,
                                     const Ellipsoid& fit) {
  const std::size_t n = std::min(samples.size(), gravity.size());
  double sum = 0;
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 f = fit.matrix * (samples[i] - fit.offset);
    const double lf = Norm(f), lg = Norm(gravity[i]);
    if (!(lf > 0 && lg > 0)) continue;
    sum += -Dot(f, gravity[i]) / (lf * lg);
    ++used;
  }
  if (used == 0) return std::nullopt;
  return std::asin(std::clamp(sum / static_cast<double>(used), -1.0, 1.0)) / kDeg;
}

const char* StageName(Stage stage) {
  switch (stage) {
    case Stage::kOffset: return "offset";
    case Stage::kScales: return "scales";
    case Stage::kFull: return "full";
    default: return "none";
  }
}

std::string StageText(Stage stage) {
  switch (stage) {
    case Stage::kOffset: return "只估计偏移（球面）";
    case Stage::kScales: return "偏移和三轴比例";
    case Stage::kFull: return "偏移和完整矩阵";
    default: return "未拟合";
  }
}

}  // namespace tarvel::magfit
