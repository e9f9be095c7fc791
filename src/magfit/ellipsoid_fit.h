#pragma once
// The ellipsoid that magnetometer samples lie on, fitted by least squares.
//
// A reading is x = o + D f, where f is the field seen by the sensor, o the hard-iron offset
// and D the soft-iron distortion. The fit finds o and the symmetric correction M such that
// M (x - o) lies on a sphere of radius R; M is normalised to determinant 1, so R is the
// geometric mean of the ellipsoid's half axes and M only reshapes, never rescales.
//
// Three stages, each a fuller model: kOffset a sphere (M = identity), kScales an ellipsoid
// along the sensor axes (M diagonal), kFull any ellipsoid (M symmetric). Each starts from an
// algebraic least-squares fit of the quadric and is refined by Levenberg-Marquardt steps on
// the radial residual |M (x - o)| / R - 1. Which stage the samples can support is decided in
// analysis.h; this file only fits.

#include <optional>
#include <span>

#include "magfit/vec.h"

namespace tarvel::magfit {

enum class Stage { kNone, kOffset, kScales, kFull };

struct Ellipsoid {
  Stage stage = Stage::kNone;
  Vec3 offset;              // hard-iron offset, raw counts
  Mat3 matrix = kIdentity;  // symmetric correction, determinant 1
  double radius = 0;        // raw counts
  double rms_pct = 0;       // RMS of the radial residual, percent of the radius
};

// Minimum number of samples any stage accepts.
inline constexpr int kMinFitSamples = 12;

// How the samples spread: `flatness` is the smallest over the largest standard deviation
// along their principal axes (0 for samples in a plane, such as one turn about one axis; 1
// for an even spread), `normal` the axis of the smallest spread.
struct Spread {
  double flatness = 0;
  Vec3 normal;
};
Spread SpreadOf(std::span<const Vec3> samples);

// Below this flatness the offset along the normal cannot be told from the samples: the offset
// stage then fits a circle in their plane and puts the offset in that plane.
inline constexpr double kFlatLimit = 0.15;

// The fit of `stage` (not kNone), or nothing when there are too few samples, the samples are
// degenerate (all in a plane, say) or the quadric they give is not an ellipsoid.
std::optional<Ellipsoid> FitEllipsoid(std::span<const Vec3> samples, Stage stage);

}  // namespace tarvel::magfit
