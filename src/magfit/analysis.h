#pragma once
// What a set of magnetometer samples says about a calibration: how much of the sphere they
// cover, the fullest fit they support (and why a fuller one is refused), and what the board's
// own min/max correction would leave as heading error.
//
// Stages, each refused with a reason when the samples cannot support it:
//  - fewer than kMinFitSamples samples: no fit;
//  - offset (sphere): any spread of samples; samples in a plane (one turn about one axis)
//    get the circle of that plane, its offset in the plane, no cell of coverage (the circle's
//    place on the sphere is unknown) and no fuller stage;
//  - axis scales: needs both sides of the sphere (not only one hemisphere, judged on the
//    fullest fit the samples give) and 30 % coverage;
//  - full matrix: needs 50 % coverage, and the full quadric must be an ellipsoid.
// Reasons are user texts (UTF-8).

#include <optional>
#include <span>
#include <string>

#include "magfit/coverage.h"
#include "magfit/ellipsoid_fit.h"
#include "magfit/vec.h"

namespace tarvel::magfit {

inline constexpr double kScalesCoveragePct = 30;
inline constexpr double kFullCoveragePct = 50;

struct Analysis {
  int samples = 0;
  std::optional<Ellipsoid> fit;  // the fullest stage the samples support
  std::string reason;            // why the next fuller stage was refused; empty at kFull
  Coverage coverage;             // directions after the fit's correction
  std::string next_step;         // what to do next (user text); empty when all cells are filled
  int largest_gap = 0;           // cells in the largest empty region
  // False after a turn about one axis only: the samples lie on a circle, and where it lies on
  // the sphere (how far the field points out of its plane) is unknown, so `coverage` counts
  // no cell yet.
  bool directions_known = true;
};

// `samples` in raw counts. Fits at most `max_fit_samples` of them (taken evenly through the
// set) so the cost stays bounded on long runs; coverage always counts all of them.
//
// The next step keeps asking for a guided turn until that turn has gone all the way round
// (its ring has no gap wider than kRingGapDeg): the turn in progress while the samples still
// lie in one plane, and, with `gravity` (the accelerometer at each sample, reading "up" at
// rest), the level turn about Z and then the turn about X held with X up, before the empty
// regions pick the step. Once every cell is filled no step is asked for.
Analysis Analyse(std::span<const Vec3> samples, std::size_t max_fit_samples = 4000,
                 std::span<const Vec3> gravity = {});

// The widest gap, in degrees, between the directions M (sample - offset) seen round `axis`
// (their angles in the plane across it); 360 with fewer than two directions off the axis.
double RingGapDeg(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction,
                  const Vec3& axis);
// A guided turn has covered its ring when no gap is wider than this.
inline constexpr double kRingGapDeg = 20;

// The board's own correction from the six extremes: offset (max + min) / 2 and, per axis,
// the scale that stretches its half range to the mean half range.
struct MinMaxCorrection {
  Vec3 offset;
  Vec3 scale{1, 1, 1};
};
// Nothing when an axis has no range (max <= min).
std::optional<MinMaxCorrection> MinMaxFromExtremes(const Vec3& max, const Vec3& min);

// The largest heading error, in degrees, of a level board turned through a full circle when
// its readings lie on `fit` and are corrected with `board`; `dip_deg` is how far the field
// dips below the horizon. Headings are read as atan2(y, x) (x forward, y left, z up).
double WorstLevelHeadingError(const Ellipsoid& fit, const MinMaxCorrection& board, double dip_deg);

// The dip of the field below the horizon, in degrees, from corrected field directions and the
// accelerometer (which reads "up" at rest), averaged over the pairs; nothing without pairs.
std::optional<double> DipFromGravity(std::span<const Vec3> samples, std::span<const Vec3> gravity,
                                     const Ellipsoid& fit);

// The stage's name as the tool writes it: "none", "offset", "scales", "full".
const char* StageName(Stage stage);
// The stage in words for the window.
std::string StageText(Stage stage);

}  // namespace tarvel::magfit
