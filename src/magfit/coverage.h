#pragma once
// Coverage of the sphere of field directions by magnetometer samples.
//
// The sphere is cut into 80 cells of equal area: eight bands of z (the sensor's Z component of
// the unit direction) whose heights are proportional to how many cells they hold (4, 8, 12,
// 16, 16, 12, 8, 4 from the south pole up), each band cut into equal sectors of longitude
// (atan2(y, x), starting at -180 degrees). A band of height h holds 2 pi h of area
// (Archimedes), so cells of a band with n cells and height n / 40 all have area pi / 20.
//
// Directions are taken from the corrected samples, M (sample - offset), so the cells show
// where on the field sphere the board has pointed, not where the distorted readings lie.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "magfit/vec.h"

namespace tarvel::magfit {

inline constexpr int kCellCount = 80;
inline constexpr int kBandCount = 8;

struct CellBounds {
  double z_low = 0, z_high = 0;      // band edges, -1..1
  double lon_low = 0, lon_high = 0;  // sector edges, radians, -pi..pi
};

// The cell of a direction (any length but zero), 0..79; -1 for a zero or non-finite vector.
int CellOf(const Vec3& direction);
CellBounds BoundsOf(int cell);
// The unit direction at the middle of a cell (mid z, mid longitude).
Vec3 CentreOf(int cell);
// Cells sharing an edge or a stretch of band edge with `cell`.
std::vector<int> NeighboursOf(int cell);

struct Coverage {
  std::array<int, kCellCount> counts{};  // samples per cell
  int filled = 0;                        // cells with at least one sample
  double percent() const { return 100.0 * filled / kCellCount; }
};

// Whether filled cells lie both above and below the equator (z > 0 and z < 0): both of the
// window's hemisphere discs show some.
bool FilledOnBothHemispheres(const Coverage& coverage);

// The cells of M (sample - offset) for every sample.
Coverage CoverageOf(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction);

// True when the directions M (sample - offset) all lie within one hemisphere, but for a few
// degrees past its edge (kHemisphereSlack) and a small share of strays (kHemisphereStrays):
// the samples see only one side of the sphere, so the shape of the far side is guessed, not
// measured. The hemispheres tried are those round the mean direction, round each cell
// centre, and round axes tilted from the best of these towards the strays; at most 1000
// directions, taken evenly through the samples, are looked at. Judge it on the fullest fit to
// hand: a sphere fitted to one side of an ellipsoid has its centre pulled off, and the
// directions from it spill well past the edge.
bool OnlyHemisphere(std::span<const Vec3> samples, const Vec3& offset, const Mat3& correction);
// How far past a hemisphere's edge a direction still counts as inside (cosine, about 6 deg).
inline constexpr double kHemisphereSlack = 0.1;
// The share of directions that may lie further out.
inline constexpr double kHemisphereStrays = 0.03;

// The empty cells that hang together (through NeighboursOf), largest first.
std::vector<std::vector<int>> EmptyRegions(const Coverage& coverage);

// Which of the guided steps would best fill `region` (cells of one empty region), as a user
// text: the level turn about Z, the turn about X held vertical, or turning at any angle.
std::string StepForRegion(const std::vector<int>& region);

}  // namespace tarvel::magfit
