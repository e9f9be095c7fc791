// The quality panel's texts in the states a session goes through.

#include "calib/quality_texts.h"

#include <gtest/gtest.h>

namespace tarvel::calib {
namespace {

// With five samples and no fit, the coverage line still shows 0 of 80 cells, and the stage line
// repeats the analysis reason after its label.
TEST(QualityTexts, BeforeAnyFitAndWithoutExtremes) {
  magfit::Analysis a;
  a.samples = 5;
  a.reason = "样本太少，还不能拟合";
  const QualityTexts t = DescribeQuality(a, {}, std::nullopt);
  EXPECT_EQ(t.coverage, "覆盖率：0%（0/80格），样本 5 个");
  EXPECT_EQ(t.stage, "拟合阶段：未拟合；样本太少，还不能拟合");
  EXPECT_TRUE(t.next_step.contains("第一步"));
  EXPECT_TRUE(t.board.contains("无法估计"));
}

TEST(QualityTexts, AfterOneTurnTheCoverageIsNotYetKnown) {
  magfit::Analysis a;
  a.samples = 400;
  // After a single turn, coverage gives no percentage, only the sample count.
  a.directions_known = false;
  magfit::Ellipsoid circle;
  circle.stage = magfit::Stage::kOffset;
  circle.radius = 370;
  a.fit = circle;
  const QualityTexts t = DescribeQuality(a, {}, std::nullopt);
  EXPECT_EQ(t.coverage, "覆盖率：只绕一个轴转过，还看不出样本在球面上的位置，样本 400 个");
}

TEST(QualityTexts, FullFitWithBoardExtremes) {
  magfit::Analysis a;
  a.samples = 3000;
  magfit::Ellipsoid e;
  e.stage = magfit::Stage::kFull;
  e.offset = {100, -50, 20};
  e.radius = 500;
  e.rms_pct = 0.8;
  a.fit = e;
  // All 80 cells filled reads as 100%, which is the case where the next step offers saving.
  a.coverage.filled = 80;
  // Pairing 600/-400, 450/-550 and 520/-480 gives midpoints 100, -50 and 20, the same as the fit's
  // offset checked in the board text.
  station::MagExtremes ext{600, 450, 520, -400, -550, -480};
  // The 60.0 passed here appears as the 60° dip in the board text.
  const QualityTexts t = DescribeQuality(a, ext, 60.0);
  EXPECT_EQ(t.coverage, "覆盖率：100%（80/80格），样本 3000 个");
  EXPECT_EQ(t.stage, "拟合阶段：偏移和完整矩阵");
  EXPECT_EQ(t.next_step, "下一步：各方向都已覆盖，可以点击 保存标定");
  EXPECT_TRUE(t.fit.contains("硬铁偏移：X 100.0  Y -50.0  Z 20.0")) << t.fit.toStdString();
  EXPECT_TRUE(t.fit.contains("残差RMS：0.80%"));
  EXPECT_TRUE(t.board.contains("偏移 X 100.0  Y -50.0  Z 20.0")) << t.board.toStdString();
  EXPECT_TRUE(t.board.contains("磁倾角 60°"));
}

}  // namespace
}  // namespace tarvel::calib
