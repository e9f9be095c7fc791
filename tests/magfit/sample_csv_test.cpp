// The sample file round-trips and rejects what is not a sample; the JSON carries the fit.

#include <gtest/gtest.h>

#include "magfit/fit_json.h"
#include "magfit/sample_csv.h"

namespace tarvel::magfit {
namespace {

// SampleCsvText writes whole values with no decimal point (-210, not -210.0) and fractions only as
// long as they need. The parse then accepts extra leading bytes before the header, CRLF line ends,
// a blank line, spaces around a number and a last line with no newline, and still yields two
// samples.
TEST(SampleCsv, WritesHeaderAndWholeCountsAndReadsThemBack) {
  const std::vector<Vec3> samples{{-210, 87, -400}, {0, 1.5, -0.25}};
  const std::string text = SampleCsvText(samples);
  EXPECT_EQ(text, "mx,my,mz\n-210,87,-400\n0,1.5,-0.25\n");
  std::string error;
  const auto back = ParseSampleCsv(
      "\xEF\xBB\xBF"
      "mx,my,mz\r\n-210, 87 ,-400\r\n\r\n0,1.5,-0.25",
      error);
  ASSERT_TRUE(back.has_value()) << error;
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].y, 1.5);
  EXPECT_EQ((*back)[0].z, -400);
  // The header is matched whatever the letter case and the spaces round each name.
  const auto spaced = ParseSampleCsv("MX, My ,mz\n1,2,3\n", error);
  ASSERT_TRUE(spaced.has_value()) << error;
  EXPECT_EQ(spaced->size(), 1u);
}

TEST(SampleCsv, RejectsLinesThatAreNotThreeNumbers) {
  // In order: too few fields, too many, a word, the wrong separator, a header after data, nan, a
  // value past double range and a trailing empty field. Each error names its line.
  for (const char* bad : {"mx,my,mz\n1,2\n", "mx,my,mz\n1,2,3,4\n", "1,2,x\n", "1;2;3\n",
                          "1,2,3\nmx,my,mz\n", "1,2,nan\n", "1,2,1e999\n", "1,2,3,\n"}) {
    std::string error;
    EXPECT_FALSE(ParseSampleCsv(bad, error).has_value()) << bad;
    EXPECT_NE(error.find("line"), std::string::npos) << bad;
  }
}

// With 40 cells filled the JSON gives 50 for coverage_pct. An empty Analysis has no fit, so only
// samples, stage none and coverage are written; the fit's fields and the empty reason are left
// out.
TEST(FitJson, CarriesStageReasonAndRowMajorMatrix) {
  Analysis a;
  a.samples = 20;
  Ellipsoid e;
  e.stage = Stage::kScales;
  e.offset = {1, -2, 3.5};
  e.matrix = {1, 0.25, 0, 0.25, 1, 0, 0, 0, 0.5};
  e.radius = 500;
  e.rms_pct = 1.25;
  a.fit = e;
  a.reason = "样本只覆盖半球";
  a.coverage.filled = 40;
  EXPECT_EQ(FitJson(a),
            "{\"samples\":20,\"stage\":\"scales\",\"offset\":{\"x\":1,\"y\":-2,\"z\":3.5},"
            "\"matrix\":[[1,0.25,0],[0.25,1,0],[0,0,0.5]],\"radius\":500,\"rms_pct\":1.25,"
            "\"coverage_pct\":50,\"reason\":\"样本只覆盖半球\"}");
  EXPECT_EQ(FitJson(Analysis{}), "{\"samples\":0,\"stage\":\"none\",\"coverage_pct\":0}");
}

}  // namespace
}  // namespace tarvel::magfit
