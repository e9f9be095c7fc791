// A calibration run on the simulated board gives the station something real to judge: the
// motion covers the sphere, the readings lie on the distorted ellipsoid, the extremes are the
// readings' own, and the saved correction is applied from then on.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "link/commands.h"
#include "magfit/analysis.h"
#include "sim/board.h"
#include "stream_capture.h"

namespace tarvel::sim {
namespace {

using simtest::Capture;
using simtest::RunBoard;

std::vector<magfit::Vec3> MagSamples(const simtest::Captured& c) {
  std::vector<magfit::Vec3> out;
  for (const auto& m : c.All<link::MotionReport>())
    out.push_back({1.0 * m.mag_x, 1.0 * m.mag_y, 1.0 * m.mag_z});
  return out;
}

class CalibrationRunTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CalibrationRunTest, CoversTheSphereFitsTheIronAndStoresTheCorrection) {
  Board board(BoardOptions{GetParam(), {}, {}});
  std::vector<std::uint8_t> out;
  RunBoard(board, 3);
  board.Receive(link::MagBeginCommand(), out);
  ASSERT_TRUE(board.state().calibration_motion);
  const simtest::Captured run = Capture(RunBoard(board, CalibrationMotion::kDuration));
  EXPECT_FALSE(board.state().calibration_motion) << "back on its usual path";

  const auto samples = MagSamples(run);
  ASSERT_EQ(samples.size(), 50u * 63);
  const magfit::Analysis a = magfit::Analyse(samples);
  ASSERT_TRUE(a.fit.has_value());
  EXPECT_EQ(a.fit->stage, magfit::Stage::kFull) << a.reason;
  EXPECT_GT(a.coverage.percent(), 90);
  EXPECT_LT(a.fit->rms_pct, 3) << "the readings lie on the fitted ellipsoid";
  const Vec3 truth = board.sensors().mag_offset();
  EXPECT_LT(magfit::Norm(a.fit->offset - magfit::Vec3{truth.x, truth.y, truth.z}),
            0.02 * a.fit->radius);

  // The last extremes frame holds the readings' own extremes.
  const auto extremes = run.All<link::MagRangeReport>();
  ASSERT_EQ(extremes.size(), 630u);
  const auto& last = extremes.back();
  double max_x = -1e9, min_z = 1e9;
  for (const auto& s : samples) {
    max_x = std::max(max_x, s.x);
    min_z = std::min(min_z, s.z);
  }
  EXPECT_EQ(last.max_hx, max_x);
  EXPECT_EQ(last.min_hz, min_z);

  // Saved: the readings are corrected by the extremes' offset and scales.
  board.Receive(link::MagSaveCommand(), out);
  const auto& correction = board.sensors().mag_correction();
  ASSERT_TRUE(correction.has_value());
  EXPECT_DOUBLE_EQ(correction->offset.x, (last.max_hx + last.min_hx) / 2.0);
  EXPECT_LT(
      magfit::Norm(magfit::Vec3{correction->offset.x, correction->offset.y, correction->offset.z} -
                   magfit::Vec3{truth.x, truth.y, truth.z}),
      0.03 * a.fit->radius);
  // What is left is the cross terms' few per cent: the readings now lie close to a sphere
  // round zero.
  const auto after = MagSamples(Capture(RunBoard(board, 20)));
  double mean = 0;
  for (const auto& s : after)
    mean += magfit::Norm(s) / static_cast<double>(after.size());
  for (const auto& s : after)
    ASSERT_NEAR(magfit::Norm(s), mean, 0.12 * mean);

  // A new start drops the correction: the board measures raw readings again.
  board.Receive(link::MagBeginCommand(), out);
  EXPECT_FALSE(board.sensors().mag_correction().has_value());
}

INSTANTIATE_TEST_SUITE_P(Seeds, CalibrationRunTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace tarvel::sim
