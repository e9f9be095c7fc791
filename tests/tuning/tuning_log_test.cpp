// The tuning log's CSV: what a spreadsheet or a script gets from a session.

#include "tuning/tuning_log.h"

#include <gtest/gtest.h>

namespace tarvel::tuning {
namespace {

TEST(TuningLogTest, CsvHoldsWritesAndStepsInOrderWithEmptyFieldsForWhatDoesNotApply) {
  TuningLog log;
  // With no gains before the write, the three 写入前 columns are left empty in its row.
  log.AddWrite("10:00:01", 1, std::nullopt, {1.5f, 0.1f, 0.02f});
  log.AddWrite("10:00:05", 1, LoopGains{1.5f, 0.1f, 0.02f}, {1.25f, 0.1f, 0.02f});
  StepFigures settled{.time = 12,
                      .from = 0,
                      .to = 61.1f,
                      .rise_s = 0.25,
                      .overshoot_pct = 12.5,
                      .settling_s = 0.75,
                      .steady_error = -0.5,
                      .window_s = 2};
  log.AddStep("10:00:09", 1, settled, LoopGains{1.25f, 0.1f, 0.02f});
  // A default StepFigures shows in the expected row as empty rise, settling and steady-error
  // fields, while overshoot is written as 0.
  StepFigures unsettled;
  unsettled.from = 61.1f;
  unsettled.to = -10;
  // Passing no gains leaves the Pk, Ik and Dk columns of this row empty.
  log.AddStep("10:00:11", 2, unsettled, std::nullopt);
  // The expected text starts with the UTF-8 byte order mark and ends every row, header included,
  // with CRLF.
  EXPECT_EQ(CsvText(log),
            "\xEF\xBB\xBF"
            "时间,回路,事件,写入前Pk,写入前Ik,写入前Dk,Pk,Ik,Dk,阶跃起点,阶跃终点,上升时间 s,"
            "超调 %,调节时间 s,稳态误差\r\n"
            "10:00:01,1,写入,,,,1.5,0.1,0.02,,,,,,\r\n"
            "10:00:05,1,写入,1.5,0.1,0.02,1.25,0.1,0.02,,,,,,\r\n"
            "10:00:09,1,阶跃,,,,1.25,0.1,0.02,0,61.1,0.25,12.5,0.75,-0.5\r\n"
            "10:00:11,2,阶跃,,,,,,,61.1,-10,,0,,\r\n");
}

TEST(TuningLogTest, ALongSessionKeepsTheNewestEntries) {
  TuningLog log;
  // The inclusive bound adds kMaxEntries + 1 steps, one more than the log holds.
  for (std::size_t n = 0; n <= TuningLog::kMaxEntries; ++n)
    log.AddStep(std::to_string(n), 1, {}, std::nullopt);
  ASSERT_EQ(log.entries().size(), TuningLog::kMaxEntries);
  // The oldest entry, timed "0", is the one dropped, so "1" is now first.
  EXPECT_EQ(log.entries().front().time, "1");
  EXPECT_EQ(log.entries().back().time, std::to_string(TuningLog::kMaxEntries));
}

}  // namespace
}  // namespace tarvel::tuning
