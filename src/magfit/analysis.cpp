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

}  // namespace

Analysis Analyse(std::span<const Vec3> samples, std::size_t max_fit_samples) {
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
    a.next_step = std::fabs(n.z) >= 0.7 ? "第二步：X轴朝上竖直放置，绕X轴旋转"
                  : std::fabs(n.x) >= 0.7 ? "将模块以任意角度旋转，离开刚才的转动平面"
                                          : "第一步：模块水平放置，绕Z轴旋转";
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
  if (OnlyHemisphere(fit_set, judge.offset, judge.matrix)) {
    a.reason = "样本只覆盖半球，只估计偏移";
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
  const auto regions = EmptyRegions(a.coverage);
  if (!regions.empty()) {
    a.largest_gap = static_cast<int>(regions.front().size());
    a.next_step = StepForRegion(regions.front());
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
